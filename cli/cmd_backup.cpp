// The library's backup archive over a real library folder.
#include <cstdio>
#include <ctime>
#include <string>

#include "backup/library_backup.h"
#include "base/codepage.h"
#include "base/files.h"
#include "cli/cli.h"
#include "versions/local_clock.h"

namespace moban::cli {

int CmdBackup(const Args& args) {
    if (args.size() != 2) return Usage("usage: backup LIBRARYFOLDER OUT.zip");
    const GbkString run = ArgPath(args[0]);
    const GbkString out = ArgPath(args[1]);
    if (!FolderExists(run)) return Usage("no such library folder: " + args[0]);
    // As the program does at its next start: what a killed run left is removed first.
    RemoveTemporaryArchives(ParentFolder(out), LastComponent(out));
    BackupOptions options;
    options.utcOffset = LocalUtcOffset(SecondsNow());
    const BackupOutcome outcome = WriteBackupArchive(run, out, {}, options);
    for (const GbkString& file : outcome.unreadable)
        std::fprintf(stderr, "moban-cli: left out (cannot be read): %s\n", GbkToUtf8(file).c_str());
    if (outcome.kind != BackupOutcome::Written) {
        std::fprintf(stderr, "moban-cli: %s\n", outcome.problem.c_str());
        return 1;
    }
    WriteOut(std::to_string(outcome.files) + " files, " + std::to_string(outcome.bytes) + " bytes\n");
    return outcome.unreadable.empty() ? 0 : 1;
}

} // namespace moban::cli
