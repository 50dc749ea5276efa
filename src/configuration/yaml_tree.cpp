/*
 * Builds a YamlDocument from libyaml's events for the first document of a string.
 * parseFirstDocument owns the parser and each event through small scope-bound wrappers, and passes
 * every event to TreeBuilder. TreeBuilder allocates nodes into document.nodes, keeps a stack of
 * collections still open, attaches each finished node to its parent or as the root, and records
 * anchors so that an alias points at a node that is already built. Errors read "yaml: line N:
 * problem", with N one-based. Once the first document ends, an optional callback scans the later
 * scalars and keeps the first one it accepts in laterNoted.
 */
#include "configuration/yaml_tree.h"

#include <yaml.h>
#include <map>

namespace tablegrowth {

namespace {

Error lineError(std::size_t zeroBasedLine, const std::string& problem) {
    return {"yaml: line " + std::to_string(zeroBasedLine + 1) + ": " + problem};
}

Error parserError(const yaml_parser_t& parser) {
    // libyaml may leave problem null, so a fixed text takes its place.
    const std::string problem = parser.problem ? parser.problem : "unknown problem";
    // The reader checks the encoding before any line is counted: it knows only an offset.
    if (parser.error == YAML_READER_ERROR) return {"yaml: " + problem};
    return lineError(parser.problem_mark.line, problem);
}

// libyaml's parser, deleted when it goes out of scope.
struct Parser {
    // ready records whether initialisation succeeded, so the destructor deletes only a parser that
    // was set up; parseFirstDocument checks it before use.
    Parser() { ready = yaml_parser_initialize(&state) != 0; }
    ~Parser() {
        if (ready) yaml_parser_delete(&state);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    yaml_parser_t state{};
    bool ready = false;
};

// One event of the parser, deleted when it goes out of scope.
struct Event {
    Event() = default;
    ~Event() {
        // parsed is set only after yaml_parser_parse succeeds, so an event that failed to parse is
        // never deleted.
        if (parsed) yaml_event_delete(&state);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    yaml_event_t state{};
    bool parsed = false;
};

const char* text(const yaml_char_t* value) {
    return value ? reinterpret_cast<const char*>(value) : nullptr;
}

// Reads the events after the first document, up to the end or a syntax error, for the first
// scalar that `note` accepts.
void noteLaterScalars(yaml_parser_t& parser, bool (*note)(std::string_view), std::string& noted) {
    for (;;) {
        Event event;
        // Each pass creates its own Event, which is deleted at the end of that pass.
        event.parsed = yaml_parser_parse(&parser, &event.state) != 0;
        // A parse failure ends the scan quietly: errors after the first document are not reported.
        if (!event.parsed || event.state.type == YAML_STREAM_END_EVENT) return;
        if (event.state.type != YAML_SCALAR_EVENT) continue;
        const std::string_view value(text(event.state.data.scalar.value),
                                     event.state.data.scalar.length);
        if (note(value)) {
            // value points into the event's memory, which is freed at the end of the pass, so it
            // is copied before returning.
            noted = value;
            return;
        }
    }
}

// Builds the tree from libyaml's events; `open` holds the collections not yet ended.
class TreeBuilder {
public:
    TreeBuilder(YamlDocument& document, std::string_view secretKey)
        : document_(document), secretKey_(secretKey) {}

    std::expected<void, Error> add(const yaml_event_t& event) {
        switch (event.type) {
            case YAML_DOCUMENT_START_EVENT: {
                const auto* version = event.data.document_start.version_directive;
                // A document with no version directive is accepted; any directive other than 1.1
                // is rejected.
                if (version && (version->major != 1 || version->minor != 1))
                    return std::unexpected(
                        lineError(event.start_mark.line, "found incompatible YAML document"));
                return {};
            }
            case YAML_ALIAS_EVENT: {
                // anchors_ holds only finished nodes, so an alias to a collection that is still
                // open, or to an anchor defined later, is unknown.
                const auto found = anchors_.find(text(event.data.alias.anchor));
                if (found == anchors_.end()) {
                    // An alias written where a secret goes may be the secret itself, written
                    // without quotes ("password: *Zq9"): its name is not shown.
                    if (!secretKey_.empty() && isValueOf(secretKey_))
                        return std::unexpected(lineError(
                            event.start_mark.line,
                            "the value of " + keyPath() + " names an unknown anchor"));
                    return std::unexpected(lineError(
                        event.start_mark.line, std::string("unknown anchor '") +
                                                   text(event.data.alias.anchor) + "' referenced"));
                }
                attach(found->second);
                return {};
            }
            case YAML_SCALAR_EVENT: {
                YamlNode& node = make(YamlNode::Kind::Scalar, event.data.scalar.tag, event);
                // The text is copied by length, so any embedded NUL bytes are kept.
                node.value.assign(text(event.data.scalar.value), event.data.scalar.length);
                node.plain = event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
                finish(node, event.data.scalar.anchor);
                return {};
            }
            case YAML_SEQUENCE_START_EVENT:
                // A collection is attached to its parent only when it ends; until then, nodes
                // finished inside it are collected as its children.
                open_.push_back(
                    {&make(YamlNode::Kind::Sequence, event.data.sequence_start.tag, event),
                     anchorOf(event.data.sequence_start.anchor)});
                return {};
            case YAML_MAPPING_START_EVENT:
                open_.push_back(
                    {&make(YamlNode::Kind::Mapping, event.data.mapping_start.tag, event),
                     anchorOf(event.data.mapping_start.anchor)});
                return {};
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT: {
                // The entry is copied before pop_back removes it. Its anchor is registered only at
                // this point, so an alias inside the collection to the collection itself is
                // unknown.
                const Open done = open_.back();
                open_.pop_back();
                attach(done.node);
                if (!done.anchor.empty()) anchors_[done.anchor] = done.node;
                return {};
            }
            // Stream start, stream end and document end add nothing to the tree.
            default: return {};
        }
    }

private:
    struct Open {
        YamlNode* node;
        std::string anchor;
    };

    // Whether the node that comes next is the value of the key `key` in the open mapping.
    bool isValueOf(std::string_view key) const {
        // Mapping children alternate key and value, so an odd count means a key is still waiting
        // for its value.
        if (open_.empty() || open_.back().node->kind != YamlNode::Kind::Mapping) return false;
        const auto& children = open_.back().node->children;
        return children.size() % 2 == 1 && children.back()->kind == YamlNode::Kind::Scalar &&
               children.back()->value == key;
    }

    // The keys that lead to the node that comes next, as "mysql.password".
    std::string keyPath() const {
        std::string path;
        for (const Open& open : open_) {
            const auto& children = open.node->children;
            // Sequences, and mappings not waiting on a scalar key, add nothing, so "mysql:
            // password: *x" gives "mysql.password".
            if (open.node->kind != YamlNode::Kind::Mapping || children.size() % 2 == 0 ||
                children.back()->kind != YamlNode::Kind::Scalar)
                continue;
            if (!path.empty()) path += '.';
            path += children.back()->value;
        }
        return path;
    }

    static std::string anchorOf(const yaml_char_t* anchor) { return anchor ? text(anchor) : ""; }

    YamlNode& make(YamlNode::Kind kind, const yaml_char_t* tag, const yaml_event_t& event) {
        // Each node lives in its own unique_ptr, so the pointers held in children, root and
        // anchors stay valid as the vector grows.
        document_.nodes.push_back(std::make_unique<YamlNode>());
        YamlNode& node = *document_.nodes.back();
        node.kind = kind;
        if (tag) node.tag = text(tag);
        node.line = static_cast<int>(event.start_mark.line) + 1;
        return node;
    }

    void finish(YamlNode& node, const yaml_char_t* anchor) {
        attach(&node);
        // A repeated anchor name replaces the earlier entry, so later aliases point to the newest
        // node.
        if (anchor) anchors_[text(anchor)] = &node;
    }

    void attach(const YamlNode* node) {
        if (open_.empty()) {
            // Only the first top-level node becomes the root.
            if (!document_.root) document_.root = node;
        } else {
            open_.back().node->children.push_back(node);
        }
    }

    YamlDocument& document_;
    std::string_view secretKey_;
    std::vector<Open> open_;
    // std::less<> lets find look up a const char* without building a std::string.
    std::map<std::string, const YamlNode*, std::less<>> anchors_;
};

}  // namespace

std::expected<YamlDocument, Error> parseFirstDocument(std::string_view content,
                                                     std::string_view secretKey,
                                                     bool (*noteLater)(std::string_view)) {
    Parser parser;
    // A failed libyaml initialisation is reported as out of memory.
    if (!parser.ready) return std::unexpected(Error{"yaml: out of memory"});
    // libyaml reads straight from content's bytes, which stay in use until the loop ends.
    yaml_parser_set_input_string(
        &parser.state, reinterpret_cast<const unsigned char*>(content.data()), content.size());
    YamlDocument document;
    TreeBuilder builder(document, secretKey);
    for (bool done = false; !done;) {
        Event event;
        event.parsed = yaml_parser_parse(&parser.state, &event.state) != 0;
        if (!event.parsed) return std::unexpected(parserError(parser.state));
        // Only the first document counts: what follows its end is never read.
        done = event.state.type == YAML_DOCUMENT_END_EVENT ||
               event.state.type == YAML_STREAM_END_EVENT;
        // The ending event is still passed to add, which ignores document end.
        if (auto added = builder.add(event.state); !added) return std::unexpected(added.error());
        // The scan runs only after a document end, and it reads on from there through the
        // documents that follow.
        if (done && event.state.type == YAML_DOCUMENT_END_EVENT && noteLater)
            noteLaterScalars(parser.state, noteLater, document.laterNoted);
    }
    return document;
}

}  // namespace tablegrowth
