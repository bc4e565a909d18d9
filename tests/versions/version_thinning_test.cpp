#include "versions/version_thinning.h"

#include <gtest/gtest.h>

namespace moban {
namespace {

constexpr std::int64_t kHour = 60 * 60;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kChina = 8 * kHour;
// 2026-12-14 12:00 in China (04:00 UTC).
constexpr std::int64_t kNow = 1797220800;
// Local midnight that began the present day in China.
constexpr std::int64_t kMidnight = kNow - 12 * kHour;

TEST(VersionThinning, KeepsRecentDailyAndWeeklyVersions) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> times; // oldest first
        std::vector<bool> keep;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"many in one minute, all recent", {kNow - 50, kNow - 40, kNow - 40, kNow - 1}, {true, true, true, true}},
        {"a lone old version is the newest", {kNow - 400 * kDay}, {true}},
        {"two on one day three days ago: the later stays",
         {kMidnight - 3 * kDay + kHour, kMidnight - 3 * kDay + 5 * kHour, kNow - kHour},
         {false, true, true}},
        {"local midnight parts two days",
         {kMidnight - 3 * kDay - 60, kMidnight - 3 * kDay + 60, kNow},
         {true, true, true}},
        {"older than thirty days: one a week",
         {kMidnight - 60 * kDay + kHour, kMidnight - 60 * kDay + 2 * kHour, kMidnight - 59 * kDay, kNow},
         {false, false, true, true}},
        {"just under a day old is still recent", {kNow - kDay + 1, kNow - kDay + 2, kNow}, {true, true, true}},
        // The clock was moved back: versions "from the future" are recent, never merged.
        {"clock moved back",
         {kNow + 2 * kDay, kNow + 2 * kDay + 5, kNow - 3 * kDay, kNow - 3 * kDay + 5},
         {true, true, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionsToKeep(c.times, kNow, kChina), c.keep) << c.what;
}

TEST(VersionThinning, DiskStaysBoundedOverYearsOfSaves) {
    // A version every ten minutes for two years: the kept ones are a day's worth plus one a
    // day for a month plus one a week after that.
    std::vector<std::int64_t> times;
    for (std::int64_t t = kNow - 730 * kDay; t <= kNow; t += 600)
        times.push_back(t);
    std::vector<bool> keep = VersionsToKeep(times, kNow, kChina);
    const auto kept = std::count(keep.begin(), keep.end(), true);
    EXPECT_LE(kept, 144 + 31 + 106 + 2);
    EXPECT_GE(kept, 144 + 29 + 100);
}

} // namespace
} // namespace moban
