/*
 * Escapes text for showing. visibleText decodes UTF-8 through walkUtf8, doubles backslashes,
 * escapes code points inside the kActing ranges and every byte that does not decode, and copies
 * everything else. eachLine applies a per-line writer between line feeds, which visibleLines and
 * oneLineLines build on. shownName chooses the writer by NameForm, and validUtf8 escapes only the
 * undecodable bytes.
 */
#include "console/visible_text.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/utf8.h"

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

// kActing must stay sorted and free of overlaps for this search to work.
bool actsRatherThanShows(char32_t codepoint) {
    const auto after = std::upper_bound(
        kActing.begin(), kActing.end(), codepoint,
        [](char32_t value, const std::pair<char32_t, char32_t>& range) { return value < range.first; });
    // upper_bound finds the first range that starts after the code point, and the range before it
    // is the only one that can hold it. For 0x200D that range is {0x200B, 0x200F}, which holds it;
    // for 0x41 it is {0x0000, 0x001F}, which ends below it.
    return after != kActing.begin() && codepoint <= std::prev(after)->second;
}

}  // namespace

std::string visibleText(std::string_view text) {
    std::string shown;
    walkUtf8(
        text,
        [&](std::string_view bytes, char32_t codepoint) {
            // The backslash is tested first, and it lies in no acting range.
            if (codepoint == '\\') {
                shown += "\\\\";
            } else if (actsRatherThanShows(codepoint)) {
                shown += escapedCharacter(codepoint);
            } else {
                shown += bytes;
            }
        },
        [&](unsigned char byte) { shown += escapedByte(byte); });
    return shown;
}

std::string shownName(std::string_view name, NameForm form) {
    switch (form) {
    case NameForm::Visible:
        return visibleText(name);
    case NameForm::OneLine:
        return oneLineText(name);
    case NameForm::Stored:
        break;
    }
    // This return also covers Stored and any value outside the enum.
    return std::string(name);
}

namespace {

// `text` with each of its lines written by `lineText`, the line feeds kept.
std::string eachLine(std::string_view text, std::string (*lineText)(std::string_view)) {
    std::string shown;
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
        shown += lineText(text.substr(0, end));
        shown += '\n';
        text.remove_prefix(end + 1);
    }
    return shown + lineText(text);
}

}  // namespace

std::string visibleLines(std::string_view text) { return eachLine(text, visibleText); }

std::string oneLineLines(std::string_view text) { return eachLine(text, oneLineText); }

std::string validUtf8(std::string_view text) {
    std::string valid;
    walkUtf8(
        text, [&](std::string_view bytes, char32_t) { valid += bytes; },
        [&](unsigned char byte) { valid += escapedByte(byte); });
    return valid;
}

}  // namespace tablegrowth
