#include "configuration/whole_file.h"

#include <windows.h>

#include "windows/system_text.h"

namespace tablegrowth {

namespace {

std::string failure(const char* step, const std::string& path, DWORD error) {
    return std::string(step) + " " + path + ": " + systemMessage(error);
}

}  // namespace

std::expected<std::string, std::string> readWholeFile(const std::string& path) {
    HANDLE file = CreateFileW(utf16From(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::unexpected(failure("open", path, GetLastError()));
    std::string content;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            return std::unexpected(failure("read", path, error));
        }
        if (got == 0) break;
        content.append(buffer, got);
    }
    CloseHandle(file);
    return content;
}

}  // namespace tablegrowth
