#pragma once
// The library's backup archives are named after the day they were made,
// "墨伴备份-2026-03-14.zip", so which ones to keep is decided from the names alone: the
// newest 7, and of the older ones the newest of each week for 4 more weeks. A second
// backup on one day replaces that day's archive. Files of any other name in the folder
// are never touched.
#include <optional>
#include <vector>

#include "base/gbk.h"

namespace moban {

struct BackupDate {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const BackupDate&) const = default;
};

inline constexpr int kDailyArchivesKept = 7;
inline constexpr int kWeeklyArchivesKept = 4;

// The local date of `seconds` since 1970 (UTC), utcOffset seconds east of UTC.
BackupDate BackupDateOf(std::int64_t seconds, std::int64_t utcOffset);
// Days since 1970-01-01.
std::int64_t BackupDayNumber(const BackupDate& date);

GbkString BackupArchiveName(const BackupDate& date);
// The date of an archive name as BackupArchiveName makes it; nullopt for any other name.
std::optional<BackupDate> ParseBackupArchiveName(GbkView fileName);

// An archive is written to "<archive>.~<process>.tmp" and renamed when complete.
GbkString TemporaryArchivePath(GbkView archivePath, std::uint32_t process);
// The archive name a temporary archive's file name was written for; nullopt for any other name.
std::optional<GbkString> TemporaryArchiveTarget(GbkView fileName);

// Which of the names (file names in the backup folder) go: every archive name that is
// neither among the newest kDailyArchivesKept nor the newest of its week in one of the
// newest kWeeklyArchivesKept weeks older than those (weeks begin on Monday). `keep` stays
// whatever its date (the archive just written, under a clock set back).
std::vector<GbkString> ArchivesToRemove(const std::vector<GbkString>& names, GbkView keep);

} // namespace moban
