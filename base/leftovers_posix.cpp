#include <time.h>

#include "base/leftovers.h"

namespace moban {

std::int64_t FileTimeNow() {
    // Nanoseconds since 1970, as FileStampOf reads st_mtim.
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace moban
