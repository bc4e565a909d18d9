#include "backup/backup_rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/codepage.h"

namespace moban {
namespace {

GbkString Name(int y, int m, int d) { return BackupArchiveName({y, m, d}); }

// The archives of the given dates (as "MM-DD" in 2026) that the rotation keeps.
std::set<std::string> Kept(const std::vector<std::string>& dates, const std::string& keep = "") {
    std::vector<GbkString> names;
    for (const std::string& d : dates)
        names.push_back(Name(2026, std::stoi(d.substr(0, 2)), std::stoi(d.substr(3, 2))));
    names.push_back("notes.txt"); // other files are not the rotation's
    const GbkString keepName =
        keep.empty() ? GbkString() : Name(2026, std::stoi(keep.substr(0, 2)), std::stoi(keep.substr(3, 2)));
    const std::vector<GbkString> removed = ArchivesToRemove(names, keepName);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), GbkString("notes.txt")), 0);
    std::set<std::string> kept;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        if (std::find(removed.begin(), removed.end(), names[i]) == removed.end()) kept.insert(dates[i]);
    }
    return kept;
}

std::vector<std::string> EveryDay(int fromMonth, int fromDay, int days) {
    std::vector<std::string> dates;
    const std::int64_t first = BackupDayNumber({2026, fromMonth, fromDay});
    for (int i = 0; i < days; ++i) {
        BackupDate d = BackupDateOf((first + i) * 86400, 0);
        char text[8];
        std::snprintf(text, sizeof text, "%02d-%02d", d.month, d.day);
        dates.push_back(text);
    }
    return dates;
}

TEST(BackupRotation, KeepsSevenDailyAndFourWeeklyArchives) {
    struct Case {
        const char* what;
        std::vector<std::string> dates;
        std::string keep;
        std::set<std::string> kept;
    };
    // 2026-03-01 is a Sunday; weeks begin on Monday (03-02, 03-09, 03-16, ...).
    const Case cases[] = {
        {"fewer than seven: all stay", {"03-01", "03-05", "03-09"}, "", {"03-01", "03-05", "03-09"}},
        // A backup every day from 02-01 to 03-22 (Sunday): the last 7 days are the week of
        // 03-16; then the newest of each of the four weeks before.
        {"every day for seven weeks",
         EveryDay(2, 1, 50),
         "",
         {"03-16", "03-17", "03-18", "03-19", "03-20", "03-21", "03-22", "03-15", "03-08", "03-01", "02-22"}},
        // Seven dailies reaching into the week of 03-09: that week counts as covered, so the
        // weeklies start one week further back.
        {"dailies spanning two weeks",
         EveryDay(2, 1, 46),
         "",
         {"03-12", "03-13", "03-14", "03-15", "03-16", "03-17", "03-18", "03-08", "03-01", "02-22", "02-15"}},
        // Gaps: weeks without any archive are skipped, not counted.
        {"sparse archives",
         {"01-05", "01-20", "02-02", "02-03", "02-04", "03-01", "03-02", "03-03", "03-04", "03-05", "03-06", "03-07",
          "03-08", "03-09"},
         "",
         {"03-03", "03-04", "03-05", "03-06", "03-07", "03-08", "03-09", "03-01", "02-04", "01-20", "01-05"}},
        // Two archives in one older week: only its newest stays.
        {"one per week",
         {"01-05", "01-06", "01-07", "02-01", "02-02", "02-03", "02-04", "02-05", "02-06", "02-07", "02-08"},
         "",
         {"02-02", "02-03", "02-04", "02-05", "02-06", "02-07", "02-08", "02-01", "01-07"}},
        // The clock was set back: today's archive is older than the others, yet stays.
        {"clock set back",
         {"03-10", "03-11", "03-12", "03-13", "03-14", "03-15", "03-16", "03-17", "02-01", "02-08", "02-15", "02-22",
          "01-02"},
         "01-02",
         {"03-11", "03-12", "03-13", "03-14", "03-15", "03-16", "03-17", "02-22", "02-15", "02-08", "02-01", "01-02"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kept(c.dates, c.keep), c.kept) << c.what;
}

TEST(BackupRotation, ArchiveNamesAreRealDatesInOneForm) {
    EXPECT_EQ(Name(2026, 3, 14), Gbk("墨伴备份-2026-03-14.zip"));
    EXPECT_EQ(ParseBackupArchiveName(Gbk("墨伴备份-2026-03-14.zip")), (BackupDate{2026, 3, 14}));
    EXPECT_EQ(ParseBackupArchiveName(Gbk("墨伴备份-2024-02-29.ZIP")), (BackupDate{2024, 2, 29}));
    for (const char* other : {"墨伴备份-2026-02-29.zip", "墨伴备份-2026-13-01.zip", "墨伴备份-2026-3-14.zip",
                              "墨伴备份-2026-03-14.zip.~1a.tmp", "备份-2026-03-14.zip", "墨伴备份-2026-03-14.rar",
                              "墨伴备份-2026-03-14x.zip"})
        EXPECT_FALSE(ParseBackupArchiveName(Gbk(other))) << other;
}

TEST(BackupRotation, TemporaryArchiveNamesLeadBackToTheirArchive) {
    const GbkString archive = Name(2026, 3, 14);
    const GbkString temp = TemporaryArchivePath(archive, 0x1a2b);
    EXPECT_EQ(temp, archive + ".~1a2b.tmp");
    EXPECT_EQ(TemporaryArchiveTarget(temp), archive);
    EXPECT_EQ(TemporaryArchiveTarget("out.zip.~0.tmp"), GbkString("out.zip"));
    for (const char* other :
         {"out.zip", "out.zip.tmp", "out.zip.~.tmp", "out.zip.~xyz.tmp", ".~12.tmp", "a1.ini.~1-2-3-0000abcd.tmp"})
        EXPECT_FALSE(TemporaryArchiveTarget(other)) << other;
}

TEST(BackupRotation, LocalDatesFollowTheOffsetAcrossMidnight) {
    // 2026-03-13 16:30 UTC is 2026-03-14 00:30 in China.
    const std::int64_t at = BackupDayNumber({2026, 3, 13}) * 86400 + 16 * 3600 + 30 * 60;
    EXPECT_EQ(BackupDateOf(at, 0), (BackupDate{2026, 3, 13}));
    EXPECT_EQ(BackupDateOf(at, 8 * 3600), (BackupDate{2026, 3, 14}));
    EXPECT_EQ(BackupDateOf(-1, 0), (BackupDate{1969, 12, 31}));
}

} // namespace
} // namespace moban
