/*
 * Makes the census wait while a server global status variable stays above a limit, checking every
 * half second, for a bounded total over the whole run. waitWhileBusy reads the value through
 * current, and waited_ adds up the time slept across calls. When that total reaches the most
 * allowed, or the variable is missing or not a number, yielding_ is cleared so later calls return
 * at once.
 */
#include "census/load_watch.h"

#include <charconv>
#include <thread>

#include "console/log.h"

namespace tablegrowth {

namespace {

constexpr auto kStep = std::chrono::milliseconds(500);

std::string secondsText(std::chrono::steady_clock::duration time) {
    // Truncates to tenths of a second: 1,234 ms gives 12 tenths, shown as "1.2 s".
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(time).count() / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

}  // namespace

LoadWatch::LoadWatch(Database& database, std::optional<Yielding> yielding)
    : database_(database), yielding_(std::move(yielding)) {}

std::expected<std::optional<std::int64_t>, Error> LoadWatch::current() {
    // The name holds letters, digits and "_" alone (census_settings); "_" matches any one
    // character in LIKE, so it is escaped.
    std::string pattern;
    for (const char c : yielding_->status) {
        if (c == '_') pattern += "\\_";
        else pattern += c;
    }
    auto rows = database_.query("SHOW GLOBAL STATUS LIKE '" + pattern + "'");
    if (!rows) return std::unexpected(rows.error());
    auto found = rows->next();
    if (!found) return std::unexpected(found.error());
    // A missing row means the server has no such variable. A value that is not a whole number is
    // reported the same way, so the caller stops waiting.
    if (!*found) return std::optional<std::int64_t>();
    auto text = rows->text(1);
    if (!text) return std::unexpected(text.error());
    rows->close();
    std::int64_t value = 0;
    const auto [end, failed] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (failed != std::errc() || end != text->data() + text->size())
        return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(value);
}

std::expected<void, Error> LoadWatch::waitWhileBusy(const std::string& next) {
    if (!yielding_) return {};
    const auto most = std::chrono::seconds(yielding_->mostSeconds);
    const auto started = std::chrono::steady_clock::now();
    std::int64_t highest = 0;
    bool slept = false;
    for (;;) {
        auto value = current();
        if (!value) return std::unexpected(value.error());
        if (!*value) {
            logLine("the server has no status " + yielding_->status +
                    " that is a number (census.yield_status): the census does not wait");
            yielding_.reset();
            return {};
        }
        const auto waited = std::chrono::steady_clock::now() - started;
        // The wait ends when the value is at or below the limit, or when this wait brings the
        // run's total to the most allowed. waited_ grows only by waits that actually slept.
        if (**value <= yielding_->above || waited_ + waited >= most) {
            if (slept) waited_ += waited;
            const std::string limit = yielding_->status + " to fall to " +
                                      std::to_string(yielding_->above) + " or below";
            if (slept)
                logLine("waited " + secondsText(waited) + " for " + limit + " before " + next +
                        " (it was up to " + std::to_string(highest) + ")");
            if (waited_ >= most) {
                logLine("the census has waited " + secondsText(waited_) + " in all for " + limit +
                        ", the most census.yield_most_seconds allows: it goes on without waiting");
                yielding_.reset();
            }
            return {};
        }
        highest = std::max(highest, **value);
        slept = true;
        // Sleeps half a second, or less when less of the allowed total remains, so the last check
        // lands on the limit: with 120 s allowed and 119.8 s used, it sleeps 0.2 s.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kStep, most - waited_ - waited));
    }
}

}  // namespace tablegrowth
