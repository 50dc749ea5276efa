#include "report/forms/terminal_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "console/visible_text.h"
#include "datastat/growth_table.h"
#include "mysql/identifier.h"
#include "report/text/capacity_notes.h"
#include "report/text/chart_scale.h"
#include "report/text/column_table.h"
#include "report/text/dates.h"
#include "report/text/display_width.h"
#include "report/text/marks.h"
#include "report/text/name_fitting.h"
#include "report/text/numbers.h"

namespace tablegrowth {

namespace {

const char* const kGreen = "\x1b[32m";
const char* const kRed = "\x1b[31m";
const char* const kPlain = "\x1b[0m";
const std::string kLate = "\x1b[1;37;41m";  // bold white on red

// The least a name is cut to where the marks share its line.
constexpr std::size_t kNameWidthBesideMarks = 16;

}  // namespace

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

// The table of the `shown` tables of biggest change, one a row: name, rows, size (where the
// catalog tells sizes), change, per day, percent, trend and mark.
ColumnTable tableColumns(const GrowthSummary& summary, std::size_t shown, bool colour) {
    TextColumn name{"name", "table", false}, rows{"rows", "rows"}, size{"size", "size"},
        change{"change", "change"}, perDay{"per day", "per day"}, percent{"%", "%"},
        trend{"trend", "trend", false}, mark{"mark", "", false};
    for (std::size_t i = 0; i < shown; ++i) {
        const TableGrowth& table = summary.tables[i];
        name.cells.push_back(visibleText(table.name));
        rows.cells.push_back(groupedNumber(table.rowsNow));
        size.cells.push_back(table.catalog ? byteSize(saturatedSum(table.catalog->dataBytes,
                                                                   table.catalog->indexBytes))
                                           : "");
        change.cells.push_back(signedNumber(table.change));
        perDay.cells.push_back(signedDecimal(table.perDay));
        percent.cells.push_back(percentText(table.percent));
        trend.cells.push_back(sparkline(table.daily));
        mark.cells.push_back(markOf(table, summary.lastDay));
        // The change and what follows from it, green up and red down.
        const char* sign = !colour            ? nullptr
                           : table.change > 0 ? kGreen
                           : table.change < 0 ? kRed
                                              : nullptr;
        for (TextColumn* coloured : {&change, &perDay, &percent})
            coloured->colours.push_back(sign);
    }
    ColumnTable table;
    for (TextColumn* column : {&name, &rows, &size, &change, &perDay, &percent, &trend, &mark}) {
        if (column == &size && !summary.totalBytes) continue;
        table.columns.push_back(std::move(*column));
    }
    return table;
}

// The trend of each row cut to its last days, as many as leave the lines `width` wide, and
// never fewer than `fewest`.
void cutTrend(ColumnTable& table, std::size_t width, std::size_t fewest) {
    const std::size_t line = table.lineWidth();
    if (line <= width) return;
    TextColumn& trend = *table.column("trend");
    const std::size_t widest = trend.width();
    const std::size_t excess = line - width;
    const std::size_t kept = std::max(fewest, widest > excess ? widest - excess : 0);
    for (std::string& cell : trend.cells) cell = lastCells(cell, kept);
}

// The names shortened in the middle as far as the lines need, never two alike, to no fewer
// than 8 cells: kNameWidthBesideMarks where the marks share their line, or less with the
// marks on a line of their own.
void shortenNames(ColumnTable& table, std::size_t width) {
    TextColumn& name = *table.column("name");
    const std::size_t widest = name.width();
    const auto narrowed = [&](std::size_t line) {
        return line <= width ? widest : widest > line - width ? widest - (line - width) : 0;
    };
    std::size_t kept = narrowed(table.lineWidth());
    if (kept < kNameWidthBesideMarks) kept = narrowed(table.widthWithoutLast());
    kept = std::max<std::size_t>(kept, 8);
    if (kept < widest) name.cells = fittedNames(name.cells, kept);
}

// Where the lines are wider than the terminal, the columns give way in this order, each only
// while they still are: the trend is cut to its last week; the sizes go (the title keeps the
// schema's, --table a table's); the names are shortened; a mark that still does not fit goes
// on a line of its own (ColumnTable::text); and only where that makes the lines fit is the
// trend cut below a week, for a trend cut for nothing is lost.
void fitWidth(ColumnTable& table, std::size_t width) {
    if (width == 0) return;
    cutTrend(table, width, 7);
    if (table.lineWidth() > width) table.remove("size");
    if (table.lineWidth() > width) shortenNames(table, width);
    const std::size_t bare = table.widthWithoutLast();
    const TextColumn& trend = *table.column("trend");
    if (bare > width && bare - (trend.width() - displayWidth(trend.heading)) <= width)
        cutTrend(table, width, 0);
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
    ColumnTable columns = tableColumns(summary, shown, colour);
    fitWidth(columns, width);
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
                           const std::string& name, const std::string& lateNote) {
    // A late census first, as the whole report says it.
    const std::string late = lateNote.empty() ? "" : lateNote + "\n";
    const std::string window = dateText(summary.firstDay) + " to " + dateText(summary.lastDay);
    const std::string named = visibleText(summary.schema) + "." + visibleText(name);
    if (!table) return late + named + ": no growth records from " + window + "\n";
    const std::string mark = markOf(*table, summary.lastDay);
    std::string out = late + named + ": " + window;
    if (!mark.empty()) out += " (" + mark + ")";
    out += "\n";
    TextColumn date{"date", "date", false}, rows{"rows", "rows"}, change{"change", "change"},
        days{"days", "days"};
    for (const DayRow& row : dayRows(*table)) {
        date.cells.push_back(dateText(row.day));
        rows.cells.push_back(groupedNumber(row.rows));
        change.cells.push_back(row.change ? signedNumber(*row.change) : "");
        days.cells.push_back(row.days ? std::to_string(*row.days) : "");
    }
    const ColumnTable columns{{std::move(date), std::move(rows), std::move(change), std::move(days)}};
    out += columns.text();
    if (!table->catalog) return out;
    const CatalogTable& catalog = *table->catalog;
    out += "size: " + byteSize(saturatedSum(catalog.dataBytes, catalog.indexBytes)) + " (data " +
           byteSize(catalog.dataBytes) + ", index " + byteSize(catalog.indexBytes) + ")\n";
    if (catalog.key) {
        out += "key: " + visibleText(catalog.key->column) + " (" + visibleText(catalog.key->type) +
               "), next " + std::to_string(catalog.key->next) + ", " +
               keyShareText(*catalog.key) + " of its range used";
        if (const std::string left = keysLeftText(*catalog.key); !left.empty())
            out += " (" + left + ")";
        out += "\n";
    }
    for (const std::string& note : capacityNotes(*table, summary.lastDay)) out += note + "\n";
    return out;
}

}  // namespace tablegrowth
