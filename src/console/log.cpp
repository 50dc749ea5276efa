#include "console/log.h"

#include <cstdio>
#include <cstdlib>

#include "console/output.h"
#include "console/visible_text.h"

namespace tablegrowth {

std::string formatLogEntry(const LocalDateTime& at, std::string_view message) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", at.year, at.month, at.day,
                  at.hour, at.minute, at.second);
    std::string entry = stamp;
    entry += message;
    if (message.empty() || message.back() != '\n') entry += '\n';
    return entry;
}

void logLine(std::string_view message) {
    // A message may quote names (a server's error names its table): on a terminal they show
    // as text, elsewhere with their controls escaped, and each line stays a line. What a
    // message quotes from outside has its line feeds escaped where it is quoted.
    const std::string entry = formatLogEntry(localNow(), message);
    writeText(Stream::Err,
              isInteractive(Stream::Err) ? visibleLines(entry) : oneLineLines(entry));
}

void logFatal(std::string_view message, int status) {
    logLine(message);
    std::_Exit(status);
}

}  // namespace tablegrowth
