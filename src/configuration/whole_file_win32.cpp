#include "configuration/whole_file.h"

#include <windows.h>

#include "common/system_error.h"
#include "windows/system_text.h"

namespace tablegrowth {

namespace {

// The text starts with "open" whichever step failed: to its reader the file could not be opened.
Error failure(const std::string& path, DWORD error) {
    return systemError("open " + path, static_cast<int>(error));
}

// An open file handle, closed when it goes out of scope.
struct FileHandle {
    explicit FileHandle(HANDLE opened) : handle(opened) {}
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE handle;
};

}  // namespace

std::expected<std::string, Error> readWholeFile(const std::string& path) {
    // Shared as the C library's own readers share it, so an editor, a sync client or a
    // deployment that holds the file open for writing does not keep the tool from reading it.
    const FileHandle file(CreateFileW(utf16From(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE) return std::unexpected(failure(path, GetLastError()));
    std::string content;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.handle, buffer, sizeof buffer, &got, nullptr))
            return std::unexpected(failure(path, GetLastError()));
        if (got == 0) break;
        content.append(buffer, got);
    }
    return content;
}

}  // namespace tablegrowth
