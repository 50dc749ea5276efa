/*
 * Checks the raw texts of the census section of app.yml and turns them into CensusSettings,
 * failing with a message that names the first setting out of range. Every number goes through
 * wholeNumber and every failure through notSo, while an empty text keeps its field's default.
 * Yielding is built only when yield_above is given, because the other two yielding settings depend
 * on it.
 */
#include "census/census_settings.h"

#include <charconv>

#include "console/visible_text.h"

namespace tablegrowth {

namespace {

// `text` as a whole number from `low` to `high`, decimal digits only.
std::optional<std::int64_t> wholeNumber(const std::string& text, std::int64_t low,
                                        std::int64_t high) {
    // Only decimal digits pass, so "-1", "+5" and " 7" are refused here. from_chars then refuses
    // numbers too large for int64_t by returning a failure.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failed != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Prefixes the key with "census.": notSo("range_rows", ..., "ten") gives "census.range_rows must
// be ..., not "ten"", with the offending text shown through visibleText.
Error notSo(const char* key, const std::string& what, const std::string& text) {
    return Error{std::string("census.") + key + " must be " + what + ", not \"" +
                 visibleText(text) + "\""};
}

// Accepts at most 64 ASCII letters, digits and underscores, checked by char ranges. A name with a
// quote or space, such as "Threads_running' OR 1", is refused here before LoadWatch puts it inside
// a quoted LIKE pattern.
bool isStatusName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

}  // namespace

std::expected<CensusSettings, Error> censusSettingsFrom(const Census& census) {
    CensusSettings settings;
    // The word server clears the default of 300 seconds, so the session keeps the server's own
    // lock_wait_timeout; an empty text keeps the default.
    if (census.LockWaitTimeout == "server") {
        settings.lockWaitSeconds = std::nullopt;
    } else if (!census.LockWaitTimeout.empty()) {
        const auto seconds = wholeNumber(census.LockWaitTimeout, 1, 31536000);
        if (!seconds)
            return std::unexpected(notSo("lock_wait_timeout",
                                         "a whole number of seconds from 1 to 31536000, or server",
                                         census.LockWaitTimeout));
        settings.lockWaitSeconds = static_cast<unsigned>(*seconds);
    }
    if (!census.CountInRangesFrom.empty()) {
        // Zero is allowed, which puts every table the catalog estimates into range counting.
        settings.countInRangesFrom = wholeNumber(census.CountInRangesFrom, 0, INT64_MAX);
        if (!settings.countInRangesFrom)
            return std::unexpected(notSo("count_in_ranges_from", "a whole number of rows",
                                         census.CountInRangesFrom));
    }
    if (!census.RangeRows.empty()) {
        const auto rows = wholeNumber(census.RangeRows, 1000, 100000000);
        if (!rows)
            return std::unexpected(notSo("range_rows",
                                         "a whole number of rows from 1000 to 100000000",
                                         census.RangeRows));
        settings.rangeRows = *rows;
    }
    // Without yield_above no yielding is set and the census never waits. Giving yield_status or
    // yield_most_seconds alone is an error rather than being dropped.
    if (census.YieldAbove.empty()) {
        if (!census.YieldStatus.empty() || !census.YieldMostSeconds.empty())
            return std::unexpected(Error{
                "census.yield_status and census.yield_most_seconds need census.yield_above, "
                "the value the census waits below"});
        return settings;
    }
    Yielding yielding;
    const auto above = wholeNumber(census.YieldAbove, 0, INT64_MAX);
    if (!above)
        return std::unexpected(notSo("yield_above", "a whole number", census.YieldAbove));
    yielding.above = *above;
    if (!census.YieldStatus.empty()) {
        if (!isStatusName(census.YieldStatus))
            return std::unexpected(notSo("yield_status",
                                         "the name of a global status variable (letters, "
                                         "digits and _)",
                                         census.YieldStatus));
        yielding.status = census.YieldStatus;
    }
    if (!census.YieldMostSeconds.empty()) {
        const auto most = wholeNumber(census.YieldMostSeconds, 1, 86400);
        if (!most)
            return std::unexpected(notSo("yield_most_seconds",
                                         "a whole number of seconds from 1 to 86400",
                                         census.YieldMostSeconds));
        yielding.mostSeconds = static_cast<unsigned>(*most);
    }
    settings.yielding = yielding;
    return settings;
}

}  // namespace tablegrowth
