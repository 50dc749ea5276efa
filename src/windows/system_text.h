#pragma once

// Text conversions the Windows edition needs at the system's interfaces. Windows only.

#include <string>
#include <string_view>

namespace tablegrowth {

/// `text` (UTF-8) as UTF-16, for the system's wide-character calls.
std::wstring utf16From(std::string_view text);

/// `text` (UTF-16) as UTF-8.
std::string utf8From(std::wstring_view text);

}  // namespace tablegrowth
