/*
 * Turns a growth summary and the census freshness into a monitoring check's status line.
 * checkReport gathers findings in turn: a late census, the largest growth and largest loss at the
 * last census measured against the limits, and tables the last census did not record. The worst
 * finding sets the status. The line lists the findings worst first, then the schema's totals, then
 * performance data after a "|", with an optional second line about the catalog grant. All free
 * text passes through lineText so it cannot break the line or start the data early.
 */
#include "report/forms/check_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "console/visible_text.h"
#include "report/text/dates.h"
#include "report/text/lateness.h"
#include "report/text/marks.h"
#include "report/text/numbers.h"

namespace tablegrowth {

namespace {

const char* statusName(CheckStatus status) {
    switch (status) {
        case CheckStatus::Ok: return "OK";
        case CheckStatus::Warning: return "WARNING";
        case CheckStatus::Critical: return "CRITICAL";
        case CheckStatus::Unknown: break;
    }
    // Reached for Unknown and for any value outside the four named ones.
    return "UNKNOWN";
}

// Text for the status line: visible, on one line, and without "|", which starts the
// performance data.
std::string lineText(std::string_view text) {
    std::string joined(text);
    // Line feeds become spaces before visibleText sees the text, so a multi-line message stays on
    // one line.
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    std::string shown;
    for (char c : visibleText(joined)) {
        // Written as the four characters \x7c, so the shown text holds no '|' at all.
        if (c == '|') shown += "\\x7c";
        else shown += c;
    }
    return shown;
}

std::string percent(double value) {
    char text[32];
    // No sign and no grouping, unlike signedDecimal, so performance data values stay plain
    // numbers.
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string limitText(const std::optional<double>& limit) {
    return limit ? percent(*limit) : "";
}

// A table's change at its last census, in percent of its rows the census before; none for a
// table recorded once, too small to check, dropped or not recorded at the last census.
std::optional<double> lastChangePercent(const TableGrowth& table) {
    if (!table.lastChange || table.droppedAfter || table.notRecordedSince) return std::nullopt;
    // The rows at the census before are the rows now less the last change, and long double keeps
    // the subtraction from overflowing: 1,100 rows now after a change of +100 gives 1,000 before
    // and 10.0%.
    const long double before =
        static_cast<long double>(table.rowsNow) - static_cast<long double>(*table.lastChange);
    // A table with fewer rows than kCheckedRowsAtLeast at the census before, such as 999, is left
    // out of growth and loss.
    if (before < kCheckedRowsAtLeast) return std::nullopt;
    return static_cast<double>(100.0L * static_cast<long double>(*table.lastChange) / before);
}

struct Finding {
    CheckStatus status;
    std::string text;
};

// The finding for the table of largest growth (sign 1) or loss (sign -1), where it passes a
// limit.
std::optional<Finding> pastLimit(const TableGrowth* table, double value, const char* verb,
                                 const std::optional<double>& warning,
                                 const std::optional<double>& critical) {
    if (!table) return std::nullopt;
    const auto text = [&](const std::optional<double>& limit) {
        return lineText(table->name) + " " + verb + " " + percent(value) +
               "% at its last census (limit " + percent(*limit) + "%)";
    };
    // Critical is tested first, so a value past both limits reports the critical one; a value
    // equal to a limit counts as past it.
    if (critical && value >= *critical) return Finding{CheckStatus::Critical, text(critical)};
    if (warning && value >= *warning) return Finding{CheckStatus::Warning, text(warning)};
    return std::nullopt;
}

}  // namespace

CheckResult uncheckable(std::string_view why) {
    return {CheckStatus::Unknown, "TABLEGROWTH UNKNOWN - " + lineText(why) + "\n"};
}

CheckResult checkReport(const GrowthSummary& summary, const Freshness& freshness,
                        const CheckLimits& limits) {
    const std::string schema = lineText(summary.schema);
    // With no record at all nothing can be judged, so the check is UNKNOWN rather than OK.
    if (freshness.newestRecordAt <= 0)
        return uncheckable("no growth records of " + std::string(summary.schema) +
                           ": tablegrowth has not run on it");

    std::vector<Finding> findings;
    if (const auto late = lateCensusNote(freshness))
        findings.push_back({CheckStatus::Critical, *late});

    const std::vector<std::string> missing = notRecordedNames(summary);
    const TableGrowth* grown = nullptr;
    const TableGrowth* shrunk = nullptr;
    double growth = 0;
    double loss = 0;
    for (const TableGrowth& table : summary.tables) {
        const std::optional<double> change = lastChangePercent(table);
        // growth and loss start at zero, so only a positive change can become the largest growth
        // and only a negative one the largest loss; the strict comparison keeps the first table
        // found on a tie.
        if (change && *change > growth) {
            growth = *change;
            grown = &table;
        }
        if (change && -*change > loss) {
            loss = -*change;
            shrunk = &table;
        }
    }
    if (const auto found =
            pastLimit(grown, growth, "grew by", limits.growthWarning, limits.growthCritical))
        findings.push_back(*found);
    if (const auto found = pastLimit(shrunk, loss, "lost", limits.lossWarning, limits.lossCritical))
        findings.push_back(*found);
    if (!missing.empty())
        findings.push_back({CheckStatus::Warning, "the last census did not record " +
                                                      tablesText(missing.size()) + ": " +
                                                      lineText(namedFew(missing))});

    CheckResult result;
    result.status = CheckStatus::Ok;
    // Findings hold only Critical and Warning, so the status is the highest of these, or Ok when
    // there are none.
    for (const Finding& finding : findings)
        if (static_cast<int>(finding.status) > static_cast<int>(result.status))
            result.status = finding.status;
    const std::string lastText = minuteText(freshness.newestLocal);
    // The worst first; among equals in the order found.
    std::string what;
    for (const CheckStatus status : {CheckStatus::Critical, CheckStatus::Warning})
        for (const Finding& finding : findings)
            if (finding.status == status) what += finding.text + "; ";
    // The schema's totals always end the text, after any findings.
    what += schema + ": " + tablesText(summary.tableCount) + ", " + rowsText(summary.totalRows) +
            " (" + signedNumber(summary.totalChange) + "), last census " + lastText;
    // Performance data follows as label=value;warn;crit;min. The age turns critical past
    // maxAgeHours in seconds, not_recorded warns from 1, and each percentage carries whichever
    // limits were given, left empty where one was not.
    result.output = std::string("TABLEGROWTH ") + statusName(result.status) + " - " + what +
                    " | 'age'=" + std::to_string(freshness.age) + "s;;" +
                    std::to_string(freshness.maxAgeHours * 3600) + ";0 'tables'=" +
                    std::to_string(summary.tableCount) + ";;;0 'rows'=" +
                    std::to_string(summary.totalRows) + ";;;0 'not_recorded'=" +
                    std::to_string(missing.size()) + ";1;;0 'dropped'=" +
                    std::to_string(droppedCount(summary)) + ";;;0 'largest_growth'=" + percent(growth) + "%;" +
                    limitText(limits.growthWarning) + ";" + limitText(limits.growthCritical) +
                    ";0 'largest_loss'=" + percent(loss) + "%;" + limitText(limits.lossWarning) +
                    ";" + limitText(limits.lossCritical) + ";0\n";
    // The long text, which Icinga and Nagios show below the status line: the grant that tells
    // a dropped table from a missed one, where the login cannot see the catalog.
    if (catalogWouldTell(summary))
        result.output += lineText(unseenCatalogNote(summary.schema)) + "\n";
    return result;
}

}  // namespace tablegrowth
