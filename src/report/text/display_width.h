#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tablegrowth {

/// The cells `text` (UTF-8) takes on a terminal: two for a Chinese character, one for most
/// others, none for a combining mark. A byte that is not UTF-8 counts as one cell.
std::size_t displayWidth(std::string_view text);

/// `text` followed by blanks up to `width` cells (left-aligned), or preceded by them
/// (right-aligned). Text wider than `width` is left as it is.
std::string padded(std::string_view text, std::size_t width, bool alignRight = false);

}  // namespace tablegrowth
