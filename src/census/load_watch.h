#pragma once

// The census yielding to a loaded server: before each of its statements it waits while a
// global status variable (Threads_running unless set) is above a limit, for a bounded time
// over the whole run.

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "census/census_settings.h"
#include "common/error.h"
#include "mysql/database.h"

namespace tablegrowth {

class LoadWatch {
public:
    /// Watches the server of `database` as `yielding` says; without it never waits.
    LoadWatch(Database& database, std::optional<Yielding> yielding);

    /// Reads the status ("SHOW GLOBAL STATUS LIKE 'Threads\_running'") and, while it is above
    /// the limit, waits half a second and reads it again, until it is not or the run has
    /// waited Yielding::mostSeconds in all; from then on it no longer waits. Logs each wait
    /// that happened, naming `next` (what the census does next) and how long, and the end of
    /// the waiting once the most is reached. A status the server does not have is logged once
    /// and the census no longer waits. Fails as the handle does.
    [[nodiscard]] std::expected<void, Error> waitWhileBusy(const std::string& next);

private:
    // The status's value now; none where the server has no such status (or no number).
    std::expected<std::optional<std::int64_t>, Error> current();

    Database& database_;
    std::optional<Yielding> yielding_;
    std::chrono::steady_clock::duration waited_{};
};

}  // namespace tablegrowth
