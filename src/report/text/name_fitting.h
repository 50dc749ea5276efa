#pragma once

// Names shortened to fit a terminal's column, each still told apart from the others.

#include <cstddef>
#include <string>
#include <vector>

namespace tablegrowth {

/// `names` (visible text) each in at most `width` cells: a longer one keeps its start and its
/// end around "…" ("icinga_con…ionmethods"), the cut moved where two would read alike (the
/// same characters, wherever the cut stands); a name that no cut tells apart is kept whole.
/// Names that fit are kept as they are, and no cut one reads like them: no two names shown
/// read alike.
std::vector<std::string> fittedNames(const std::vector<std::string>& names, std::size_t width);

/// Where each UTF-8 character of `text` starts, and its end (a byte that is not UTF-8 is a
/// character of its own).
std::vector<std::size_t> characterStarts(const std::string& text);

/// The last `cells` characters of `line`, a line of one cell a character (a sparkline).
std::string lastCells(const std::string& line, std::size_t cells);

}  // namespace tablegrowth
