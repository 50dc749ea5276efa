/*
 * Escapes text for display by walking its bytes with utf8proc_iterate. Each code point that would
 * control a terminal or the layout of a page becomes a visible escape, each byte that does not
 * decode becomes "\xNN", and every other character is copied through as its original bytes.
 * hexEscape formats one escape, and actsRatherThanShows decides which decoded code points need
 * one.
 */
#include "report/visible_text.h"

#include <utf8proc.h>

#include <cstdio>

namespace tablegrowth {

namespace {

// Sixteen bytes hold the longest escape made here: "\U" plus eight hex digits is ten characters,
// plus the terminating NUL.
std::string hexEscape(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool actsRatherThanShows(utf8proc_int32_t codepoint) {
    // Every ASCII control below 0x20 and DEL counts as acting before the category is looked up;
    // categories then add the C1 controls, format characters and the two separators.
    if (codepoint < 0x20 || codepoint == 0x7F) return true;
    switch (utf8proc_category(codepoint)) {
        case UTF8PROC_CATEGORY_CC:  // C0 and C1 controls
        case UTF8PROC_CATEGORY_CF:  // format: bidi controls, zero-width characters
        case UTF8PROC_CATEGORY_ZL:  // line separator
        case UTF8PROC_CATEGORY_ZP:  // paragraph separator
            return true;
        default: return false;
    }
}

}  // namespace

std::string visibleText(std::string_view text) {
    std::string shown;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t codepoint = 0;
        // utf8proc_iterate gives the sequence's byte length, or a negative value when the bytes at
        // this position are not valid UTF-8.
        const utf8proc_ssize_t length = utf8proc_iterate(bytes, left, &codepoint);
        // Only the one offending byte is escaped, and the walk resumes on the next byte, so a bad
        // lead byte cannot swallow the valid characters after it: "a\xffb" gives "a\xffb" with the
        // 0xff written as four visible characters.
        if (length <= 0) {
            shown += hexEscape("\\x%02x", *bytes);
            ++bytes;
            --left;
            continue;
        }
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
            shown.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
        }
        bytes += length;
        left -= length;
    }
    return shown;
}

}  // namespace tablegrowth
