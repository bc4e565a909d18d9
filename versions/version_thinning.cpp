#include "versions/version_thinning.h"

#include <map>

namespace moban {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

} // namespace

std::vector<bool> VersionsToKeep(const std::vector<std::int64_t>& times, std::int64_t now, std::int64_t utcOffset) {
    std::vector<bool> keep(times.size(), false);
    if (times.empty()) return keep;
    keep.back() = true;
    // Bucket key: (days or weeks kind, number) -> index of the newest version in it. The
    // newest is the one with the latest time; ties go to the later kept.
    std::map<std::pair<int, std::int64_t>, std::size_t> newestInBucket;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::int64_t age = now - times[i];
        if (age < kKeepEveryVersionFor) {
            keep[i] = true;
            continue;
        }
        const std::int64_t day = FloorDiv(times[i] + utcOffset, kSecondsPerDay);
        // Weeks start on Monday (1970-01-01 was a Thursday).
        const std::pair<int, std::int64_t> bucket =
            age < kKeepEveryVersionFor + kKeepDailyFor ? std::pair{0, day} : std::pair{1, FloorDiv(day + 3, 7)};
        auto [it, added] = newestInBucket.try_emplace(bucket, i);
        if (!added && times[i] >= times[it->second]) it->second = i;
    }
    for (const auto& [bucket, index] : newestInBucket)
        keep[index] = true;
    return keep;
}

} // namespace moban
