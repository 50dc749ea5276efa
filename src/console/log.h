#pragma once

#include <string>
#include <string_view>

#include "console/local_clock.h"

namespace tablegrowth {

/// The log entry for `message` at moment `at`: "YYYY/MM/DD HH:MM:SS ", the message, and a line
/// end unless the message already ends with one. A message of several lines carries the date
/// and time once, in front of its first line.
std::string formatLogEntry(const LocalDateTime& at, std::string_view message);

/// Writes the entry for `message`, stamped with the current local time, to standard error in
/// one write; on a terminal with what would act shown as visible text (visibleLines), else
/// with its control characters escaped (oneLineLines). The line feeds of `message` are its
/// own lines: a caller quotes outside text through oneLineText.
void logLine(std::string_view message);

/// Writes the entry for `message` like logLine, then ends the process at once with exit status
/// `status`: no destructor, exit handler or closing step runs, and open connections end with
/// the process.
[[noreturn]] void logFatal(std::string_view message, int status = 1);

}  // namespace tablegrowth
