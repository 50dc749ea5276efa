#include "console/local_clock.h"

#include <windows.h>

namespace tablegrowth {

// GetLocalTime follows the system's time-zone setting and reads no environment variable.
LocalDateTime localNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace tablegrowth
