#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "report/growth.h"

namespace tablegrowth {

/// One self-contained HTML page: no script, no external resource, so it opens offline and as
/// a mail attachment. A line chart of the total rows over the window, small charts of the
/// `top` tables of largest growth, and the table of the terminal report with each table's
/// comment, the tables left out, `datastat` apart and the incomplete census days. Charts are
/// inline SVG. Names and comments are isolated (<bdi>) and shown as visibleText makes them.
std::string htmlReport(const GrowthSummary& summary, std::size_t top);

/// `text` with &, <, >, " and ' written as character references.
std::string htmlEscaped(std::string_view text);

}  // namespace tablegrowth
