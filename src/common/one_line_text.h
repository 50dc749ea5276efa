#pragma once

// Text from outside (a table's name, a server's message, an argument) quoted in one line of
// the tool's output or log.

#include <string>
#include <string_view>

namespace tablegrowth {

/// `text` with the control characters written as visible escapes, as visibleText writes them
/// ("\n", "\r", "\t", "\x1b", "\x7f", "\u0085"): the C0 controls, DEL and the C1 controls.
/// Everything else, backslashes and bytes that are not UTF-8 included, as it is. What a line
/// of a log or of the census's output quotes, so that no name can end the line, start a
/// forged one or rewind it.
[[nodiscard]] std::string oneLineText(std::string_view text);

/// The visible escape of `codepoint`, as both oneLineText and visibleText write it: "\n",
/// "\r", "\t"; "\x1b" below U+0080, "\u0085" up to U+FFFF, "\U000e0001" above.
[[nodiscard]] std::string escapedCharacter(char32_t codepoint);

/// The visible escape of a byte that is not part of a UTF-8 character: "\xff".
[[nodiscard]] std::string escapedByte(unsigned char byte);

}  // namespace tablegrowth
