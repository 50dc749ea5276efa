/*
 * Measures how close a table's row count or auto-increment key is to its limit, and projects the
 * day its measured growth per day gets there.
 */
#include "report/growth/capacity.h"

#include <chrono>
#include <cmath>

namespace tablegrowth {

std::uint64_t keysUsed(const AutoIncrementKey& key) {
    return key.next > 0 ? key.next - 1 : 0;
}

double keyShareUsed(const AutoIncrementKey& key) {
    // A key with a zero maximum counts as fully used.
    if (key.maximum == 0) return 1.0;
    const std::uint64_t used = keysUsed(key);
    return static_cast<double>(static_cast<long double>(used) /
                               static_cast<long double>(key.maximum));
}

std::optional<Day> dayReaching(long double now, long double limit, double perDay, Day from) {
    if (!(perDay > 0) || now >= limit) return std::nullopt;
    // Rounds up to whole days: now 90, limit 100, perDay 3 gives 3.33, so 4 days; the !(perDay >
    // 0) test above also turns away NaN.
    const long double days = std::ceil((limit - now) / static_cast<long double>(perDay));
    if (days > 36525) return std::nullopt;
    return from + std::chrono::days(static_cast<int>(days));
}

bool neverShrank(const TableHistory& table) {
    std::optional<std::int64_t> previous;
    // Starts from the record before the window, so a fall into the window's first record also
    // counts.
    if (table.before) previous = table.before->count;
    for (const DayCount& record : table.days) {
        if (previous && record.count < *previous) return false;
        previous = record.count;
    }
    return true;
}

}  // namespace tablegrowth
