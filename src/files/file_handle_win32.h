#pragma once

// An open Windows file handle, owned, and the loop that writes all of a text to one: for the
// Windows files of the tool only (descriptor.h is the POSIX twin).

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace tablegrowth {

/// Owns `handle` (INVALID_HANDLE_VALUE: none) and closes it when it goes out of scope, unless
/// closed before.
struct FileHandle {
    explicit FileHandle(HANDLE opened) : handle(opened) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : handle(other.handle) {
        other.handle = INVALID_HANDLE_VALUE;
    }
    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }
    /// Closes it now: 0, or the error of a close that failed.
    DWORD close() {
        if (!isOpen()) return 0;
        const BOOL closed = CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        return closed ? 0 : GetLastError();
    }
    HANDLE handle;
};

/// Writes all of `text` to `file`, in pieces of at most 1 GiB; 0 when all went out, else the
/// error of the write that failed (ERROR_WRITE_FAULT for one that wrote nothing).
inline DWORD writeAll(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 1u << 30));
        if (!WriteFile(file, text.data(), chunk, &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        text.remove_prefix(written);
    }
    return 0;
}

}  // namespace tablegrowth
