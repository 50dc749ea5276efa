#include "configuration/config_decoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/one_line_text.h"
#include "configuration/yaml_scalar.h"
#include "configuration/yaml_tree.h"
#include "console/visible_text.h"

namespace tablegrowth {

namespace {

using Node = YamlNode;
using Pairs = std::vector<std::pair<const Node*, const Node*>>;

// Merges may fan out (a list of aliases, each merging a list of aliases ...): these bounds keep
// a hostile file from taking unbounded time, memory or stack.
constexpr int kMaxMergedMappings = 10000;
constexpr int kMaxMergeDepth = 100;
// Keys looked at in merged mappings (their own and those they pass on), all merges together:
// a big mapping merged many times costs its size each time.
constexpr std::size_t kMaxMergedKeyVisits = 1000000;

struct Problem {
    int line;
    std::string text;
};

// A Go-style quoted string, as the repeated-key message shows keys.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\a': out += "\\a"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\v': out += "\\v"; continue;
            default: break;
        }
        char escaped[16];
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // C1 control characters (U+0080..U+009F) are not printable either.
            std::snprintf(escaped, sizeof escaped, "\\u%04x",
                          static_cast<unsigned char>(text[i + 1]));
            out += escaped;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A scalar's text as the cannot-unmarshal message shows it: at most 10 bytes, else the
// first 7 and "...".
std::string shownValue(const Node& node) {
    if (node.kind != Node::Kind::Scalar) return "";
    // Quoted in a log line: its controls escaped, so a value cannot break the line.
    if (node.value.size() > 10) return " `" + oneLineText(node.value.substr(0, 7)) + "...`";
    return " `" + oneLineText(node.value) + "`";
}

bool isMergeKey(const Node& key) {
    if (key.kind != Node::Kind::Scalar) return false;
    if (key.tag.empty()) return key.plain && key.value == "<<";
    return shortTag(key.tag) == "!!merge";
}

class Decoder {
public:
    // Set when decoding must stop at once; the problems collected so far are then dropped.
    std::string stopped;
    std::vector<Problem> problems;

    explicit Decoder(DecodeWork& work) : work_(work) {}

    void decodeRoot(const Node& root, Config& into) {
        std::unordered_set<const Node*> seen;
        notePasswords(root, seen);
        forEachPair(
            root, "Config",
            [&](std::string_view key, const Node& value) {
                if (key == "mysql") decodeMysql(value, into.Mysql);
                else if (key == "census") decodeCensus(value, into.Census);
            },
            [&](const Node& key) {
                // The tool's TLS setting beside mysql instead of under it would be skipped in
                // silence. Other keys there (another client's ssl) are nobody's business.
                const std::string letters = keyLetters(keyText(key));
                if (key.kind != Node::Kind::Scalar || (letters != "tls" && letters != "tls_ca") ||
                    !into.Mysql.TlsProblem.empty())
                    return;
                into.Mysql.TlsProblem = visibleText(keyText(key)) +
                                        " is not a setting at the top level; TLS is set with "
                                        "tls and tls_ca under mysql";
            });
    }

    // Whether `key` is spelled like a TLS setting (a real one or not): starting with ssl or
    // tls in any case, once what is not an ASCII letter, digit, '_' or '-' is left out (an
    // invisible character, a blank), so that no key that reads as one passes unseen.
    static bool looksLikeTlsSetting(std::string_view key) {
        const std::string letters = keyLetters(key);
        return letters.starts_with("ssl") || letters.starts_with("tls");
    }

    // `key` as it reads: its ASCII letters (in lower case), digits, '_' and '-' alone.
    static std::string keyLetters(std::string_view key) {
        std::string letters;
        for (const char c : key) {
            const auto byte = static_cast<unsigned char>(c);
            if (std::isalnum(byte) || c == '_' || c == '-')
                letters += static_cast<char>(std::tolower(byte));
        }
        return letters;
    }

private:
    void decodeCensus(const Node& node, Census& census) {
        forEachPair(node, "Census", [&](std::string_view key, const Node& value) {
            if (key == "lock_wait_timeout") decodeText(value, census.LockWaitTimeout);
            else if (key == "count_in_ranges_from") decodeText(value, census.CountInRangesFrom);
            else if (key == "range_rows") decodeText(value, census.RangeRows);
            else if (key == "yield_status") decodeText(value, census.YieldStatus);
            else if (key == "yield_above") decodeText(value, census.YieldAbove);
            else if (key == "yield_most_seconds") decodeText(value, census.YieldMostSeconds);
        });
    }

    void decodeMysql(const Node& node, Mysql& mysql) {
        // The TLS settings are looked for before any value is decoded: a setting that is
        // there but is not read must never leave a plain connection behind it, whatever
        // stops the decoding first.
        std::vector<std::string> tlsKeysUnread;
        std::string reason;  // why the first of them that failed was not read
        if (node.kind == Node::Kind::Mapping) {
            for (size_t i = 0; i < node.children.size(); i += 2)
                noteTlsKey(*node.children[i], tlsKeysUnread, mysql);
        }
        forEachPair(
            node, "Mysql",
            [&](std::string_view key, const Node& value) {
                if (key == "host") decodeText(value, mysql.Host);
                else if (key == "port") decodeText(value, mysql.Port);
                else if (key == "user") decodeText(value, mysql.User);
                else if (key == "password") decodeText(value, mysql.Password, "mysql.password");
                else if (key == "database") decodeText(value, mysql.Database);
                else if (key == "server_public_key") decodeText(value, mysql.ServerPublicKey);
                else if (key == "tls" && value.kind == Node::Kind::Scalar && isNull(value) &&
                         checkTag(value)) {
                    // Written but empty ("tls:", "tls: ~", a commented-out value): meant as
                    // something, so never taken as off.
                    if (mysql.TlsProblem.empty())
                        mysql.TlsProblem = "mysql.tls has no value; it must be off or verify";
                    std::erase(tlsKeysUnread, key);
                } else if (key == "tls" || key == "tls_ca") {
                    if (decodeText(value, key == "tls" ? mysql.Tls : mysql.TlsCa))
                        std::erase(tlsKeysUnread, key);
                    else if (reason.empty())
                        reason = latestFailure();
                }
            },
            [&](const Node& key) { noteTlsKey(key, tlsKeysUnread, mysql); });
        if (tlsKeysUnread.empty() || !mysql.TlsProblem.empty()) return;
        // Not reached, when the mapping was skipped or decoding stopped before it.
        if (reason.empty()) reason = latestFailure();
        if (reason.starts_with("yaml: ")) reason.erase(0, 6);
        mysql.TlsProblem = "mysql." + tlsKeysUnread.front() + " could not be read (" + reason +
                           "); the tool does not connect without it";
    }

    // What stopped the decoding, or else the latest problem.
    std::string latestFailure() const {
        if (!stopped.empty()) return stopped;
        return problems.empty() ? "it was not decoded" : problems.back().text;
    }

    // Notes a key of the mysql mapping that is a TLS setting (to be read) or is spelled like
    // one but is none (ssl, ssl_mode, tls-ca ...: a setting of another client that would
    // otherwise be skipped in silence, leaving the connection plain).
    static void noteTlsKey(const Node& key, std::vector<std::string>& unread, Mysql& mysql) {
        if (key.kind != Node::Kind::Scalar) return;
        const std::string text = keyText(key);
        if (text == "tls" || text == "tls_ca") {
            if (std::find(unread.begin(), unread.end(), text) == unread.end())
                unread.push_back(text);
            return;
        }
        if (!looksLikeTlsSetting(text) || !mysql.TlsProblem.empty()) return;
        mysql.TlsProblem =
            "mysql." + visibleText(text) + " is not a setting; TLS is set with tls and tls_ca";
    }

    // The text a scalar key stands for: a !!binary key is the key it decodes to (as for
    // values), so that no spelling of a setting's name hides it.
    static std::string keyText(const Node& key) {
        if (shortTag(key.tag) == "!!binary") {
            if (auto decoded = decodeBase64(key.value)) return std::move(*decoded);
        }
        return key.value;
    }

    // `secret` names a member whose value no message may show, the password. True when the
    // value was read as a text (or was null, which leaves the member as it was).
    bool decodeText(const Node& node, std::string& member, const char* secret = nullptr) {
        if (!stopped.empty()) return false;
        if (node.kind != Node::Kind::Scalar) {
            cannotUnmarshal(node, "string");
            return false;
        }
        if (!checkTag(node, secret)) return false;
        if (isNull(node)) return true;
        if (shortTag(node.tag) == "!!binary") {
            auto decoded = decodeBase64(node.value);
            if (!decoded) {
                stop(node, "!!binary value contains invalid base64 data");
                return false;
            }
            member = std::move(*decoded);
            return true;
        }
        member = node.value;
        return true;
    }

    // Calls `visit` with each key's text and its value, for a mapping expected where a record
    // of `typeName` goes. Keys that are not scalars match nothing and are skipped.
    // `seeKey`, when given, sees every key of the mapping's merged pairs first.
    void forEachPair(const Node& node, const char* typeName,
                     const std::function<void(std::string_view, const Node&)>& visit,
                     const std::function<void(const Node&)>& seeKey = {}) {
        if (!stopped.empty()) return;
        if (node.kind != Node::Kind::Mapping) {
            if (node.kind == Node::Kind::Scalar && (!checkTag(node) || isNull(node))) return;
            cannotUnmarshal(node, typeName);
            return;
        }
        Pairs pairs;
        if (!effectivePairs(node, pairs, 0)) return;
        if (seeKey) {
            for (const auto& pair : pairs) seeKey(*pair.first);
        }
        for (const auto& [key, value] : pairs) {
            if (!stopped.empty()) return;
            if (key->kind != Node::Kind::Scalar || !checkTag(*key)) continue;
            visit(keyText(*key), *value);
        }
    }

    // The key-value pairs a mapping stands for: its own, then those of the mappings it merges
    // that it does not hold itself (in a merged list, earlier mappings win). False when the
    // mapping is skipped (it repeats a key) or decoding stopped.
    bool effectivePairs(const Node& mapping, Pairs& pairs, int depth) {
        if (++mergedMappings_ > kMaxMergedMappings || depth > kMaxMergeDepth ||
            (depth > 0 && !visitMergedKeys(mapping.children.size() / 2))) {
            stop(mapping, "document contains excessive aliasing");
            return false;
        }
        if (repeatsAKey(mapping)) return false;
        std::vector<const Node*> merged;
        for (size_t i = 0; i + 1 < mapping.children.size(); i += 2) {
            const Node* key = mapping.children[i];
            const Node* value = mapping.children[i + 1];
            if (isMergeKey(*key)) {
                if (!mergeSources(*value, merged)) return false;
            } else {
                pairs.emplace_back(key, value);
            }
        }
        if (merged.empty()) return true;
        std::unordered_set<std::string_view> held;
        for (const auto& pair : pairs) {
            if (pair.first->kind == Node::Kind::Scalar) held.insert(pair.first->value);
        }
        work_.keyLookups += pairs.size();
        for (const Node* source : merged) {
            Pairs inherited;
            if (!effectivePairs(*source, inherited, depth + 1)) {
                if (!stopped.empty()) return false;
                continue;
            }
            if (!visitMergedKeys(inherited.size())) {
                stop(mapping, "document contains excessive aliasing");
                return false;
            }
            for (const auto& pair : inherited) {
                // Keys that are not scalars match nothing and are never held.
                if (pair.first->kind != Node::Kind::Scalar || held.insert(pair.first->value).second)
                    pairs.push_back(pair);
            }
            work_.keyLookups += inherited.size();
        }
        return true;
    }

    // Counts `count` more keys looked at through merges; false past the bound.
    bool visitMergedKeys(std::size_t count) {
        mergedKeyVisits_ += count;
        return mergedKeyVisits_ <= kMaxMergedKeyVisits;
    }

    bool mergeSources(const Node& value, std::vector<const Node*>& sources) {
        if (value.kind == Node::Kind::Mapping) {
            sources.push_back(&value);
            return true;
        }
        if (value.kind == Node::Kind::Sequence) {
            for (const Node* item : value.children) {
                if (item->kind != Node::Kind::Mapping) {
                    stop(*item, "map merge requires map or sequence of maps as the value");
                    return false;
                }
                sources.push_back(item);
            }
            return true;
        }
        stop(value, "map merge requires map or sequence of maps as the value");
        return false;
    }

    // Records each repeat of a scalar key against its first occurrence.
    bool repeatsAKey(const Node& mapping) {
        bool repeats = false;
        std::unordered_map<std::string_view, int> firstLine;  // key to the line it first stood on
        const auto& c = mapping.children;
        for (size_t i = 0; i < c.size(); i += 2) {
            if (c[i]->kind != Node::Kind::Scalar) continue;
            ++work_.keyLookups;
            const auto [first, isNew] = firstLine.try_emplace(c[i]->value, c[i]->line);
            if (isNew) continue;
            problems.push_back({c[i]->line, "line " + std::to_string(c[i]->line) +
                                                ": mapping key " + quoted(c[i]->value) +
                                                " already defined at line " +
                                                std::to_string(first->second)});
            repeats = true;
        }
        return repeats;
    }

    // `secret`, when given, names the member in place of showing the value.
    bool checkTag(const Node& scalar, const char* secret = nullptr) {
        if (scalar.tag.empty() || tagFitsText(scalar)) return true;
        const std::string what =
            secret ? std::string(secret) : implicitTag(scalar.value) + shownOrHidden(scalar);
        stop(scalar, "cannot decode " + what + " as a " + shortTag(scalar.tag));
        return false;
    }

    // Notes the value of every key named password, at any depth, so that no message shows
    // it where an alias puts it elsewhere ("mysql: *p"). Each node is looked into once.
    void notePasswords(const Node& node, std::unordered_set<const Node*>& seen) {
        if (!seen.insert(&node).second) return;
        for (size_t i = 0; i < node.children.size(); ++i) {
            const Node& child = *node.children[i];
            if (node.kind == Node::Kind::Mapping && i % 2 == 0 && child.kind == Node::Kind::Scalar &&
                child.value == "password" && i + 1 < node.children.size())
                passwords_.insert(node.children[i + 1]);
            notePasswords(child, seen);
        }
    }

    // A scalar's text as a message shows it, unless it is a password's.
    std::string shownOrHidden(const Node& node) const {
        return passwords_.contains(&node) ? "" : shownValue(node);
    }

    void cannotUnmarshal(const Node& node, const char* typeName) {
        problems.push_back({node.line, "line " + std::to_string(node.line) + ": cannot unmarshal " +
                                           nodeTag(node) + shownOrHidden(node) + " into " +
                                           typeName});
    }

    void stop(const Node& node, const std::string& problem) {
        if (stopped.empty()) stopped = "yaml: line " + std::to_string(node.line) + ": " + problem;
    }

    DecodeWork& work_;
    std::unordered_set<const Node*> passwords_;
    int mergedMappings_ = 0;
    std::size_t mergedKeyVisits_ = 0;
};

}  // namespace

std::expected<void, Error> decodeConfig(std::string_view content, Config& into, DecodeWork* work) {
    // A TLS setting in a later document is not read, and must not leave a plain connection.
    auto document = parseFirstDocument(content, "password", [](std::string_view scalar) {
        return scalar == "tls" || scalar == "tls_ca" || scalar == "ssl" ||
               scalar.starts_with("ssl_") || scalar.starts_with("ssl-");
    });
    if (!document) return std::unexpected(document.error());
    if (!document->laterNoted.empty() && into.Mysql.TlsProblem.empty())
        into.Mysql.TlsProblem = visibleText(document->laterNoted) +
                                " is written in a later YAML document, which is not read; "
                                "the TLS settings go in the first";
    if (!document->root) return {};

    DecodeWork unused;
    Decoder decoder(work ? *work : unused);
    decoder.decodeRoot(*document->root, into);
    if (!decoder.stopped.empty()) return std::unexpected(Error{decoder.stopped});
    if (decoder.problems.empty()) return {};

    // Merged mappings are visited out of document order.
    std::stable_sort(decoder.problems.begin(), decoder.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    std::string text = "yaml: unmarshal errors:";
    for (const Problem& problem : decoder.problems) text += "\n  " + problem.text;
    return std::unexpected(Error{text});
}

}  // namespace tablegrowth
