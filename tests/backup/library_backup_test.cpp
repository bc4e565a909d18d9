/*
 * Tests the library backup end to end against real files in a temporary folder. The fixture lays
 * out a program folder with books, plot notes, a colour file, a version draft and a chapter
 * imported from outside, and saves both library tree files. Run calls RunLibraryBackup with a
 * fixed clock at UTC+8, so today's archive is the one named for 2026-03-14. The tests read the zip
 * back through ArchiveContents and check what it holds, when a run writes, skips or reports no
 * change, how rotation and cancelling treat the folder, where the folder setting points, and how
 * ZipWriter streams and dates entries.
 */
#include "backup/library_backup.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "backup/backup_settings.h"
#include "backup/zip_writer.h"
#include "base/codepage.h"
#include "base/file_stream.h"
#include "base/files.h"
#include "base/ini.h"
#include "base/settings_paths.h"
#include "library/library_paths.h"
#include "library/tree_file.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

// Local offset in seconds east of UTC, passed as the time zone to every run.
constexpr std::int64_t kChina = 8 * 60 * 60;
// 2026-03-14 10:00 in China.
constexpr std::int64_t kDay = 1773453600;

// name (UTF-8) -> bytes, folders mapped to "/".
std::map<std::string, std::string> ArchiveContents(const GbkString& archive) {
    std::map<std::string, std::string> contents;
    std::optional<std::vector<ZipEntry>> entries = ReadZipDirectory(archive);
    EXPECT_TRUE(entries) << GbkToUtf8(archive);
    // A directory that cannot be read fails the test through the check above and yields an empty
    // map.
    if (!entries) return contents;
    for (const ZipEntry& e : *entries) {
        EXPECT_EQ(e.flags & 0x0800, 0x0800) << e.name; // UTF-8 names
        // Folder entries end in '/' and map to "/"; an entry that cannot be read maps to a marker
        // that no expected content equals.
        contents[e.name] = e.name.back() == '/' ? "/" : ReadZipEntry(archive, e).value_or("<unreadable>");
    }
    return contents;
}

class LibraryBackup : public ::testing::Test {
protected:
    void SetUp() override {
        test::PutFile(run + Gbk("\\书籍\\甲\\第一章.txt"), Gbk("他走进了雨里。"));
        // A character GBK lacks, in its GB18030 four-byte form, in a name and in the text.
        test::PutFile(run + Gbk("\\书籍\\甲\\第二章𠮷.txt"), Gbk("𠮷字"));
        // A book folder with no files, expected in the archive as a bare folder entry.
        CreateDirectoryPath(run + Gbk("\\书籍\\空书"));
        test::PutFile(run + Gbk("\\配置\\情节\\第一章情节.txt"), Gbk("下雨"));
        test::PutFile(run + Gbk("\\配置\\color.ini"), "[x]\r\ny=1\r\n");
        // A saved version draft; the expected contents hold nothing under 配置/版本, so version
        // folders stay out of the archive.
        test::PutFile(run + Gbk("\\配置\\版本\\第一章-1a2b\\1773450000-1.txt"), Gbk("旧稿"));
        test::PutFile(imported, Gbk("外面的一章"));
        LibraryTree tree;
        // One book with three chapters: one inside 书籍, one imported from outside the program
        // folder, and one whose file does not exist. The missing one gets no entry, yet the run
        // still reports Written.
        const int book = tree.AddLastChild(kNoItem, Gbk("甲"), run + Gbk("\\书籍\\甲")).index;
        tree.AddLastChild(book, Gbk("第一章"), run + Gbk("\\书籍\\甲\\第一章.txt"));
        tree.AddLastChild(book, Gbk("别处"), imported);
        tree.AddLastChild(book, Gbk("不见了"), dir.Sub("外面\\已删除.txt"));
        // Both tree files are saved; they appear in the archive as 配置/a1.ini and 配置/a2.ini.
        ASSERT_TRUE(SaveTreeFile(ChapterTreeFile(run), tree, TreeSide::Texts));
        ASSERT_TRUE(SaveTreeFile(PathTreeFile(run), tree, TreeSide::Paths));
    }

    std::string ImportedName() const { return ImportedArchiveName(imported); }

    BackupOutcome Run(BackupReason reason, std::int64_t now = kDay, const std::atomic<bool>* cancel = nullptr) {
        return RunLibraryBackup({run, folder, reason, now, kChina, cancel});
    }

    test::TempDir dir;
    GbkString run = dir.Sub("墨伴");
    GbkString folder = run + Gbk("\\备份");
    GbkString imported = dir.Sub("外面\\导入的章.txt");
    // kDay at UTC+8 falls on 2026-03-14, so every run on that local day writes this archive.
    GbkString today = folder + "\\" + BackupArchiveName({2026, 3, 14});
};

TEST_F(LibraryBackup, ArchiveHoldsConfigAndBooksAndImportedChaptersButNoVersions) {
    ASSERT_EQ(Run(BackupReason::Daily).kind, BackupOutcome::Written);
    const std::map<std::string, std::string> contents = ArchiveContents(today);
    const std::map<std::string, std::string> expected = {
        {"配置/", "/"},
        {"配置/a1.ini", test::FileBytes(ChapterTreeFile(run))},
        {"配置/a2.ini", test::FileBytes(PathTreeFile(run))},
        {"配置/color.ini", test::FileBytes(ColorIniPath(run))},
        {"配置/情节/", "/"},
        {"配置/情节/第一章情节.txt", Gbk("下雨")},
        {"书籍/", "/"},
        {"书籍/甲/", "/"},
        {"书籍/甲/第一章.txt", Gbk("他走进了雨里。")},
        {"书籍/甲/第二章𠮷.txt", Gbk("𠮷字")},
        {"书籍/空书/", "/"},
        {ImportedName(), Gbk("外面的一章")},
    };
    EXPECT_EQ(contents, expected);
    // Kept under its whole path, below a folder of its own.
    EXPECT_EQ(ImportedName().rfind("导入/", 0), 0u);
    EXPECT_NE(ImportedName().find("/外面/导入的章.txt"), std::string::npos);
}

TEST(ImportedArchiveName, KeepsThePathAndNeverLeadsOutside) {
    EXPECT_EQ(ImportedArchiveName(Gbk("D:\\小说\\第一章.txt")), "导入/D/小说/第一章.txt");
    EXPECT_EQ(ImportedArchiveName(Gbk("\\\\服务器\\共享\\章.txt")), "导入/服务器/共享/章.txt");
    EXPECT_EQ(ImportedArchiveName(Gbk("D:\\书\\..\\..\\.\\章.txt")), "导入/D/书/章.txt");
    // A GBK trail byte equal to "\" (0x5C, as in 嘰) is no separator.
    EXPECT_EQ(ImportedArchiveName(Gbk("E:\\嘰\\章.txt")), "导入/E/嘰/章.txt");
}

// A Daily run writes once per local day. An Exit run writes only when something changed since the
// last write, and otherwise reports Unchanged. Each call moves the clock forward, staying on
// 2026-03-14 until the last.
TEST_F(LibraryBackup, DailyBackupIsMadeOncePerDayAndExitOnlyWhenSomethingChanged) {
    EXPECT_EQ(Run(BackupReason::Daily).kind, BackupOutcome::Written);
    EXPECT_EQ(Run(BackupReason::Daily, kDay + 3600).kind, BackupOutcome::Skipped);
    EXPECT_EQ(Run(BackupReason::Exit, kDay + 7200).kind, BackupOutcome::Unchanged);
    // The same size, other bytes: only the checksum tells.
    test::PutFile(run + Gbk("\\书籍\\甲\\第一章.txt"), Gbk("她走进了雨里。"));
    EXPECT_EQ(Run(BackupReason::Exit, kDay + 7300).kind, BackupOutcome::Written);
    EXPECT_EQ(ArchiveContents(today)["书籍/甲/第一章.txt"], Gbk("她走进了雨里。"));
    // A new file, and an imported chapter changed outside 书籍.
    test::PutFile(run + Gbk("\\书籍\\甲\\第三章.txt"), "x");
    EXPECT_EQ(Run(BackupReason::Exit, kDay + 7400).kind, BackupOutcome::Written);
    test::PutFile(imported, Gbk("外面的另一章"));
    EXPECT_EQ(Run(BackupReason::Exit, kDay + 7500).kind, BackupOutcome::Written);
    EXPECT_EQ(Run(BackupReason::Exit, kDay + 7600).kind, BackupOutcome::Unchanged);
    // The next day: a new archive beside the first.
    EXPECT_EQ(Run(BackupReason::Daily, kDay + 86400).kind, BackupOutcome::Written);
    EXPECT_TRUE(FileExists(today));
    EXPECT_TRUE(FileExists(folder + "\\" + BackupArchiveName({2026, 3, 15})));
}

TEST_F(LibraryBackup, RotationRemovesOldArchivesOnlyAfterANewOneIsComplete) {
    CreateDirectoryPath(folder);
    // Forty archives, one for each of the forty days before today, more than the rotation keeps.
    for (int day = 1; day <= 40; ++day)
        test::PutFile(folder + "\\" + BackupArchiveName(BackupDateOf(kDay - day * 86400, kChina)), "old");
    test::PutFile(folder + Gbk("\\说明.txt"), "mine");
    // A failed backup removes nothing.
    std::atomic<bool> cancel{true};
    // The cancel flag is already set, so the run is cancelled: the forty archives, the foreign
    // file and one temporary archive remain, 42 entries in all.
    EXPECT_EQ(Run(BackupReason::Daily, kDay, &cancel).kind, BackupOutcome::Cancelled);
    EXPECT_EQ(ListFolderEntries(folder).size(), 40u + 1 + 1); // the temporary archive stays
    EXPECT_EQ(RemoveTemporaryArchives(folder), 1);
    ASSERT_EQ(Run(BackupReason::Daily).kind, BackupOutcome::Written);
    int archives = 0;
    for (const FolderEntry& e : ListFolderEntries(folder))
        archives += ParseBackupArchiveName(e.name) ? 1 : 0;
    // After a complete run only the counts the rotation keeps remain, today's archive among them,
    // and the foreign 说明.txt is untouched.
    EXPECT_EQ(archives, kDailyArchivesKept + kWeeklyArchivesKept);
    EXPECT_TRUE(FileExists(today));
    EXPECT_EQ(test::FileBytes(folder + Gbk("\\说明.txt")), "mine");
}

TEST_F(LibraryBackup, FailureLeavesThePreviousArchiveAndSaysWhy) {
    ASSERT_EQ(Run(BackupReason::Daily).kind, BackupOutcome::Written);
    const std::string good = test::FileBytes(today);
    // The backup folder cannot be made: a file stands where it would be.
    const GbkString blocked = dir.Sub("挡住");
    test::PutFile(blocked, "file");
    // The folder path runs through an ordinary file, so it cannot be created; the outcome is
    // Failed and its problem text names the blocking path.
    BackupOutcome failed = RunLibraryBackup({run, blocked + Gbk("\\备份"), BackupReason::Exit, kDay, kChina, nullptr});
    EXPECT_EQ(failed.kind, BackupOutcome::Failed);
    EXPECT_NE(failed.problem.find("挡住"), std::string::npos) << failed.problem;
    // Cancelled while writing over today's archive: it stays as it was, the temporary one is
    // left for the next start, which removes it.
    test::PutFile(run + Gbk("\\书籍\\甲\\第一章.txt"), Gbk("改了"));
    std::atomic<bool> cancel{true};
    EXPECT_EQ(Run(BackupReason::Exit, kDay + 60, &cancel).kind, BackupOutcome::Cancelled);
    // Cancelling while today's archive already exists leaves its bytes as they were.
    EXPECT_EQ(test::FileBytes(today), good);
    EXPECT_EQ(RemoveTemporaryArchives(folder), 1);
    // The second call finds nothing, which shows the first removed the only temporary archive.
    EXPECT_EQ(RemoveTemporaryArchives(folder), 0);
}

TEST(BackupFolderSetting, EmptyMeansBesideTheProgramAndRelativeIsBelowIt) {
    test::TempDir dir;
    const GbkString run = dir.path();
    const GbkString ini = dir.Sub("color.ini");
    // An empty setting gives 备份 below the program folder.
    EXPECT_EQ(BackupFolder(run, ini), run + Gbk("\\备份"));
    // The key is written for the author to find.
    EXPECT_NE(test::FileBytes(ini).find(Gbk("[备份]\r\n文件夹=")), std::string::npos);
    IniWriteString(ini, Gbk("备份"), Gbk("文件夹"), Gbk("存档\\"));
    // A relative value lands below the program folder with its trailing backslash dropped, and an
    // absolute one is used as given.
    EXPECT_EQ(BackupFolder(run, ini), run + Gbk("\\存档"));
    IniWriteString(ini, Gbk("备份"), Gbk("文件夹"), Gbk("E:\\书的备份"));
    EXPECT_EQ(BackupFolder(run, ini), Gbk("E:\\书的备份"));
}

TEST(ZipWriter, StreamsLargeFilesAndKeepsTheirTimes) {
    test::TempDir dir;
    // Three megabytes that deflate does not shrink, so the pieces cross every buffer.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    std::mt19937 gen(7);
    for (char& c : bytes)
        c = static_cast<char>(gen());
    const GbkString source = dir.Sub("大.bin");
    test::PutFile(source, bytes);
    const GbkString archive = dir.Sub("a.zip");
    StreamFile out;
    ASSERT_TRUE(out.CreateNew(archive));
    ZipWriter zip(out);
    // ZipTimeOf turns epoch seconds and an offset into local calendar fields: kDay at UTC+8 gives
    // 2026 and hour 10.
    const ZipTime time = ZipTimeOf(kDay, kChina);
    EXPECT_EQ(time.year, 2026);
    EXPECT_EQ(time.hour, 10);
    EXPECT_EQ(zip.AddFile("大.bin", source, time), ZipResult::Ok);
    // A missing source reports Unreadable and adds no entry, which is why the directory holds two
    // entries, not three.
    EXPECT_EQ(zip.AddFile("gone.txt", dir.Sub("没有.txt"), time), ZipResult::Unreadable);
    EXPECT_EQ(zip.AddBytes("空.txt", "", time), ZipResult::Ok);
    ASSERT_EQ(zip.Finish(), ZipResult::Ok);
    ASSERT_TRUE(out.Close());
    std::optional<std::vector<ZipEntry>> entries = ReadZipDirectory(archive);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ(ReadZipEntry(archive, (*entries)[0]), bytes);
    EXPECT_EQ(ReadZipEntry(archive, (*entries)[1]), "");
    // DOS dates pack year minus 1980 from bit 9, month from bit 5 and day in the low 5 bits: 46<<9
    // | 3<<5 | 14 for 2026-03-14.
    EXPECT_EQ((*entries)[0].dosDate, ((2026 - 1980) << 9) | (3 << 5) | 14);
    // DOS time puts the hour from bit 11, and 10:00:00 leaves minutes and seconds zero.
    EXPECT_EQ((*entries)[0].dosTime, 10 << 11);
    // Before 1980 a zip date cannot go: the earliest it has.
    EXPECT_EQ(ZipTimeOf(0, 0).year, 1980);
}

} // namespace
} // namespace moban
