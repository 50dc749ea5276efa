#include "console/output.h"

#include <windows.h>
#include <string>

#include "console/output_failures.h"
#include "windows/system_text.h"

namespace tablegrowth {

bool isTerminal(Stream stream) {
    HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    // A console shows terminal colours only where it was asked to process them.
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) &&
           (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void writeText(Stream stream, std::string_view text) {
    HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    // Started without this standard handle (detached, or by a scheduler that gives none): the
    // text has nowhere to go, as on a closed stream elsewhere.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // An interactive console: UTF-16 through the console interface, whatever the code page.
        const std::wstring wide = utf16From(text);
        std::wstring_view left = wide;
        while (!left.empty()) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, left.data(), static_cast<DWORD>(left.size()), &written,
                               nullptr) ||
                written == 0) {
                noteWriteFailure(stream, systemMessage(GetLastError()));
                return;
            }
            left.remove_prefix(written);
        }
        return;
    }
    // A pipe or a file: the UTF-8 bytes unchanged, line ends included as they are.
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0) {
            noteWriteFailure(stream, systemMessage(GetLastError()));
            return;
        }
        text.remove_prefix(written);
    }
}

}  // namespace tablegrowth
