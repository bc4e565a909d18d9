/*
 * Wraps the C time functions to give the current UTC second count, the local offset from UTC at a
 * given instant, and a short local date-and-time text.
 */
#include "versions/local_clock.h"

#include <cstdio>
#include <ctime>

namespace moban {

namespace {

std::tm LocalTm(std::int64_t at) {
    const std::time_t t = static_cast<std::time_t>(at);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

} // namespace

std::int64_t SecondsNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Reads the local wall-clock fields as if they were UTC and subtracts the real instant; eight
// hours east of UTC this gives 28800, with daylight saving included because localtime applies it.
std::int64_t LocalUtcOffset(std::int64_t at) {
    const std::tm local = LocalTm(at);
    const std::int64_t localAsUtc = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                                  static_cast<unsigned>(local.tm_mday)) *
                                        86400 +
                                    local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return localAsUtc - at;
}

std::string LocalTimeText(std::int64_t at) {
    const std::tm tm = LocalTm(at);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min);
    return text;
}

} // namespace moban
