#pragma once

// An open POSIX file descriptor, owned, and the loop that writes all of a text to one: for the
// POSIX files of the tool only (file_handle_win32.h is the Windows twin).

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace tablegrowth {

/// Owns `fd` (negative: none) and closes it when it goes out of scope, unless closed before.
struct Descriptor {
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd >= 0) ::close(fd);
            fd = other.fd;
            other.fd = -1;
        }
        return *this;
    }

    /// Closes it now: 0, or the error number of a close that failed (a write may show only
    /// there, on a full disk).
    int close() {
        const int closed = ::close(fd);
        fd = -1;
        return closed == 0 ? 0 : errno;
    }

    int fd;
};

/// Writes all of `text` to `fd`, going on after a signal or a short write; 0 when all went
/// out, else the error number of the write that failed.
inline int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

}  // namespace tablegrowth
