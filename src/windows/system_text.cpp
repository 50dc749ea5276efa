/*
 * Converts between UTF-8 and UTF-16 with the Windows conversion calls, each in two passes. The
 * first call passes no buffer and returns the length the result needs; the second writes into a
 * string sized to that length.
 */
#include "windows/system_text.h"

#include <windows.h>

namespace tablegrowth {

std::wstring utf16From(std::string_view text) {
    // Empty input returns at once, so the calls are never given a length of 0.
    if (text.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string utf8From(std::wstring_view text) {
    // Mirrors utf16From: sizing call first, then the conversion into exactly that many bytes.
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
    return narrow;
}

}  // namespace tablegrowth
