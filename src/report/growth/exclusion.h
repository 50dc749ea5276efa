#pragma once

// Tables an operator leaves out of what the report weighs: a session table that swings by a
// quarter every day is no incident.

#include <string>
#include <string_view>
#include <vector>

#include "report/growth/growth.h"

namespace tablegrowth {

/// Whether `name` matches the shell pattern `pattern`: "*" any run of characters, "?" any one
/// byte, "[abc]" and "[a-z]" one of a set ("[!...]" none of it), "\\" the next character as it
/// is; the rest byte for byte.
bool matchesPattern(std::string_view pattern, std::string_view name);

/// `summary` without the tables whose names match one of `patterns`: out of the ranking, the
/// check and the per-table series (datastat too, where a pattern names it). The totals, the
/// day totals and the incomplete census days stay as the records make them. Returns how
/// many tables were left out.
std::size_t leaveOut(GrowthSummary& summary, const std::vector<std::string>& patterns);

}  // namespace tablegrowth
