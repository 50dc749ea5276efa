/*
 * Lays out named columns of text side by side for a terminal. Callers fill TextColumns, find or
 * drop them by key while fitting a width, and measure lines with lineWidth and widthWithoutLast.
 * Rendering with text pads each cell to its column's widest display width, heading included. The
 * row count comes from the first column's cells, so every column needs at least that many cells.
 */
#include "report/text/column_table.h"

#include <algorithm>

#include "report/text/display_width.h"

namespace tablegrowth {

namespace {

const char* const kPlain = "\x1b[0m";

void trimEnd(std::string& line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
}

}  // namespace

std::size_t TextColumn::width() const {
    std::size_t widest = displayWidth(heading);
    for (const std::string& cell : cells) widest = std::max(widest, displayWidth(cell));
    return widest;
}

TextColumn* ColumnTable::column(std::string_view key) {
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&](const TextColumn& column) { return column.key == key; });
    return found == columns.end() ? nullptr : &*found;
}

void ColumnTable::remove(std::string_view key) {
    // Drops every column with that key, duplicates included.
    std::erase_if(columns, [&](const TextColumn& column) { return column.key == key; });
}

std::size_t ColumnTable::lineWidth() const {
    std::size_t total = columns.empty() ? 0 : 2 * (columns.size() - 1);
    for (const TextColumn& column : columns) total += column.width();
    return total;
}

std::size_t ColumnTable::widthWithoutLast() const {
    // Fewer than two columns count as zero; otherwise the last column and the two blanks before it
    // come off the full width.
    return columns.size() < 2 ? 0 : lineWidth() - columns.back().width() - 2;
}

std::string ColumnTable::text(std::size_t width) const {
    std::vector<std::size_t> widths;
    for (const TextColumn& column : columns) widths.push_back(column.width());
    const std::size_t rows = columns.empty() ? 0 : columns.front().cells.size();
    std::string out;
    // The headings are row 0, never coloured and never moved.
    for (std::size_t r = 0; r <= rows; ++r) {
        std::string line;
        std::size_t cells = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const TextColumn& column = columns[i];
            const std::string& text = r == 0 ? column.heading : column.cells[r - 1];
            const bool last = i + 1 == columns.size();
            // A last cell that would pass `width` goes on its own line, indented four blanks,
            // unpadded and uncoloured. Example: 70 cells used and a 12-cell last cell at width 80
            // gives 70 + 2 + 12 = 84, which is more than 80.
            if (last && width > 0 && !text.empty() && cells + 2 + displayWidth(text) > width) {
                trimEnd(line);
                line += "\n    " + text;
                break;
            }
            if (i > 0) line += "  ";
            std::string cell =
                last && !column.alignRight ? text : padded(text, widths[i], column.alignRight);
            // Tracks the display width so far, separators included and colour sequences left out,
            // for the test above.
            cells += (i > 0 ? 2 : 0) + displayWidth(cell);
            const char* colour = r == 0 || column.colours.empty() ? nullptr : column.colours[r - 1];
            if (colour && !text.empty()) cell = std::string(colour) + cell + kPlain;
            line += cell;
        }
        trimEnd(line);
        out += line + "\n";
    }
    return out;
}

}  // namespace tablegrowth
