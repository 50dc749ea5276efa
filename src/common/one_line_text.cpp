#include "common/one_line_text.h"

#include <cstdio>

#include "common/utf8.h"

namespace tablegrowth {

namespace {

std::string hexEscape(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string oneLineText(std::string_view text) {
    std::string shown;
    walkUtf8(
        text,
        [&](std::string_view bytes, char32_t codepoint) {
            const bool control = codepoint < 0x20 || (codepoint >= 0x7F && codepoint <= 0x9F);
            if (!control) {
                shown += bytes;
            } else if (codepoint == '\n') {
                shown += "\\n";
            } else if (codepoint == '\r') {
                shown += "\\r";
            } else if (codepoint == '\t') {
                shown += "\\t";
            } else {
                shown += hexEscape(codepoint < 0x80 ? "\\x%02x" : "\\u%04x",
                                   static_cast<unsigned>(codepoint));
            }
        },
        [&](unsigned char byte) { shown += static_cast<char>(byte); });
    return shown;
}

}  // namespace tablegrowth
