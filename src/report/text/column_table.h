#pragma once

// Columns of text side by side for a terminal, each as wide as its widest cell.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tablegrowth {

/// One column: its heading and its cells, one a row.
struct TextColumn {
    std::string_view key;  ///< how a layout names it
    std::string heading;
    bool alignRight = true;
    std::vector<std::string> cells{};
    /// Per cell, the escape sequence that colours it, or null; empty for a column without.
    std::vector<const char*> colours{};

    /// The display width of its widest cell, heading included.
    std::size_t width() const;
};

/// Columns two blanks apart, headings first.
struct ColumnTable {
    std::vector<TextColumn> columns;

    /// The column named `key`; null where there is none (any more).
    TextColumn* column(std::string_view key);
    /// Leaves out the column named `key`.
    void remove(std::string_view key);

    /// The width of a full line: the columns and the two blanks between each.
    std::size_t lineWidth() const;
    /// The width of a line without its last column.
    std::size_t widthWithoutLast() const;

    /// The lines, each without trailing blanks; a last column aligned left is not padded.
    /// Where `width` is above 0, a row whose last cell would take its line past it has that
    /// cell on a line of its own below, indented. A coloured cell ends in the plain colour.
    std::string text(std::size_t width = 0) const;
};

}  // namespace tablegrowth
