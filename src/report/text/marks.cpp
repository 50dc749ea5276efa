#include "report/text/marks.h"

#include "report/text/dates.h"
#include "report/text/numbers.h"

namespace tablegrowth {

std::string markOf(const TableGrowth& table, Day lastDay) {
    // The window's year is in the title: a day of that year is shown without it.
    const auto shortDate = [&](Day day) { return shortDateText(day, lastDay); };
    if (table.droppedAfter) return "dropped after " + shortDate(*table.droppedAfter);
    if (table.marks.has(Mark::New)) return "new";
    if (table.notRecordedSince) return "not recorded since " + shortDate(*table.notRecordedSince);
    if (table.marks.has(Mark::Shrinking)) return "shrinking";
    return "";
}

std::string incompleteText(const IncompleteDay& day) {
    return std::to_string(day.missing.size()) + " of " + tablesText(day.expected) +
           " not recorded: " + namedFew(day.missing);
}

}  // namespace tablegrowth
