#pragma once

// The one reading of UTF-8 every part of the tool uses (RFC 3629).

#include <cstddef>
#include <string_view>

namespace tablegrowth {

/// The length of the UTF-8 character that starts `text`, 1 to 4; 0 when `text` is empty or
/// does not start with one (a stray or cut byte, an overlong form, a surrogate, a code point
/// past U+10FFFF). `codepoint` receives its value.
std::size_t utf8Character(std::string_view text, char32_t& codepoint);

/// Calls `character(bytes, codepoint)` for each UTF-8 character of `text`, in order, and
/// `stray(byte)` for each byte that is not part of one.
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

/// The longest start of `text` that is at most `bytes` long and ends at no character's middle.
std::string_view utf8Prefix(std::string_view text, std::size_t bytes);

}  // namespace tablegrowth
