#include "console/output.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "console/output_failures.h"
#include "files/file_handle_win32.h"
#include "windows/system_text.h"

namespace tablegrowth {

namespace {

// The standard handle of `stream`, or nullptr when the process was started without one
// (GetStdHandle gives NULL or INVALID_HANDLE_VALUE: a launcher or service that passes none).
HANDLE standardHandle(Stream stream) {
    HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Keeps the failure of a write to `stream`, unless it shows that the stream's handle names no
// open object of the process (ERROR_INVALID_HANDLE), as when the parent had that stream
// closed: such a stream has nowhere to write, like a missing one, and no write to it is lost.
void noteFailedWrite(Stream stream, DWORD error) {
    if (error == ERROR_INVALID_HANDLE) return;
    noteWriteFailure(stream, static_cast<int>(error));
}

// The console mode found before this program asked for terminal codes, put back at exit: the
// console is the parent shell's too.
HANDLE changedConsole = nullptr;
DWORD consoleModeBefore = 0;

void restoreConsoleMode() {
    if (changedConsole) SetConsoleMode(changedConsole, consoleModeBefore);
}

}  // namespace

std::size_t terminalWidth(Stream stream) {
    HANDLE handle = standardHandle(stream);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!handle || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

bool isTerminal(Stream stream) {
    HANDLE handle = standardHandle(stream);
    DWORD mode = 0;
    if (!handle || !GetConsoleMode(handle, &mode)) return false;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    // A console shows terminal colours only where it is asked to process them; one that
    // cannot (before Windows 10) refuses, and gets plain text.
    if (!SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    if (!changedConsole) {
        changedConsole = handle;
        consoleModeBefore = mode;
        std::atexit(restoreConsoleMode);
    }
    return true;
}

bool isInteractive(Stream stream) {
    HANDLE handle = standardHandle(stream);
    DWORD mode = 0;
    return handle && GetConsoleMode(handle, &mode);
}

void writeText(Stream stream, std::string_view text) {
    HANDLE handle = standardHandle(stream);
    // Started without this standard handle: the text has nowhere to go, as on a closed stream
    // elsewhere.
    if (!handle) return;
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
                noteFailedWrite(stream, GetLastError());
                return;
            }
            left.remove_prefix(written);
        }
        return;
    }
    // A pipe or a file: the UTF-8 bytes unchanged, line ends included as they are.
    if (const DWORD error = writeAll(handle, text); error != 0) noteFailedWrite(stream, error);
}

}  // namespace tablegrowth
