#include "configuration/whole_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "common/descriptor.h"
#include "common/system_error.h"

namespace tablegrowth {

namespace {

// The text starts with "open" whichever step failed: to its reader the file could not be opened.
Error failure(const std::string& path, int error) {
    return systemError("open " + path, error);
}

}  // namespace

std::expected<std::string, Error> readWholeFile(const std::string& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return std::unexpected(failure(path, errno));
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(failure(path, errno));
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    return content;
}

}  // namespace tablegrowth
