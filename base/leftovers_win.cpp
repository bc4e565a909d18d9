#include <windows.h>

#include "base/leftovers.h"

namespace moban {

std::int64_t FileTimeNow() {
    // 100 ns units since 1601, as FileStampOf reads ftLastWriteTime.
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (static_cast<std::int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

} // namespace moban
