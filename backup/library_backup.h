#pragma once
// One backup of the library: a zip archive of 配置 (without the chapter versions in
// 配置\版本, which are history of their own and can be large) and 书籍, plus every
// chapter the tree files name that lives elsewhere (imported), under "导入\" and its
// path (the drive letter as a folder). Written to a temporary name beside the archive
// and renamed when complete, so a killed backup never replaces a good archive.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "backup/backup_rotation.h"
#include "base/gbk.h"

namespace moban {

struct BackupItem {
    GbkString source;    // the file or folder on disk
    std::string name;    // its name in the archive: UTF-8, "/" between folders
    bool folder = false; // a folder entry (kept so empty books come back too)
};

// What goes into the archive, in the order it goes in. excludeFolder: the backup folder
// itself, left out wherever it lies ("" for none).
std::vector<BackupItem> PlanBackup(GbkView run, GbkView excludeFolder);
// The archive name of an imported chapter's path: "导入/D/书/第一章.txt" for
// "D:\书\第一章.txt" (UTF-8; "." and ".." parts dropped, so it cannot lead outside).
std::string ImportedArchiveName(GbkView path);

struct BackupOutcome {
    enum Kind {
        Written,   // the archive is complete and in place
        Unchanged, // the library holds exactly what the compared archive holds: nothing written
        Skipped,   // nothing to do (today's archive is already there)
        Cancelled, // stopped; the temporary archive was left for the next start to finish
        Failed,    // nothing replaced; `problem` says why
    };
    Kind kind = Failed;
    std::string problem;               // UTF-8, for the author
    std::vector<GbkString> unreadable; // files left out because they could not be opened
    std::uint64_t files = 0;
    std::uint64_t bytes = 0; // of the files, before compression
};

struct BackupOptions {
    // When set, nothing is written if the library matches this archive file for file
    // (names, sizes and CRC-32).
    GbkString compareWith;
    const std::atomic<bool>* cancel = nullptr;
    // On cancel the temporary archive stays (it marks a backup to finish at the next start).
    bool keepTemporaryOnCancel = false;
    // zlib's compression level: 3 deflates Chinese text nearly as small as the default 6 at a
    // fraction of its time, and a backup the author waits for at exit should be quick.
    int level = 3;
    std::int64_t utcOffset = 0; // for the times inside the archive
};

// Writes the archive of the library in `run` to archivePath.
BackupOutcome WriteBackupArchive(GbkView run, GbkView archivePath, GbkView excludeFolder, const BackupOptions& options);
// True when the planned items hold exactly what the archive holds.
bool LibraryMatchesArchive(const std::vector<BackupItem>& items, GbkView archivePath, const std::atomic<bool>* cancel);

// Removes the temporary archives a killed or interrupted backup left in folder (for any
// target when targetName is empty, else only those written for that name). Returns how many.
int RemoveTemporaryArchives(GbkView folder, GbkView targetName = {});

// The program's backups in `folder`.
enum class BackupReason {
    Daily, // at the day's first save: made unless today's archive is already there
    Exit,  // at exit, and at the start after an unfinished one: made when the library
           // differs from the newest archive
};
struct BackupRequest {
    GbkString run;
    GbkString folder;
    BackupReason reason = BackupReason::Daily;
    std::int64_t now = 0; // seconds since 1970, UTC
    std::int64_t utcOffset = 0;
    const std::atomic<bool>* cancel = nullptr;
};
// Makes the day's archive as the reason asks, then removes the archives the rotation
// lets go (only after a new one is complete).
BackupOutcome RunLibraryBackup(const BackupRequest& request);

} // namespace moban
