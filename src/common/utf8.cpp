/*
 * Decodes one UTF-8 character under strict RFC 3629 checks, and cuts text to a byte limit without
 * splitting a character. In the cut, an invalid byte counts as a one-byte unit so that the scan
 * still moves forward.
 */
#include "common/utf8.h"

#include <algorithm>

namespace tablegrowth {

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
        // E0 needs A0 or more to avoid overlong forms, and ED stops at 9F to keep out the
        // surrogates D800–DFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codepoint = lead & 0x07;
        // F0 needs 90 or more to avoid overlong forms, and F4 stops at 8F so that nothing passes
        // U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A truncated sequence counts as invalid, not partial, so its lead byte is treated as stray.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
        codepoint = (codepoint << 6) | (next & 0x3F);
    }
    return length;
}

std::string_view utf8Prefix(std::string_view text, std::size_t bytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        char32_t codepoint = 0;
        const std::size_t length =
            std::max<std::size_t>(utf8Character(text.substr(end), codepoint), 1);
        if (end + length > bytes) break;
        end += length;
    }
    return text.substr(0, end);
}

}  // namespace tablegrowth
