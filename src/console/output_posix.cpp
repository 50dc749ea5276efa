#include "console/output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "console/output_failures.h"
#include "files/descriptor.h"

namespace tablegrowth {

std::size_t terminalWidth(Stream stream) {
    winsize size{};
    const int fd = stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO;
    if (::isatty(fd) != 1 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

bool isTerminal(Stream stream) {
    return ::isatty(stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

bool isInteractive(Stream stream) {
    return isTerminal(stream);
}

void writeText(Stream stream, std::string_view text) {
    const int fd = stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO;
    // One write normally takes the whole line; the loop only finishes what a signal or a
    // full pipe cut short.
    if (const int error = writeAll(fd, text); error != 0) noteWriteFailure(stream, error);
}

}  // namespace tablegrowth
