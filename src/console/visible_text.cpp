#include "console/visible_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace tablegrowth {

namespace {

// The code points of Unicode 15.0's categories Cc (controls), Cf (format: bidi controls,
// zero-width characters, tags), Zl and Zp (line and paragraph separators), as ranges.
constexpr std::array<std::pair<char32_t, char32_t>, 23> kActing = {{
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
}};

bool actsRatherThanShows(char32_t codepoint) {
    const auto after = std::upper_bound(
        kActing.begin(), kActing.end(), codepoint,
        [](char32_t value, const std::pair<char32_t, char32_t>& range) { return value < range.first; });
    return after != kActing.begin() && codepoint <= std::prev(after)->second;
}

std::string hexEscape(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::size_t utf8Character(std::string_view text, char32_t& codepoint) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // The second byte's range, which rules out overlong forms, surrogates and values past
    // U+10FFFF (RFC 3629).
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
        codepoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codepoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codepoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codepoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
        codepoint = (codepoint << 6) | (next & 0x3F);
    }
    return length;
}

namespace {

// Calls `character(bytes, codepoint)` for each UTF-8 character of `text`, and `stray(byte)`
// for each byte that is not part of one.
template <typename Character, typename Stray>
void walkUtf8(std::string_view text, Character character, Stray stray) {
    while (!text.empty()) {
        char32_t codepoint = 0;
        const std::size_t length = utf8Character(text, codepoint);
        if (length == 0) {
            stray(static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        character(text.substr(0, length), codepoint);
        text.remove_prefix(length);
    }
}

}  // namespace

std::string visibleText(std::string_view text) {
    std::string shown;
    walkUtf8(
        text,
        [&](std::string_view bytes, char32_t codepoint) {
            if (codepoint == '\\') {
                shown += "\\\\";
            } else if (codepoint == '\n') {
                shown += "\\n";
            } else if (codepoint == '\r') {
                shown += "\\r";
            } else if (codepoint == '\t') {
                shown += "\\t";
            } else if (codepoint < 0x80 && actsRatherThanShows(codepoint)) {
                shown += hexEscape("\\x%02x", static_cast<unsigned>(codepoint));
            } else if (actsRatherThanShows(codepoint)) {
                shown += hexEscape(codepoint > 0xFFFF ? "\\U%08x" : "\\u%04x",
                                   static_cast<unsigned>(codepoint));
            } else {
                shown += bytes;
            }
        },
        [&](unsigned char byte) { shown += hexEscape("\\x%02x", byte); });
    return shown;
}

std::string shownName(std::string_view name, NameForm form) {
    return form == NameForm::Visible ? visibleText(name) : std::string(name);
}

std::string visibleLines(std::string_view text) {
    std::string shown;
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
        shown += visibleText(text.substr(0, end));
        shown += '\n';
        text.remove_prefix(end + 1);
    }
    return shown + visibleText(text);
}

std::string validUtf8(std::string_view text) {
    std::string valid;
    walkUtf8(
        text, [&](std::string_view bytes, char32_t) { valid += bytes; },
        [&](unsigned char byte) { valid += hexEscape("\\x%02x", byte); });
    return valid;
}

}  // namespace tablegrowth
