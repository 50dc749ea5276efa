#pragma once

// Names as the report shows them: a table name (or schema, or comment) is anyone's text, and
// must not drive a terminal or a page.

#include <string>
#include <string_view>

namespace tablegrowth {

/// `text` with every character that would act rather than show written as a visible escape:
/// control characters ("\x1b", "\n", "\r", "\t", "\x7f"), C1 controls and the invisible
/// format characters (bidi overrides and isolates, zero-width ones; "\u202e", "\u200b"),
/// line and paragraph separators, and bytes that are not UTF-8 ("\xff"). A backslash is
/// written "\\", so an escape can always be told from the same letters in a name. Everything
/// else (Chinese, accents, emoji) is left as it is.
std::string visibleText(std::string_view text);

}  // namespace tablegrowth
