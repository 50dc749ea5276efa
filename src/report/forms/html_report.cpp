#include "report/forms/html_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "console/visible_text.h"
#include "datastat/growth_table.h"
#include "report/text/capacity_notes.h"
#include "report/text/chart_scale.h"
#include "report/text/dates.h"
#include "report/text/marks.h"
#include "report/text/numbers.h"

namespace tablegrowth {

namespace {

// Light and dark colours, a one-column layout on a phone, a table that scrolls sideways there.
constexpr const char* kStyle =
    ":root{color-scheme:light dark;--text:#222;--muted:#555;--chart:#fafafa;--line:#ddd;"
    "--plot:#1f6feb;--up:#1a7f37;--down:#cf222e;--mark:#8250df}"
    "@media (prefers-color-scheme:dark){:root{--text:#ddd;--muted:#aaa;--chart:#1d1f23;"
    "--line:#444;--plot:#58a6ff;--up:#3fb950;--down:#f85149;--mark:#bc8cff}"
    "body{background:#111}}"
    "body{font-family:system-ui,'Noto Sans CJK SC','WenQuanYi Micro Hei',sans-serif;"
    "margin:2em;color:var(--text)}"
    "h1{font-size:1.4em}p.window,p.fresh{color:var(--muted)}"
    "p.late{background:var(--down);color:#fff;font-weight:600;padding:.6em 1em}"
    "figure{margin:1em 0}figcaption{font-weight:600;margin-bottom:.3em}"
    "svg.chart{background:var(--chart);border:1px solid var(--line);max-width:100%;height:auto}"
    "polyline{fill:none;stroke:var(--plot);stroke-width:2}circle{fill:var(--plot)}"
    "svg text{font-size:11px;fill:var(--muted)}"
    ".small{display:inline-block;width:222px;margin:0 1em 1em 0;vertical-align:top}"
    ".small figcaption{overflow-wrap:anywhere}"
    "svg.narrow{display:none}"
    ".scroll{overflow-x:auto}"
    "table{border-collapse:collapse;margin-top:1em}"
    "th,td{padding:.3em .7em;border-bottom:1px solid var(--line);text-align:left;"
    "white-space:nowrap}"
    // A long name or comment wraps rather than pushing the numbers and the mark out of view.
    "td.name{white-space:normal;overflow-wrap:anywhere;min-width:8em;max-width:18em}"
    "td.comment{white-space:normal;overflow-wrap:anywhere;min-width:8em;max-width:20em;"
    "color:var(--muted)}"
    "th.n,td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "svg.spark polyline{stroke-width:1.5}"
    ".up{color:var(--up)}.down{color:var(--down)}.mark{color:var(--mark)}"
    // A phone: one card a table (name; rows, change and mark beside each other), the total's
    // chart drawn for its width, so that no text shrinks below its size.
    "@media (max-width:600px){body{margin:1em}.small{display:block;width:auto}"
    "svg.wide{display:none}svg.narrow{display:block}.scroll{overflow-x:visible}"
    "table.tables,table.tables tbody{display:block}table.tables thead{display:none}"
    "table.tables tr{display:block;padding:.4em 0;border-bottom:1px solid var(--line)}"
    "table.tables td{display:inline-block;border:0;padding:0 .8em 0 0;white-space:normal}"
    "table.tables td.name{display:block;font-weight:600;overflow-wrap:anywhere}"
    "table.tables td.last,table.tables td.per,table.tables td.pct,table.tables td.trend,"
    "table.tables td.comment{display:none}"
    "table.tables td.rows::after{content:attr(data-unit);color:var(--muted)}}";

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A name on the page: isolated from the text around it, so a right-to-left one cannot turn
// its neighbours round, with what would act rather than show made visible.
std::string pageName(std::string_view name) {
    return "<bdi>" + htmlEscaped(visibleText(name)) + "</bdi>";
}

struct Chart {
    int width;
    int height;
    bool axis;      // dates along the bottom, values at the side
    int dateTicks;  // dates between the first and the last, plus one; 1: those two alone
};

// A line chart of `values` (one a census day) over the window's days: x by day, y from the
// lowest to the highest value. The line breaks where a day has no value and where census
// days are not consecutive; each point carries its date and count as a tooltip.
std::string lineChart(const GrowthSummary& summary,
                      const std::vector<std::optional<std::int64_t>>& values, const Chart& chart,
                      const std::string& label, const char* kind) {
    const double left = chart.axis ? 56 : 4, right = chart.width - 8.0;
    const double top = chart.axis ? 12 : 3, bottom = chart.height - (chart.axis ? 22.0 : 3.0);
    const std::optional<ValueRange> range = valueRange(values);
    const double span =
        std::max<double>(1, static_cast<double>((summary.lastDay - summary.firstDay).count()));
    const auto xOf = [&](Day day) {
        return left + (right - left) * static_cast<double>((day - summary.firstDay).count()) / span;
    };
    const auto yOf = [&](std::int64_t value) {
        const std::optional<long double> share = range->shareOf(value);
        return share ? bottom - (bottom - top) * static_cast<double>(*share) : (top + bottom) / 2;
    };
    std::string svg = std::string("<svg class=\"") + kind +
                      "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" +
                      std::to_string(chart.width) + "\" height=\"" + std::to_string(chart.height) +
                      "\" viewBox=\"0 0 " + std::to_string(chart.width) + " " +
                      std::to_string(chart.height) + "\"><title>" + htmlEscaped(label) + "</title>";
    std::string points;
    std::string dots;
    auto flush = [&] {
        if (!points.empty()) svg += "<polyline points=\"" + points + "\"/>";
        points.clear();
    };
    for (size_t i = 0; i < values.size(); ++i) {
        const Day day = summary.censusDays[i];
        if (!values[i] || (i > 0 && day - summary.censusDays[i - 1] > std::chrono::days(1)))
            flush();
        if (!values[i]) continue;
        const std::string x = number(xOf(day)), y = number(yOf(*values[i]));
        if (!points.empty()) points += ' ';
        points += x + "," + y;
        if (chart.axis)
            dots += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"3\"><title>" + dateText(day) +
                    ": " + rowsText(*values[i]) + "</title></circle>";
    }
    flush();
    svg += dots;
    if (chart.axis && range) {
        svg += "<text x=\"" + number(left - 4) + "\" y=\"" + number(top + 4) +
               "\" text-anchor=\"end\">" + compactNumber(range->high) + "</text>";
        svg += "<text x=\"" + number(left - 4) + "\" y=\"" + number(bottom) +
               "\" text-anchor=\"end\">" + compactNumber(range->low) + "</text>";
    }
    if (chart.axis) {
        // The first and the last day, and some between where the chart is wide enough; a
        // small chart shows them without the year.
        const auto days = (summary.lastDay - summary.firstDay).count();
        const int ticks = static_cast<int>(
            std::min<std::int64_t>(chart.dateTicks, std::max<std::int64_t>(1, days)));
        for (int t = 0; t <= ticks; ++t) {
            const Day day = summary.firstDay + std::chrono::days(days * t / ticks);
            const char* anchor = t == 0 ? "start" : t == ticks ? "end" : "middle";
            const std::string date = dateText(day);
            svg += "<text class=\"date\" x=\"" + number(xOf(day)) + "\" y=\"" +
                   std::to_string(chart.height - 6) + "\" text-anchor=\"" + anchor + "\">" +
                   (chart.dateTicks > 1 ? date : date.substr(5)) + "</text>";
        }
    }
    svg += "</svg>";
    return svg;
}

// The class that colours a change, with the blank that separates it from the one before.
std::string changeClass(std::int64_t change) {
    return change > 0 ? " up" : change < 0 ? " down" : "";
}

// The row that closes a list of `listed` tables cut at `most`: how many more there are.
std::string moreRow(std::size_t listed, std::size_t most) {
    if (listed <= most) return "";
    const std::size_t more = listed - most;
    return "<tr class=\"more\"><td class=\"name\" colspan=\"10\">and " +
           groupedNumber(static_cast<std::int64_t>(more)) + (more == 1 ? " more table" : " more tables") +
           " (--csv lists every one)</td></tr>\n";
}

std::string tableRow(const GrowthSummary& summary, const TableGrowth& table) {
    const std::string lastChange = table.lastChange ? signedNumber(*table.lastChange) : "";
    // A size where the catalog tells sizes.
    const std::string size =
        !summary.totalBytes ? ""
        : table.catalog
            ? "<td class=\"n size\">" +
                  byteSize(saturatedSum(table.catalog->dataBytes, table.catalog->indexBytes)) +
                  "</td>"
            : "<td class=\"n size\"></td>";
    // The numbers and the mark beside the name; the comment, of any length, last.
    // A card on a phone names the unit of its count.
    return "<tr><td class=\"name\">" + pageName(table.name) +
           "</td><td class=\"n rows\" data-unit=\"" + (table.rowsNow == 1 ? " row" : " rows") +
           "\">" + groupedNumber(table.rowsNow) + "</td>" + size + "<td class=\"n change" +
           changeClass(table.change) + "\">" + signedNumber(table.change) +
           "</td><td class=\"n last" + changeClass(table.lastChange.value_or(0)) + "\">" +
           lastChange + "</td><td class=\"n per" + changeClass(table.change) + "\">" +
           signedDecimal(table.perDay) + "</td><td class=\"n pct\">" +
           percentText(table.percent) + "</td><td class=\"trend\">" +
           lineChart(summary, table.daily, {80, 18, false, 1}, visibleText(table.name) + " by day",
                     "spark") +
           "</td><td class=\"mark\">" + markOf(table, summary.lastDay) +
           "</td><td class=\"comment\">" + pageName(table.comment) + "</td></tr>\n";
}

// The head of the tables' table, with a size column where the catalog tells sizes.
std::string tableHead(const GrowthSummary& summary) {
    return std::string("<thead><tr><th>table</th><th class=\"n\">rows</th>") +
           (summary.totalBytes ? "<th class=\"n\">size</th>" : "") +
           "<th class=\"n\">change</th><th class=\"n\">last day</th><th class=\"n\">per "
           "day</th><th class=\"n\">%</th><th>trend</th><th></th><th>comment</th></tr></thead>";
}

}  // namespace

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

std::string htmlReport(const GrowthSummary& summary, std::size_t top, std::int64_t madeAt,
                       const std::string& lateNote) {
    const std::string name = pageName(summary.schema);
    const std::string title = htmlEscaped(visibleText(summary.schema));
    const auto days = (summary.lastDay - summary.firstDay).count() + 1;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Table growth of ";
    html += title;
    html += "</title><style>";
    html += kStyle;
    html += "</style></head><body>\n";
    if (!lateNote.empty()) html += "<p class=\"late\" role=\"alert\">" + htmlEscaped(lateNote) + "</p>\n";
    html += "<h1>Table growth of ";
    html += name;
    html += "</h1>\n<p class=\"fresh\">Made " + utcMinuteText(madeAt);
    if (summary.newestRecordAt > 0) html += "; last census " + utcMinuteText(summary.newestRecordAt);
    html += ".</p>\n<p class=\"window\">" + dateText(summary.firstDay) + " to " +
            dateText(summary.lastDay) + ": " + std::to_string(days) + " days, " +
            std::to_string(summary.censusDays.size()) + " with a census";
    if (summary.tables.empty() && !summary.recordTable) {
        html += ". No growth records in this window.</p>\n</body></html>\n";
        return html;
    }
    html += "; " + tablesText(summary.tableCount) + ", " + rowsText(summary.totalRows) + " (" +
            signedNumber(summary.totalChange) + ")" +
            (summary.totalBytes ? ", " + byteSize(*summary.totalBytes) : "") + ".</p>\n";
    for (const IncompleteDay& day : summary.incompleteDays)
        html += "<p class=\"incomplete\">Incomplete census " + dateText(day.day) + ": " +
                htmlEscaped(incompleteText(day)) + ".</p>\n";
    for (const std::string& note : capacityNotes(summary))
        html += "<p class=\"capacity\">" + htmlEscaped(note) + ".</p>\n";

    std::vector<std::optional<std::int64_t>> totals(summary.dailyTotals.begin(),
                                                    summary.dailyTotals.end());
    html += "<figure id=\"total-rows\"><figcaption>Rows of all tables</figcaption>";
    html += lineChart(summary, totals, {720, 240, true, 4}, "Rows of all tables by day",
                      "chart wide");
    html += lineChart(summary, totals, {340, 200, true, 1}, "Rows of all tables by day",
                      "chart narrow");
    html += "</figure>\n<section id=\"top-tables\">\n";
    // Charts for the biggest changes; a table that did not change has nothing to show.
    const size_t charted = std::min(top, summary.tables.size());
    for (size_t i = 0; i < charted; ++i) {
        const TableGrowth& table = summary.tables[i];
        if (isUnchanged(table)) break;
        html += "<figure class=\"small\"><figcaption>" + pageName(table.name) +
                " <span class=\"change" + changeClass(table.change) + "\">" +
                signedNumber(table.change) + "</span></figcaption>";
        html += lineChart(summary, table.daily, {220, 110, true, 1},
                          visibleText(table.name) + " by day", "chart");
        html += "</figure>\n";
    }
    html += "</section>\n<div class=\"scroll\"><table id=\"growth\" class=\"tables\">";
    html += tableHead(summary);
    html += "<tbody>\n";
    const std::size_t most = std::max(top, kMostListedTables);
    std::vector<const TableGrowth*> unchanged;
    std::size_t changed = 0;
    for (const TableGrowth& table : summary.tables) {
        if (isUnchanged(table)) {
            unchanged.push_back(&table);
        } else if (++changed <= most) {
            html += tableRow(summary, table);
        }
    }
    html += moreRow(changed, most);
    html += "</tbody></table></div>\n";
    if (!unchanged.empty()) {
        html += "<details id=\"unchanged\"><summary>" + std::to_string(unchanged.size()) +
                " unchanged tables</summary><div class=\"scroll\"><table class=\"tables\">";
        html += tableHead(summary);
        html += "<tbody>\n";
        for (std::size_t i = 0; i < unchanged.size() && i < most; ++i)
            html += tableRow(summary, *unchanged[i]);
        html += moreRow(unchanged.size(), most);
        html += "</tbody></table></div></details>\n";
    }
    if (summary.recordTable)
        html += "<p class=\"own\">" + std::string(kRecordTable) +
                " (the census&#39;s own records): " + rowsText(summary.recordTable->rowsNow) +
                " (" + signedNumber(summary.recordTable->change) + ").</p>\n";
    html += "</body></html>\n";
    return html;
}

}  // namespace tablegrowth
