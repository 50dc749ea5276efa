/*
 * Renders a GrowthSummary as one HTML page, built by string concatenation: the window line, a line
 * chart of daily totals, then a small chart and a table row for each of the first `top` tables,
 * then notes for the census's own table and for incomplete days. Every piece of text taken from
 * the data is escaped, and names and comments are also wrapped in <bdi>.
 */
#include "report/html_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "report/terminal_report.h"
#include "report/visible_text.h"

namespace tablegrowth {

namespace {

// Inlined into the page's <style>; the up, down and mark classes are the ones that changeClass and
// the growth table's last column refer to.
constexpr const char* kStyle =
    "body{font-family:system-ui,'Noto Sans CJK SC','WenQuanYi Micro Hei',sans-serif;"
    "margin:2em;color:#222}"
    "h1{font-size:1.4em}p.window{color:#555}"
    "figure{margin:1em 0}figcaption{font-weight:600;margin-bottom:.3em}"
    "svg{background:#fafafa;border:1px solid #ddd}"
    "polyline{fill:none;stroke:#1f6feb;stroke-width:2}"
    "svg text{font-size:11px;fill:#555}"
    ".small{display:inline-block;margin:0 1em 1em 0;vertical-align:top}"
    "table{border-collapse:collapse;margin-top:1em}"
    "th,td{padding:.3em .7em;border-bottom:1px solid #eee;text-align:left}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}"
    ".up{color:#1a7f37}.down{color:#cf222e}.mark{color:#8250df}";

// Writes a chart coordinate with one fixed decimal, e.g. 109.0 rather than 109.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A line chart of `values` over the window's days: x by day, y from the lowest to the highest
// value; a day without a value breaks the line.
std::string lineChart(const GrowthSummary& summary,
                      const std::vector<std::optional<std::int64_t>>& values, int width, int height,
                      const std::string& label) {
    // Margins inside the SVG: 8 px on each side, 14 at the top and 16 at the bottom, leaving room
    // for the high and low labels drawn at y 11 and at height - 4.
    const double left = 8, right = width - 8.0, top = 14, bottom = height - 16.0;
    std::optional<std::int64_t> low, high;
    for (const auto& value : values) {
        if (!value) continue;
        low = low ? std::min(*low, *value) : *value;
        high = high ? std::max(*high, *value) : *value;
    }
    // Days from the first to the last day of the window, at least 1 so a one-day window never
    // divides by zero; its single census then sits at the left edge.
    const double span =
        std::max<double>(1, static_cast<double>((summary.lastDay - summary.firstDay).count()));
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) +
                      "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
                      "\"><title>" + htmlEscaped(label) + "</title>";
    std::string points;
    auto flush = [&] {
        if (!points.empty()) svg += "<polyline points=\"" + points + "\"/>";
        points.clear();
    };
    // values[i] belongs to censusDays[i], so a series needs one slot per census day; an empty slot
    // ends the current polyline, and the next value starts a new one.
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) {
            flush();
            continue;
        }
        // Example: width 720 gives left 8 and right 712; in a 31-day window (span 30), a census 15
        // days in lands at x = 8 + 704 × 15 / 30 = 360.
        const double x =
            left + (right - left) *
                       static_cast<double>((summary.censusDays[i] - summary.firstDay).count()) /
                       span;
        // In long double: the range of two 64-bit counts may not fit in 64 bits.
        const long double range = static_cast<long double>(*high) - static_cast<long double>(*low);
        const long double offset =
            static_cast<long double>(*values[i]) - static_cast<long double>(*low);
        // y grows downward, so higher values sit higher on the page. Example: height 220 gives
        // bottom 204; with low 100, high 300 and value 200, y = 204 − 190 × 0.5 = 109. A flat
        // series runs along the middle.
        const double y = range == 0 ? (top + bottom) / 2
                                    : bottom - (bottom - top) * static_cast<double>(offset / range);
        if (!points.empty()) points += ' ';
        points += number(x) + "," + number(y);
    }
    flush();
    // low is set only when some value exists, and high is then set too; an all-empty series gets
    // no labels.
    if (low) {
        svg += "<text x=\"" + number(left) + "\" y=\"11\">" + groupedNumber(*high) + "</text>";
        svg += "<text x=\"" + number(left) + "\" y=\"" + std::to_string(height - 4) + "\">" +
               groupedNumber(*low) + "</text>";
    }
    svg += "</svg>";
    return svg;
}

// The class that colours a change, with the blank that separates it from the one before.
std::string changeClass(std::int64_t change) {
    // Example: a change of 5 gives " up", so class="change" becomes class="change up"; a change of
    // zero adds nothing.
    return change > 0 ? " up" : change < 0 ? " down" : "";
}

}  // namespace

// Works byte by byte, so UTF-8 sequences pass through unchanged; replacing these five characters
// makes the result usable both as element text and inside quoted attributes.
std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

// A name on the page: isolated from the text around it, so a right-to-left one cannot turn
// its neighbours round, with what would act rather than show made visible.
std::string shownName(std::string_view name) {
    // Escaping comes after visibleText, so whatever visibleText returns is still inert as markup.
    return "<bdi>" + htmlEscaped(visibleText(name)) + "</bdi>";
}

}  // namespace

std::string htmlReport(const GrowthSummary& summary, std::size_t top) {
    const std::string name = shownName(summary.schema);
    // The <title> element shows its content as plain text, so the schema goes there escaped but
    // without the <bdi> wrapper.
    const std::string title = htmlEscaped(visibleText(summary.schema));
    // Both ends of the window are included: a first day equal to the last gives 1.
    const auto days = (summary.lastDay - summary.firstDay).count() + 1;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Table growth of ";
    html += title;
    html += "</title><style>";
    html += kStyle;
    html += "</style></head><body>\n<h1>Table growth of ";
    html += name;
    html += "</h1>\n<p class=\"window\">" + dateText(summary.firstDay) + " to " +
            dateText(summary.lastDay) + ": " + std::to_string(days) + " days, " +
            std::to_string(summary.censusDays.size()) + " with a census";
    if (summary.tables.empty() && !summary.recordTable) {
        html += ". No growth records in this window.</p>\n</body></html>\n";
        return html;
    }
    html += "; " + std::to_string(summary.tables.size()) + " tables, " +
            groupedNumber(summary.totalRows) + " rows (" + signedNumber(summary.totalChange) +
            ").</p>\n";

    // Copied into optional slots so the totals take the same form lineChart takes for a table's
    // daily values.
    std::vector<std::optional<std::int64_t>> totals(summary.dailyTotals.begin(),
                                                    summary.dailyTotals.end());
    html += "<figure id=\"total-rows\"><figcaption>Rows of all tables</figcaption>";
    html += lineChart(summary, totals, 720, 220, "Rows of all tables by day");
    html += "</figure>\n<section id=\"top-tables\">\n";
    // The charts and the table rows cover the same first `shown` tables; the rest are only counted
    // below.
    const size_t shown = std::min(top, summary.tables.size());
    for (size_t i = 0; i < shown; ++i) {
        const TableGrowth& table = summary.tables[i];
        html += "<figure class=\"small\"><figcaption>" + shownName(table.name) +
                " <span class=\"change" + changeClass(table.change) + "\">" +
                signedNumber(table.change) + "</span></figcaption>";
        html += lineChart(summary, table.daily, 220, 80, table.name + " by day");
        html += "</figure>\n";
    }
    html +=
        "</section>\n<table id=\"growth\"><thead><tr><th>table</th><th>comment</th>"
        "<th>rows</th><th>change</th><th>per day</th><th>%</th><th></th></tr></thead><tbody>\n";
    for (size_t i = 0; i < shown; ++i) {
        const TableGrowth& table = summary.tables[i];
        html += "<tr><td>" + shownName(table.name) + "</td><td>" + shownName(table.comment) +
                "</td><td class=\"n\">" + groupedNumber(table.rowsNow) + "</td><td class=\"n" +
                changeClass(table.change) + "\">" + signedNumber(table.change) +
                "</td><td class=\"n" + changeClass(table.change) + "\">" +
                signedDecimal(table.perDay) + "</td><td class=\"n\">" + percentText(table.percent) +
                "</td><td class=\"mark\">" + markOf(table, summary.lastDay) + "</td></tr>\n";
    }
    html += "</tbody></table>\n";
    if (shown < summary.tables.size())
        html += "<p class=\"more\">… " + std::to_string(summary.tables.size() - shown) +
                " more tables.</p>\n";
    if (summary.recordTable)
        html += "<p class=\"own\">" + std::string(kRecordTable) +
                " (the census&#39;s own records): " + groupedNumber(summary.recordTable->rowsNow) +
                " rows (" + signedNumber(summary.recordTable->change) + ").</p>\n";
    // One paragraph per incomplete day, telling how many of that day's expected tables the census
    // did not record.
    for (const IncompleteDay& day : summary.incompleteDays)
        html += "<p class=\"incomplete\">Incomplete census " + dateText(day.day) + ": " +
                std::to_string(day.missing) + " of " + std::to_string(day.expected) +
                " tables not recorded.</p>\n";
    html += "</body></html>\n";
    return html;
}

}  // namespace tablegrowth
