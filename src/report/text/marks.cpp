/*
 * Words the report puts beside a table or a census day besides their numbers: the table's single
 * mark, the note shown where the login cannot see the catalog, and what an incomplete day lacked.
 */
#include "report/text/marks.h"

#include "console/visible_text.h"
#include "mysql/identifier.h"
#include "report/text/dates.h"
#include "report/text/numbers.h"

namespace tablegrowth {

std::string markOf(const TableGrowth& table, Day lastDay) {
    // The window's year is in the title: a day of that year is shown without it.
    const auto shortDate = [&](Day day) { return shortDateText(day, lastDay); };
    // The checks run in a fixed order and a table gets only the first that applies: dropped, new,
    // gone, not recorded, then shrinking.
    if (table.droppedAfter) return "dropped after " + shortDate(*table.droppedAfter);
    if (table.marks.has(Mark::New)) return "new";
    if (table.marks.has(Mark::Gone))
        return "not recorded since " + shortDate(*table.notRecordedSince) + " (dropped or renamed?)";
    if (table.notRecordedSince) return "not recorded since " + shortDate(*table.notRecordedSince);
    if (table.marks.has(Mark::Shrinking)) return "shrinking";
    return "";
}

std::string unseenCatalogNote(const std::string& schema, const std::string& lineEnd) {
    // lineEnd lets the same text break in the log and run on as one line elsewhere. The schema is
    // made visible before it is quoted.
    return "tables not recorded since may be dropped or missed:" + lineEnd +
           "the report's login cannot see which tables exist; GRANT REFERENCES ON" + lineEnd +
           quotedIdentifier(visibleText(schema)) + ".* to it tells them apart";
}

std::string incompleteText(const IncompleteDay& day) {
    return std::to_string(day.missing.size()) + " of " + tablesText(day.expected) +
           " not recorded: " + namedFew(day.missing);
}

}  // namespace tablegrowth
