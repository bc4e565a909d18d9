/*
 * Runs start recovery with the process's creation time as the cut-off, so leftovers written by
 * this run are spared. Each call shows at most one plain box listing what came back.
 */
#include "app/start_recovery_win.h"

#include "app/start_recovery.h"
#include "base/leftovers.h"
#include "services/message_box_win.h"

#include <windows.h>

namespace moban {

namespace {

// Leftovers written since then may belong to a save of this run still under way.
std::int64_t ProcessStartTime() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return FileTimeNow();
    // The two 32-bit halves of the creation FILETIME are joined into one 64-bit count of
    // 100-nanosecond ticks since 1601.
    return (static_cast<std::int64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

} // namespace

void RecoverDataFilesAtStart(GbkView run) {
    std::string message = RecoveryMessage(RecoverStartDataFiles(run, ProcessStartTime()));
    if (!message.empty()) ShowPlainMessageBox(message);
}

void RecoverFilesBeforeReading(GbkView run, const std::vector<GbkString>& paths) {
    std::vector<GbkString> recovered;
    for (const GbkString& path : paths) {
        if (!path.empty() && RecoverFile(path, ProcessStartTime()).recovered) recovered.push_back(ShownPath(run, path));
    }
    std::string message = RecoveryMessage(recovered);
    if (!message.empty()) ShowPlainMessageBox(message);
}

} // namespace moban
