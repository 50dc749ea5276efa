#pragma once

// Days and moments as the report writes them, in every form.

#include <cstdint>
#include <string>

#include "console/local_clock.h"
#include "datastat/day_key.h"

namespace tablegrowth {

/// `day` as the report shows it: "2026-12-16".
std::string dateText(Day day);

/// `day` without its year where it is `yearOf`'s ("12-02"), else as dateText: a window's
/// year is in its title.
std::string shortDateText(Day day, Day yearOf);

/// A local time to the minute, as the report names when a census ran: "2026-11-25 00:30".
std::string minuteText(const LocalDateTime& at);

/// A moment (Unix seconds) to the minute in UTC: "2026-12-07 11:00 UTC".
std::string utcMinuteText(std::int64_t seconds);

}  // namespace tablegrowth
