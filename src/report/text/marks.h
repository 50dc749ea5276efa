#pragma once

// What the report says of a table, and of a census day, beyond their numbers.

#include <string>

#include "datastat/day_key.h"
#include "report/growth/growth.h"

namespace tablegrowth {

/// The mark of a table in a window that ends on `lastDay`: "new", "dropped after 12-02", "not
/// recorded since 12-03" (the year shown where it is not lastDay's), "shrinking" or empty.
std::string markOf(const TableGrowth& table, Day lastDay);

/// What the report says where tables went unrecorded and its login cannot see the catalog of
/// `schema`: "tables not recorded since may be dropped or missed: the report's login cannot see
/// which tables exist; GRANT REFERENCES ON `shop`.* to it tells them apart", the schema as
/// visibleText shows it. `lineEnd` goes where the text may break ("\n" in the log).
std::string unseenCatalogNote(const std::string& schema, const std::string& lineEnd = " ");

/// What an incomplete census day lacked: "1 of 7 tables not recorded: old_log", the names as
/// namedFew gives them.
std::string incompleteText(const IncompleteDay& day);

}  // namespace tablegrowth
