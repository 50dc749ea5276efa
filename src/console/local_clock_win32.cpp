#include "console/local_clock.h"

#include <windows.h>

namespace tablegrowth {

// GetLocalTime follows the system's time-zone setting and reads no environment variable.
LocalDateTime localNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// As GetLocalTime would have shown that moment: the system's zone, its rule of that year.
LocalDateTime localTimeOf(std::int64_t unixSeconds) {
    // FILETIME counts 100 ns since 1601-01-01, 11,644,473,600 s before the Unix epoch.
    const auto ticks = static_cast<unsigned long long>(unixSeconds + 11644473600LL) * 10000000ULL;
    const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME universal{}, local{};
    if (!FileTimeToSystemTime(&utc, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        local = universal;
    return LocalDateTime{local.wYear, local.wMonth,  local.wDay,
                         local.wHour, local.wMinute, local.wSecond};
}

}  // namespace tablegrowth
