/*
 * Formats growth summaries and single-table histories as aligned text for a terminal. Both reports
 * fill a Columns grid row by row, headings first, with one colour entry per cell, and Columns pads
 * each cell to its column's display width. terminalReport writes the late note, title and
 * incomplete days first, then fills the grid with the top tables. It narrows the name column and
 * then the trend column until the line fits the given width, and only then renders. sparkline
 * scales each table's daily counts between their lowest and highest into eight block levels.
 */
#include "report/terminal_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/utf8.h"
#include "console/visible_text.h"
#include "report/display_width.h"
#include "report/figures.h"

namespace tablegrowth {

namespace {

// Colour sequences wrapped around a coloured cell; kPlain closes each one so the colour does not
// run on into the next cell.
const char* const kGreen = "\x1b[32m";
const char* const kRed = "\x1b[31m";
const char* const kPlain = "\x1b[0m";
const std::string kLate = "\x1b[1;37;41m";  // bold white on red

// One heading for each of terminalReport's seven columns; the mark column's heading is empty.
const std::vector<std::string> kHeadings = {"table", "rows", "change", "per day", "%", "trend", ""};

// A table of text cells, written with each column as wide as its widest cell.
struct Columns {
    // One flag per column; its size is the column count, and every row and colour row must have
    // that many entries at most.
    std::vector<bool> alignRight;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<const char*>> colours;  // per cell, null for none

    // Each column's width: the display width of its widest cell.
    std::vector<std::size_t> widths() const {
        std::vector<std::size_t> widest(alignRight.size(), 0);
        for (const auto& row : rows)
            for (size_t i = 0; i < row.size(); ++i)
                widest[i] = std::max(widest[i], displayWidth(row[i]));
        return widest;
    }

    // The width of a full line: the columns and the two blanks between each.
    std::size_t lineWidth() const {
        // Needs at least one column; the reports here use four or seven.
        std::size_t total = 2 * (alignRight.size() - 1);
        for (std::size_t width : widths()) total += width;
        return total;
    }

    std::string text() const {
        const std::vector<std::size_t> widths = this->widths();
        std::string out;
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            for (size_t i = 0; i < rows[r].size(); ++i) {
                if (i > 0) line += "  ";
                const bool last = i + 1 == rows[r].size();
                // A left-aligned last cell is not padded, so a row carries no padding past its
                // last text.
                std::string cell = last && !alignRight[i]
                                       ? rows[r][i]
                                       : padded(rows[r][i], widths[i], alignRight[i]);
                const char* colour = colours[r][i];
                // Empty cells stay uncoloured, so no sequence wraps nothing; a coloured cell's
                // padding is inside the colour.
                if (colour && !rows[r][i].empty()) cell = std::string(colour) + cell + kPlain;
                line += cell;
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
        }
        return out;
    }
};

}  // namespace

std::string sparkline(const std::vector<std::optional<std::int64_t>>& daily) {
    static const char* const kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
    const std::optional<ValueRange> range = valueRange(daily);
    std::string line;
    for (const auto& count : daily) {
        if (!count) {
            line += ' ';
            continue;
        }
        // range holds a value here, because valueRange found at least this count.
        const std::optional<long double> share = range->shareOf(*count);
        // Rounds share × 7 to the nearest level: counts 10, 15 and 20 give shares 0, 0.5 and 1,
        // and levels 0, 4 (3.5 + 0.5) and 7. Where every count is equal, shareOf gives nullopt and
        // each day takes the lowest block.
        const int level = share ? static_cast<int>(*share * 7.0L + 0.5L) : 0;
        line += kBlocks[std::clamp(level, 0, 7)];
    }
    return line;
}

namespace {

// `text` cut to at most `width` cells, its end shown as "…" where it was cut.
// Where each UTF-8 character of `text` starts, and its end.
std::vector<size_t> characterStarts(const std::string& text) {
    std::vector<size_t> starts;
    size_t at = 0;
    walkUtf8(
        text,
        [&](std::string_view bytes, char32_t) {
            starts.push_back(at);
            at += bytes.size();
        },
        [&](unsigned char) { starts.push_back(at++); });
    starts.push_back(text.size());
    return starts;
}

// Keeps the longest run of whole characters that still leaves one cell for the ellipsis:
// "customer_orders" at width 8 keeps seven cells and becomes "custome…".
std::string shortened(const std::string& text, std::size_t width) {
    if (displayWidth(text) <= width) return text;
    const std::vector<size_t> starts = characterStarts(text);
    size_t kept = 0;
    while (kept + 1 < starts.size() &&
           displayWidth(std::string_view(text).substr(0, starts[kept + 1])) + 1 <= width)
        ++kept;
    return text.substr(0, starts[kept]) + "…";
}

// The last `cells` days of a sparkline of one cell a day.
std::string lastCells(const std::string& line, std::size_t cells) {
    const std::vector<size_t> starts = characterStarts(line);
    if (starts.size() - 1 <= cells) return line;
    return line.substr(starts[starts.size() - 1 - cells]);
}

}  // namespace

std::string terminalReport(const GrowthSummary& summary, std::size_t top, bool colour,
                           std::size_t width, const std::string& lateNote) {
    // A late census is said before anything else, where a glance in the morning sees it.
    const std::string late = lateNote.empty() ? ""
                             : colour         ? kLate + lateNote + kPlain + "\n"
                                              : lateNote + "\n";
    // Both ends of the window count, so a window whose first and last days are the same holds one
    // day.
    const auto days = (summary.lastDay - summary.firstDay).count() + 1;
    const std::string title = visibleText(summary.schema) + ": " + dateText(summary.firstDay) +
                              " to " + dateText(summary.lastDay) + " (" + std::to_string(days) +
                              " days, " + std::to_string(summary.censusDays.size()) +
                              " with a census)";
    // With no ranked table and no record table, the report is the title line alone, still after
    // the late note.
    if (summary.tables.empty() && !summary.recordTable)
        return late + title + ", no growth records\n";
    const std::string totals = tablesText(summary.tableCount) + ", " + rowsText(summary.totalRows) +
                               " (" + signedNumber(summary.totalChange) + ")";
    std::string out = late + title;
    // On a narrow terminal the title takes two lines rather than wrapping inside a number.
    out += width > 0 && displayWidth(title + ", " + totals) > width ? ",\n  " : ", ";
    out += totals + "\n";
    for (const IncompleteDay& day : summary.incompleteDays) {
        out += "incomplete census " + dateText(day.day) + ": " + incompleteText(day) + "\n";
    }

    // A top of 0 shows no table rows and no headings either, because the grid is written only when
    // shown is above 0.
    const size_t shown = std::min(top, summary.tables.size());
    Columns columns;
    columns.alignRight = {false, true, true, true, true, false, false};
    columns.rows.push_back(kHeadings);
    columns.colours.push_back(std::vector<const char*>(7, nullptr));
    for (size_t i = 0; i < shown; ++i) {
        const TableGrowth& table = summary.tables[i];
        columns.rows.push_back({visibleText(table.name), groupedNumber(table.rowsNow),
                                signedNumber(table.change), signedDecimal(table.perDay),
                                percentText(table.percent), sparkline(table.daily),
                                markOf(table, summary.lastDay)});
        // Only the change, per-day and percent cells are coloured: green for growth, red for
        // shrinkage. There is no colour when `colour` is off or the change is zero.
        const char* change = !colour            ? nullptr
                             : table.change > 0 ? kGreen
                             : table.change < 0 ? kRed
                                                : nullptr;
        columns.colours.push_back({nullptr, nullptr, change, change, change, nullptr, nullptr});
    }
    // Fit the terminal: long names shortened first, then the trend cut to its last days. The
    // headings row is never cut.
    const auto fit = [&](size_t column, std::size_t narrowest, auto cut) {
        const std::size_t total = columns.lineWidth();
        if (width == 0 || total <= width) return;
        const std::size_t widest = columns.widths()[column];
        const std::size_t excess = total - width;
        const std::size_t kept = std::max(narrowest, widest > excess ? widest - excess : 0);
        for (size_t r = 1; r < columns.rows.size(); ++r)
            columns.rows[r][column] = cut(columns.rows[r][column], kept);
    };
    // The line is measured again before the trend is cut, so the trend loses only what shortening
    // the names could not save.
    fit(0, 8, shortened);
    fit(5, 5, lastCells);
    if (shown > 0) out += columns.text();
    if (shown < summary.tables.size()) {
        // Counts unchanged tables only among those left out, by isUnchanged.
        const auto unchanged =
            std::count_if(summary.tables.begin() + static_cast<std::ptrdiff_t>(shown),
                          summary.tables.end(), isUnchanged);
        out += "… " + std::to_string(summary.tables.size() - shown) + " more " +
               (summary.tables.size() - shown == 1 ? "table" : "tables") + ", " +
               std::to_string(unchanged) + " of them unchanged\n";
    }
    // The record table gets its own line whatever the top, outside the ranked columns and the
    // count of tables left out.
    if (summary.recordTable) {
        out += std::string(kRecordTable) +
               " (the census's own records): " + rowsText(summary.recordTable->rowsNow) + " (" +
               signedNumber(summary.recordTable->change) + ")\n";
    }
    return out;
}

std::string tableDayReport(const History& history, const TableHistory* table,
                           const std::string& name) {
    const std::string window = dateText(history.firstDay) + " to " + dateText(history.lastDay);
    const std::string named = visibleText(history.schema) + "." + visibleText(name);
    // With no record of the table in the window, the report is this one line without columns.
    if (!table) return named + ": no growth records from " + window + "\n";
    std::string out = named + ": " + window + "\n";
    Columns columns;
    columns.alignRight = {false, true, true, true};
    columns.rows.push_back({"date", "rows", "change", "days"});
    columns.colours.push_back(std::vector<const char*>(4, nullptr));
    // A day row whose change or days is empty leaves that cell blank. Every row gets four null
    // colours, because text() reads a colour for each cell.
    for (const DayRow& row : dayRows(*table)) {
        columns.rows.push_back({dateText(row.day), groupedNumber(row.rows),
                                row.change ? signedNumber(*row.change) : "",
                                row.days ? std::to_string(*row.days) : ""});
        columns.colours.push_back(std::vector<const char*>(4, nullptr));
    }
    out += columns.text();
    return out;
}

}  // namespace tablegrowth
