#include "report/forms/terminal_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "common/utf8.h"
#include "console/visible_text.h"
#include "datastat/growth_table.h"
#include "mysql/identifier.h"
#include "report/text/capacity_notes.h"
#include "report/text/chart_scale.h"
#include "report/text/dates.h"
#include "report/text/display_width.h"
#include "report/text/marks.h"
#include "report/text/numbers.h"

namespace tablegrowth {

namespace {

const char* const kGreen = "\x1b[32m";
const char* const kRed = "\x1b[31m";
const char* const kPlain = "\x1b[0m";
const std::string kLate = "\x1b[1;37;41m";  // bold white on red

// The least a name is cut to where the marks share its line.
constexpr std::size_t kNameWidthBesideMarks = 16;


// A table of text cells, written with each column as wide as its widest cell.
struct Columns {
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
        std::size_t total = 2 * (alignRight.size() - 1);
        for (std::size_t width : widths()) total += width;
        return total;
    }

    // The width of a line without its last column.
    std::size_t bareWidth() const { return lineWidth() - widths().back() - 2; }

    // The rows as lines. Where `width` is above 0, a row whose last cell would take its line
    // past it has that cell on a line of its own below, indented.
    std::string text(std::size_t width = 0) const {
        const std::vector<std::size_t> widths = this->widths();
        std::string out;
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            std::size_t cells = 0;
            for (size_t i = 0; i < rows[r].size(); ++i) {
                const bool last = i + 1 == rows[r].size();
                if (last && width > 0 && !rows[r][i].empty() &&
                    cells + 2 + displayWidth(rows[r][i]) > width) {
                    while (!line.empty() && line.back() == ' ') line.pop_back();
                    line += "\n    " + rows[r][i];
                    break;
                }
                if (i > 0) line += "  ";
                std::string cell = last && !alignRight[i]
                                       ? rows[r][i]
                                       : padded(rows[r][i], widths[i], alignRight[i]);
                cells += (i > 0 ? 2 : 0) + displayWidth(cell);
                const char* colour = colours[r][i];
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

namespace {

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

// `text` in at most `width` cells: its start of `head` cells at most, "…", and its end in the
// cells left. Table names of one schema often share their start, and their ends tell them
// apart.
std::string middleShortened(const std::string& text, std::size_t width, std::size_t head) {
    if (displayWidth(text) <= width) return text;
    const std::vector<size_t> starts = characterStarts(text);
    const std::string_view all(text);
    size_t front = 0;  // characters kept at the start
    while (front + 1 < starts.size() && displayWidth(all.substr(0, starts[front + 1])) <= head)
        ++front;
    const std::size_t left = width - 1 - displayWidth(all.substr(0, starts[front]));
    size_t back = starts.size() - 1;  // where the kept end starts, as a character index
    while (back > front + 1 && displayWidth(all.substr(starts[back - 1])) <= left) --back;
    return text.substr(0, starts[front]) + "…" + text.substr(starts[back]);
}

}  // namespace

std::vector<std::string> fittedNames(const std::vector<std::string>& names, std::size_t width) {
    std::vector<std::string> shown;
    std::set<std::string> taken;
    const std::size_t half = width > 0 ? (width - 1) / 2 : 0;  // cells of the start kept
    for (const std::string& name : names) {
        std::string fitted = middleShortened(name, width, half);
        // Two names alike: the cut moves from the middle towards either end until it is the
        // name's own; where none is, the name is shown whole.
        for (std::size_t k = 1; taken.contains(fitted) && k < width; ++k) {
            for (const std::size_t head : {half + k, half >= k ? half - k : width}) {
                if (head + 2 > width) continue;
                fitted = middleShortened(name, width, head);
                if (!taken.contains(fitted)) break;
            }
        }
        if (taken.contains(fitted)) fitted = name;
        taken.insert(fitted);
        shown.push_back(std::move(fitted));
    }
    return shown;
}

namespace {

// `text` broken at blanks into lines of at most `width` cells, each after the first indented
// by two blanks; one line when `width` is 0. A word wider than a line stays whole.
std::string wrapped(const std::string& text, std::size_t width) {
    if (width == 0 || displayWidth(text) <= width) return text + "\n";
    std::string out, line;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t blank = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, blank - start);
        if (!line.empty() && displayWidth(line + " " + word) > width) {
            out += line + "\n";
            line = "  " + word;
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
        start = blank + 1;
    }
    return out + line + "\n";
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
                                              : wrapped(lateNote, width);
    const auto days = (summary.lastDay - summary.firstDay).count() + 1;
    const std::string title = visibleText(summary.schema) + ": " + dateText(summary.firstDay) +
                              " to " + dateText(summary.lastDay) + " (" + std::to_string(days) +
                              " days, " + std::to_string(summary.censusDays.size()) +
                              " with a census)";
    if (summary.tables.empty() && !summary.recordTable)
        return late + title + ", no growth records\n";
    const std::string totals =
        tablesText(summary.tableCount) + ", " + rowsText(summary.totalRows) + " (" +
        signedNumber(summary.totalChange) + ")" +
        (summary.totalBytes ? ", " + byteSize(*summary.totalBytes) : "");
    std::string out = late;
    // On a narrow terminal the totals take a line of their own rather than wrapping inside a
    // number.
    if (width > 0 && displayWidth(title + ", " + totals) > width)
        out += wrapped(title + ",", width) + "  " + totals + "\n";
    else out += title + ", " + totals + "\n";
    for (const IncompleteDay& day : summary.incompleteDays) {
        out +=
            wrapped("incomplete census " + dateText(day.day) + ": " + incompleteText(day), width);
    }

    const size_t shown = std::min(top, summary.tables.size());
    // A size column where the catalog tells sizes.
    bool sized = summary.totalBytes.has_value();
    std::vector<std::string> headings = {"table", "rows", "change", "per day", "%", "trend", ""};
    if (sized) headings.insert(headings.begin() + 2, "size");
    size_t trend = headings.size() - 2;
    Columns columns;
    columns.alignRight.assign(headings.size(), true);
    columns.alignRight[0] = columns.alignRight[trend] = columns.alignRight[trend + 1] = false;
    columns.rows.push_back(headings);
    columns.colours.push_back(std::vector<const char*>(headings.size(), nullptr));
    for (size_t i = 0; i < shown; ++i) {
        const TableGrowth& table = summary.tables[i];
        std::vector<std::string> cells = {visibleText(table.name), groupedNumber(table.rowsNow),
                                          signedNumber(table.change), signedDecimal(table.perDay),
                                          percentText(table.percent), sparkline(table.daily),
                                          markOf(table, summary.lastDay)};
        const char* change = !colour            ? nullptr
                             : table.change > 0 ? kGreen
                             : table.change < 0 ? kRed
                                                : nullptr;
        std::vector<const char*> colours = {nullptr, nullptr, change, change,
                                            change,  nullptr, nullptr};
        if (sized) {
            cells.insert(cells.begin() + 2,
                         table.catalog ? byteSize(saturatedSum(table.catalog->dataBytes,
                                                               table.catalog->indexBytes))
                                       : "");
            colours.insert(colours.begin() + 2, nullptr);
        }
        columns.rows.push_back(std::move(cells));
        columns.colours.push_back(std::move(colours));
    }
    // Fit the terminal: the trend cut to its last week first, then the sizes left out, then
    // long names shortened in the middle (never two alike), then the trend cut further. The
    // headings row is never cut.
    const auto excessOver = [&](size_t column,
                                std::size_t narrowest) -> std::optional<std::size_t> {
        const std::size_t total = columns.lineWidth();
        if (width == 0 || total <= width) return std::nullopt;
        const std::size_t widest = columns.widths()[column];
        const std::size_t excess = total - width;
        return std::max(narrowest, widest > excess ? widest - excess : 0);
    };
    const auto cutTrend = [&](std::size_t narrowest) {
        if (const auto kept = excessOver(trend, narrowest))
            for (size_t r = 1; r < columns.rows.size(); ++r)
                columns.rows[r][trend] = lastCells(columns.rows[r][trend], *kept);
    };
    cutTrend(7);
    // Sizes go next, before any name is cut: the title keeps the schema's, --table a table's.
    if (sized && width > 0 && columns.lineWidth() > width) {
        for (auto& row : columns.rows) row.erase(row.begin() + 2);
        for (auto& row : columns.colours) row.erase(row.begin() + 2);
        columns.alignRight.erase(columns.alignRight.begin() + 2);
        headings.erase(headings.begin() + 2);
        --trend;
    }
    if (width > 0 && columns.lineWidth() > width) {
        // Names keep a readable width: where the marks would leave them less, a long mark
        // goes on a line of its own below its table.
        const std::size_t widest = columns.widths()[0];
        const auto narrowed = [&](std::size_t line) {
            return line <= width ? widest : widest > line - width ? widest - (line - width) : 0;
        };
        std::size_t kept = narrowed(columns.lineWidth());
        if (kept < kNameWidthBesideMarks) kept = narrowed(columns.bareWidth());
        kept = std::max<std::size_t>(kept, 8);
        if (kept < widest) {
            std::vector<std::string> names;
            for (size_t r = 1; r < columns.rows.size(); ++r) names.push_back(columns.rows[r][0]);
            names = fittedNames(names, kept);
            for (size_t r = 1; r < columns.rows.size(); ++r) columns.rows[r][0] = names[r - 1];
        }
    }
    // Below a week only where that makes the lines fit: a trend cut for nothing is lost.
    if (width > 0 && columns.bareWidth() > width &&
        columns.bareWidth() - (columns.widths()[trend] - headings[trend].size()) <= width)
        cutTrend(0);
    if (shown > 0) out += columns.text(width);
    if (shown < summary.tables.size()) {
        const auto unchanged =
            std::count_if(summary.tables.begin() + static_cast<std::ptrdiff_t>(shown),
                          summary.tables.end(), isUnchanged);
        out += "… " + std::to_string(summary.tables.size() - shown) + " more " +
               (summary.tables.size() - shown == 1 ? "table" : "tables") + ", " +
               std::to_string(unchanged) + " of them unchanged\n";
    }
    if (summary.recordTable) {
        out += std::string(kRecordTable) +
               " (the census's own records): " + rowsText(summary.recordTable->rowsNow) + " (" +
               signedNumber(summary.recordTable->change) + ")\n";
    }
    for (const std::string& note : capacityNotes(summary)) out += wrapped(note, width);
    if (!summary.knowsTablesNow)
        out += wrapped("sizes and keys: GRANT REFERENCES ON " +
                           quotedIdentifier(visibleText(summary.schema)) +
                           ".* to the report's login shows them",
                       width);
    return out;
}

std::string tableDayReport(const GrowthSummary& summary, const TableGrowth* table,
                           const std::string& name) {
    const std::string window = dateText(summary.firstDay) + " to " + dateText(summary.lastDay);
    const std::string named = visibleText(summary.schema) + "." + visibleText(name);
    if (!table) return named + ": no growth records from " + window + "\n";
    std::string out = named + ": " + window + "\n";
    Columns columns;
    columns.alignRight = {false, true, true, true};
    columns.rows.push_back({"date", "rows", "change", "days"});
    columns.colours.push_back(std::vector<const char*>(4, nullptr));
    for (const DayRow& row : dayRows(*table)) {
        columns.rows.push_back({dateText(row.day), groupedNumber(row.rows),
                                row.change ? signedNumber(*row.change) : "",
                                row.days ? std::to_string(*row.days) : ""});
        columns.colours.push_back(std::vector<const char*>(4, nullptr));
    }
    out += columns.text();
    if (!table->catalog) return out;
    const CatalogTable& catalog = *table->catalog;
    out += "size: " + byteSize(saturatedSum(catalog.dataBytes, catalog.indexBytes)) + " (data " +
           byteSize(catalog.dataBytes) + ", index " + byteSize(catalog.indexBytes) + ")\n";
    if (catalog.key) {
        out += "key: " + visibleText(catalog.key->column) + " (" + visibleText(catalog.key->type) +
               "), next " + std::to_string(catalog.key->next) + ", " +
               keyShareText(*catalog.key) + " of its range used\n";
    }
    for (const std::string& note : capacityNotes(*table, summary.lastDay)) out += note + "\n";
    return out;
}

}  // namespace tablegrowth
