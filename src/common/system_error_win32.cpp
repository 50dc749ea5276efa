/*
 * Gives Windows error numbers the system's message text, converted from UTF-16 to UTF-8.
 */
#include "common/system_error.h"

#include <windows.h>

#include "windows/system_text.h"

namespace tablegrowth {

std::string systemText(int code) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    // A code the system has no message for gives "error N".
    if (length == 0 || message == nullptr) return "error " + std::to_string(code);
    std::string text = utf8From(std::wstring_view(message, length));
    // The buffer is freed with LocalFree because FORMAT_MESSAGE_ALLOCATE_BUFFER allocated it.
    LocalFree(message);
    // The trailing line break and spaces are trimmed so the text fits inside one line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace tablegrowth
