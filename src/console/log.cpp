#include "console/log.h"

#include <cstdio>
#include <cstdlib>

#include "console/output.h"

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
    writeText(Stream::Err, formatLogEntry(localNow(), message));
}

void logFatal(std::string_view message) {
    logLine(message);
    std::_Exit(1);
}

}  // namespace tablegrowth
