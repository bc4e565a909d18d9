#pragma once
// Which versions of a chapter stay as they age: every one of the last day, then the
// newest of each day for thirty days, then the newest of each week. Disk stays bounded
// however long an author writes, and the recent past stays fine-grained.
#include <cstdint>
#include <vector>

namespace moban {

inline constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
inline constexpr std::int64_t kKeepEveryVersionFor = kSecondsPerDay;
inline constexpr std::int64_t kKeepDailyFor = 30 * kSecondsPerDay;

// times: the versions' times (seconds since 1970, UTC), oldest first as they were kept;
// now: the present; utcOffset: seconds east of UTC, so days end at local midnight.
// One flag per version, true to keep it. The newest version always stays, and a version
// from "the future" (the clock was moved back since) counts as recent, never as old.
std::vector<bool> VersionsToKeep(const std::vector<std::int64_t>& times, std::int64_t now, std::int64_t utcOffset);

} // namespace moban
