/*
 * Resolves YAML scalar text to a short tag under YAML 1.1 rules, checking in a fixed order: null,
 * bool, merge, int (binary, hex, octal or decimal, with '_' separators), float, timestamp, and
 * finally str. nodeTag chooses between a node's explicit tag, its kind and this resolution. isNull
 * and tagFitsText compare an explicit tag with what the text would resolve to. decodeBase64 turns
 * base64 text into bytes. None of the functions keeps any state.
 */
#include "configuration/yaml_scalar.h"

#include <algorithm>

namespace tablegrowth {

namespace {

// shortTag replaces this prefix with "!!".
constexpr std::string_view kStandardPrefix = "tag:yaml.org,2002:";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool oneOf(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

// Only one sign is removed, so "+-5" leaves "-5", which then fails every digit check.
std::string_view withoutSign(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    return text;
}

// Whether `text` is digits of one base, with '_' as a separator; at least one digit.
template <typename IsDigitOf>
bool digitsOnly(std::string_view text, IsDigitOf isDigitOf) {
    // any rejects text with no digits: "1_000" passes, while "__" and "" fail.
    bool any = false;
    for (char c : text) {
        if (c == '_') continue;
        if (!isDigitOf(c)) return false;
        any = true;
    }
    return any;
}

bool isInteger(std::string_view text) {
    text = withoutSign(text);
    // The prefixes are checked after the sign is removed, so "-0x1F" is an integer; only the
    // lowercase "0b" and "0x" are recognised.
    if (text.starts_with("0b"))
        return digitsOnly(text.substr(2), [](char c) { return c == '0' || c == '1'; });
    if (text.starts_with("0x")) return digitsOnly(text.substr(2), isHexDigit);
    // A leading zero followed by more characters means octal: "017" passes and "019" fails. A lone
    // "0" falls through to the decimal check.
    if (text.size() > 1 && text[0] == '0')
        return digitsOnly(text.substr(1), [](char c) { return c >= '0' && c <= '7'; });
    return digitsOnly(text, isDigit);
}

bool isFloat(std::string_view text) {
    // The NaN forms are matched before the sign is removed, so "-.nan" is not a float, while
    // "-.inf" is.
    if (oneOf(text, {".nan", ".NaN", ".NAN"})) return true;
    text = withoutSign(text);
    if (oneOf(text, {".inf", ".Inf", ".INF"})) return true;
    // [0-9][0-9_]* ( . [0-9_]* )? | . [0-9]+ , then an optional exponent
    size_t i = 0;
    bool mantissaDigits = false;
    // '_' counts only after the first character, so the integer part must begin with a digit:
    // "1_0.5" passes.
    while (i < text.size() && (isDigit(text[i]) || (text[i] == '_' && i > 0))) {
        mantissaDigits = true;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && (isDigit(text[i]) || text[i] == '_')) {
            mantissaDigits = true;
            ++i;
        }
    }
    // At least one digit is needed in the integer or fraction part: "." and ".e5" are rejected,
    // while "1." passes.
    if (!mantissaDigits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const size_t exponentStart = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        // The exponent needs at least one digit, so "1e" and "1e+" are rejected.
        if (i == exponentStart) return false;
    }
    return i == text.size();
}

// Reads 1..maxDigits digits at text[i], advancing i.
bool readDigits(std::string_view text, size_t& i, size_t minDigits, size_t maxDigits) {
    const size_t start = i;
    while (i < text.size() && i - start < maxDigits && isDigit(text[i])) ++i;
    // Reading stops after maxDigits, so a year of "20011" leaves "1" unread, and the '-' check
    // that follows fails.
    return i - start >= minDigits;
}

bool readChar(std::string_view text, size_t& i, char c) {
    if (i < text.size() && text[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// 2001-12-14, or 2001-12-14t21:59:43.10-05:00 and its spaced forms.
bool isTimestamp(std::string_view text) {
    size_t i = 0;
    // The year must have exactly four digits, and the month and day one or two each, so "2001-1-2"
    // passes.
    if (!readDigits(text, i, 4, 4) || !readChar(text, i, '-') || !readDigits(text, i, 1, 2) ||
        !readChar(text, i, '-') || !readDigits(text, i, 1, 2))
        return false;
    if (i == text.size()) return true;
    if (text[i] == 'T' || text[i] == 't') {
        ++i;
    } else {
        // The date and time are separated by 'T', by 't', or by one or more blanks.
        if (text[i] != ' ' && text[i] != '\t') return false;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    }
    if (!readDigits(text, i, 1, 2) || !readChar(text, i, ':') || !readDigits(text, i, 2, 2) ||
        !readChar(text, i, ':') || !readDigits(text, i, 2, 2))
        return false;
    // The fraction digits are optional, so "21:59:43." is accepted.
    if (readChar(text, i, '.')) readDigits(text, i, 0, 64);
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return true;
    if (readChar(text, i, 'Z')) return i == text.size();
    if (!readChar(text, i, '-') && !readChar(text, i, '+')) return false;
    if (!readDigits(text, i, 1, 2)) return false;
    // The zone hour takes one or two digits, optionally followed by ':' and exactly two minute
    // digits: both "-5" and "-05:00" pass.
    if (readChar(text, i, ':') && !readDigits(text, i, 2, 2)) return false;
    return i == text.size();
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (isDigit(c)) return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string shortTag(std::string_view tag) {
    if (tag.starts_with(kStandardPrefix))
        return "!!" + std::string(tag.substr(kStandardPrefix.size()));
    return std::string(tag);
}

std::string implicitTag(std::string_view text) {
    // Empty text resolves to null, so a plain scalar with no text counts as null.
    if (oneOf(text, {"", "~", "null", "Null", "NULL"})) return "!!null";
    if (oneOf(text,
              {"y",    "Y",    "yes",   "Yes",   "YES",   "n",  "N",  "no", "No",  "NO",  "true",
               "True", "TRUE", "false", "False", "FALSE", "on", "On", "ON", "off", "Off", "OFF"}))
        return "!!bool";
    if (text == "<<") return "!!merge";
    // Integers are checked before floats, so "10" resolves to !!int even though isFloat also
    // accepts it.
    if (isInteger(text)) return "!!int";
    if (isFloat(text)) return "!!float";
    if (isTimestamp(text)) return "!!timestamp";
    return "!!str";
}

std::string nodeTag(const YamlNode& node) {
    // A lone "!" tag is treated as no tag at all.
    if (!node.tag.empty() && node.tag != "!") return shortTag(node.tag);
    switch (node.kind) {
        case YamlNode::Kind::Sequence: return "!!seq";
        case YamlNode::Kind::Mapping: return "!!map";
        case YamlNode::Kind::Scalar: break;
    }
    // A quoted scalar is always a string: plain 5 becomes "!!int", while "5" in quotes becomes
    // "!!str".
    return node.plain ? implicitTag(node.value) : "!!str";
}

bool isNull(const YamlNode& scalar) {
    if (scalar.kind != YamlNode::Kind::Scalar) return false;
    // Without a tag only plain text can be null, so a quoted "null" is a string.
    if (scalar.tag.empty()) return scalar.plain && implicitTag(scalar.value) == "!!null";
    return shortTag(scalar.tag) == "!!null";
}

bool tagFitsText(const YamlNode& scalar) {
    const std::string tag = shortTag(scalar.tag);
    const std::string implicit = implicitTag(scalar.value);
    // These tags need the text to resolve to the same tag, so an !!int tag on "abc" does not fit.
    if (tag == "!!null" || tag == "!!bool" || tag == "!!int" || tag == "!!timestamp" ||
        tag == "!!merge")
        return implicit == tag;
    // !!float also accepts integer text, so an !!float tag on "3" fits.
    if (tag == "!!float") return implicit == "!!float" || implicit == "!!int";
    if (tag == "!!seq" || tag == "!!map") return false;
    return true;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    std::string clean;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') clean += c;
    }
    // Once blanks are removed the length must be a multiple of 4: "QQ" is rejected, while "QQ=="
    // decodes to "A".
    if (clean.size() % 4 != 0) return std::nullopt;
    std::string decoded;
    for (size_t group = 0; group < clean.size(); group += 4) {
        const bool last = group + 4 == clean.size();
        unsigned bits = 0;
        int padding = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = clean[group + k];
            // Padding only closes the last group, and runs to its end.
            if (c == '=' && last && k >= 2) {
                ++padding;
                bits <<= 6;
                continue;
            }
            const int value = base64Value(c);
            if (value < 0 || padding > 0) return std::nullopt;
            bits = (bits << 6) | static_cast<unsigned>(value);
        }
        // Each group gives 24 bits; one '=' drops the last byte and two drop the last two.
        decoded += static_cast<char>((bits >> 16) & 0xFF);
        if (padding < 2) decoded += static_cast<char>((bits >> 8) & 0xFF);
        if (padding < 1) decoded += static_cast<char>(bits & 0xFF);
    }
    return decoded;
}

}  // namespace tablegrowth
