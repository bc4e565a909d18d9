#pragma once
// The present time as the versions and their thinning count it.
#include <cstdint>
#include <string>

#include "base/civil_days.h"

namespace moban {

std::int64_t SecondsNow(); // since 1970, UTC
// Seconds east of UTC of the local time at `at` (daylight saving included).
std::int64_t LocalUtcOffset(std::int64_t at);
// "2026-12-14 12:00" in local time.
std::string LocalTimeText(std::int64_t at);

} // namespace moban
