/*
 * Makes outside text fit on one line. The text is walked as UTF-8, control code points become
 * escapes, and everything else, stray bytes included, is copied byte for byte.
 */
#include "common/one_line_text.h"

#include <cstdio>

#include "common/utf8.h"

namespace tablegrowth {

namespace {

std::string hexEscape(const char* format, unsigned value) {
    // Sixteen bytes hold the longest escape: "\U", eight digits and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string escapedCharacter(char32_t codepoint) {
    if (codepoint == '\n') return "\\n";
    if (codepoint == '\r') return "\\r";
    if (codepoint == '\t') return "\\t";
    const char* format = codepoint < 0x80 ? "\\x%02x" : codepoint > 0xFFFF ? "\\U%08x" : "\\u%04x";
    return hexEscape(format, static_cast<unsigned>(codepoint));
}

std::string escapedByte(unsigned char byte) { return hexEscape("\\x%02x", byte); }

std::string oneLineText(std::string_view text) {
    std::string shown;
    walkUtf8(
        text,
        [&](std::string_view bytes, char32_t codepoint) {
            // A C1 code point counts only when it arrives as a valid two-byte character; stray
            // bytes go through the other callback and are copied unchanged.
            const bool control = codepoint < 0x20 || (codepoint >= 0x7F && codepoint <= 0x9F);
            if (control) shown += escapedCharacter(codepoint);
            else shown += bytes;
        },
        [&](unsigned char byte) { shown += static_cast<char>(byte); });
    return shown;
}

}  // namespace tablegrowth
