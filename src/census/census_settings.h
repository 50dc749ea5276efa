#pragma once

// How gently the census treats a busy server: the `census` section of app.yml, checked.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "common/error.h"
#include "configuration/config.h"

namespace tablegrowth {

/// The census's waits, by default: five minutes for a table's lock, a run's yielding at most
/// ten minutes, ranges of 100,000 rows.
inline constexpr unsigned kDefaultLockWaitSeconds = 300;
inline constexpr std::int64_t kDefaultRangeRows = 100000;
inline constexpr unsigned kDefaultYieldMostSeconds = 600;

/// Waiting while the server is busy: before each statement of the census, while the global
/// status variable `status` is above `above`, for `mostSeconds` at most over the whole run.
struct Yielding {
    std::string status = "Threads_running";
    std::int64_t above = 0;
    unsigned mostSeconds = kDefaultYieldMostSeconds;
};

/// The census's settings, checked.
struct CensusSettings {
    /// The session's lock_wait_timeout; none: the server's own ("server").
    std::optional<unsigned> lockWaitSeconds = kDefaultLockWaitSeconds;
    /// Tables the catalog estimates at this many rows or more are counted in ranges of their
    /// key (countInRanges); none: every table whole, as the census always has.
    std::optional<std::int64_t> countInRangesFrom{};
    std::int64_t rangeRows = kDefaultRangeRows;
    std::optional<Yielding> yielding{};  ///< none: the census never waits for the server
};

/// The settings `census` holds, each checked: lock_wait_timeout a whole number of seconds from
/// 1 to 31,536,000 or "server"; count_in_ranges_from and range_rows whole numbers of rows (the
/// latter from 1,000 to 100,000,000); yield_status a status variable's name (letters, digits
/// and "_"), yield_above a whole number, yield_most_seconds from 1 to 86,400. yield_status and
/// yield_most_seconds mean nothing without yield_above. Fails naming the first setting that is
/// not so: "census.range_rows must be a whole number of rows from 1000 to 100000000, not
/// \"ten\"".
[[nodiscard]] std::expected<CensusSettings, Error> censusSettingsFrom(const Census& census);

}  // namespace tablegrowth
