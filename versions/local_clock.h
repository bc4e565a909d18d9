#pragma once
// The present time as the versions and their thinning count it.
#include <cstdint>
#include <string>

namespace moban {

std::int64_t SecondsNow(); // since 1970, UTC
// Seconds east of UTC of the local time at `at` (daylight saving included).
std::int64_t LocalUtcOffset(std::int64_t at);
// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (month 1-12).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
// "2026-12-14 12:00" in local time.
std::string LocalTimeText(std::int64_t at);

} // namespace moban
