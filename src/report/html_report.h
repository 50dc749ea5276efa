#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "report/growth.h"

namespace tablegrowth {

/// One self-contained HTML page: no script, no external resource, so it opens offline and as
/// a mail attachment. A line chart of the total rows over the window, small charts of the
/// `top` tables of largest growth, and the table of the terminal report with each table's
/// comment. Charts are inline SVG. `schema` names the schema when there are no records.
std::string htmlReport(const GrowthSummary& summary, const std::string& schema, std::size_t top);

/// `text` with &, <, >, " and ' written as character references.
std::string htmlEscaped(std::string_view text);

}  // namespace tablegrowth
