#include "app/start_recovery_win.h"

#include "app/start_recovery.h"
#include "base/leftovers.h"
#include "services/message_box_win.h"

namespace moban {

void RecoverDataFilesAtStart(GbkView run) {
    std::string message = RecoveryMessage(RecoverStartDataFiles(run, FileTimeNow()));
    if (!message.empty()) ShowPlainMessageBox(message);
}

} // namespace moban
