#include "console/output.h"

#include <windows.h>
#include <string>

#include "windows/system_text.h"

namespace tablegrowth {

void writeText(Stream stream, std::string_view text) {
    HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // An interactive console: UTF-16 through the console interface, whatever the code page.
        const std::wstring wide = utf16From(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // A pipe or a file: the UTF-8 bytes unchanged, line ends included as they are.
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            return;
        text.remove_prefix(written);
    }
}

}  // namespace tablegrowth
