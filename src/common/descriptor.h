#pragma once

// An open POSIX file descriptor, owned: for the POSIX files of the tool only.

#include <unistd.h>

#include <cerrno>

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

}  // namespace tablegrowth
