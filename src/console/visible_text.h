#pragma once

// Names as the tool shows them on a terminal and a page: a table name (or schema, or comment)
// is anyone's text, and must not drive a terminal or a page. Both programs use it.

#include <string>
#include <string_view>

#include "common/one_line_text.h"

namespace tablegrowth {

/// `text` with every character that would act rather than show written as a visible escape:
/// control characters ("\x1b", "\n", "\r", "\t", "\x7f"), C1 controls and the invisible
/// format characters (bidi overrides and isolates, zero-width ones; "\u202e", "\u200b"),
/// line and paragraph separators, and bytes that are not UTF-8 ("\xff"). A backslash is
/// written "\\", so an escape can always be told from the same letters in a name. Everything
/// else (Chinese, accents, emoji) is left as it is. The characters are those of Unicode 15.0's
/// categories Cc, Cf, Zl and Zp.
std::string visibleText(std::string_view text);

/// `text` as oneLineText writes it, line by line: each line feed stays a line end.
std::string oneLineLines(std::string_view text);

/// How a name is written: as it is stored (to a file or a pipe, byte for byte, what scripts
/// rely on), in one line (the census's lines: as stored, its controls escaped by
/// oneLineText) or as visible text (to a terminal, where it must not act).
enum class NameForm { Stored, OneLine, Visible };

/// `name` in `form`: unchanged, as oneLineText or as visibleText writes it.
std::string shownName(std::string_view name, NameForm form);

/// `text` as visibleText writes it, line by line: each line feed stays a line end (a log
/// entry of several lines keeps its lines).
std::string visibleLines(std::string_view text);

/// `text` with each byte that is not part of a UTF-8 character written as "\xNN"; everything
/// else, backslashes included, as it is. For formats that must be UTF-8 throughout.
std::string validUtf8(std::string_view text);

}  // namespace tablegrowth
