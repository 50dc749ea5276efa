#pragma once

// The one adapter from the operating system's error numbers to the tool's errors, one file per
// platform: errno values on POSIX; GetLastError and WSAGetLastError values on Windows.

#include <string>
#include <string_view>

#include "common/error.h"

namespace tablegrowth {

/// The system's own text for the error number `code`: "No such file or directory" (strerror
/// on POSIX; FormatMessage in the user's language on Windows, "error N" where it has none).
std::string systemText(int code);

/// The failure of `what` ("open app.yml", "connect to db:3306") for the error number `code`:
/// "open app.yml: No such file or directory".
[[nodiscard]] Error systemError(std::string_view what, int code);

}  // namespace tablegrowth
