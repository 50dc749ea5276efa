#include "configuration/whole_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace tablegrowth {

namespace {

// The text starts with "open" whichever step failed: to its reader the file could not be opened.
Error failure(const std::string& path, int error) {
    return {"open " + path + ": " + std::strerror(error)};
}

}  // namespace

std::expected<std::string, Error> readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(failure(path, errno));
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return std::unexpected(failure(path, error));
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return content;
}

}  // namespace tablegrowth
