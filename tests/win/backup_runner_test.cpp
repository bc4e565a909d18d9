// The library's backups inside the program: the day's archive after the first save,
// made on a worker while the window goes on answering; a failure told once; the backup an
// exit could not finish made at the next start.
#include <windows.h>

#include "backup/backup_rotation.h"
#include "backup/zip_writer.h"
#include "base/file_stream.h"
#include "base/files.h"
#include "editor/chapter_editor_win.h"
#include "main_window_fixture.h"
#include "versions/local_clock.h"

namespace moban::test {
namespace {

class BackupRunnerTest : public MainWindowTest {
protected:
    GbkString TodaysArchive() const {
        const std::int64_t now = SecondsNow();
        return dir.path() + G("\\备份\\") + BackupArchiveName(BackupDateOf(now, LocalUtcOffset(now)));
    }
    int BackupBoxes() const {
        int n = 0;
        for (const ShownBox& b : boxes)
            n += b.caption == "备份";
        return n;
    }
    std::string ChapterInArchive() const {
        std::optional<std::vector<ZipEntry>> entries = ReadZipDirectory(TodaysArchive());
        if (!entries) return "<no archive>";
        for (const ZipEntry& e : *entries) {
            if (e.name == "书籍/第一卷/序章.txt") return ReadZipEntry(TodaysArchive(), e).value_or("<unreadable>");
        }
        return "<missing>";
    }
    int TemporaryArchives() const {
        int n = 0;
        for (const FolderEntry& e : ListFolderEntries(dir.path() + G("\\备份")))
            n += TemporaryArchiveTarget(e.name).has_value();
        return n;
    }
};

TEST_F(BackupRunnerTest, FirstSaveOfTheDayMakesTheArchiveWhileTheWindowAnswers) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    ASSERT_TRUE(SaveChapter(*w.editor));
    // The window answers its messages while the worker writes.
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result));
    ASSERT_TRUE(PumpUntil([&] { return !w.backup->Running() && FileExists(TodaysArchive()); }, 20000));
    EXPECT_EQ(ChapterInArchive(), G("序章的正文\r\n第二行"));
    // Changed before closing: the exit's backup holds the change.
    SetChapterText(*w.editor, G("改过的序章"));
    Close();
    EXPECT_EQ(ChapterInArchive(), G("改过的序章"));
    EXPECT_EQ(BackupBoxes(), 0);
    EXPECT_EQ(TemporaryArchives(), 0);
}

TEST_F(BackupRunnerTest, ShuttingWindowsDownMakesTheExitBackup) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    SetChapterText(*w.editor, G("关机前写的"));
    SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0);
    SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
    // No destroy comes after it: the chapter and the archive are already written.
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("关机前写的"));
    EXPECT_EQ(ChapterInArchive(), G("关机前写的"));
    EXPECT_EQ(TemporaryArchives(), 0);
}

TEST_F(BackupRunnerTest, AFailureIsToldOnce) {
    PutLibrary();
    Put("备份", "a file where the folder would be");
    MainWindow& w = Open();
    DoubleClick(w, 1);
    ASSERT_TRUE(SaveChapter(*w.editor));
    ASSERT_TRUE(PumpUntil([&] { return BackupBoxes() > 0; }, 20000));
    EXPECT_NE(boxes.back().text.find("备份"), std::string::npos) << boxes.back().text;
    // The exit's backup fails the same way: not told again.
    SetChapterText(*w.editor, G("改过的正文"));
    Close();
    EXPECT_EQ(BackupBoxes(), 1);
}

TEST_F(BackupRunnerTest, AnUnfinishedBackupIsMadeAtTheNextStart) {
    PutLibrary();
    const GbkString leftover = TemporaryArchivePath(dir.path() + G("\\备份\\") + BackupArchiveName({2026, 1, 1}), 0x1a);
    PutFile(leftover, "PK half an archive");
    MainWindow& w = Open();
    ASSERT_TRUE(PumpUntil([&] { return !w.backup->Running() && FileExists(TodaysArchive()); }, 20000));
    EXPECT_FALSE(FileExists(leftover));
    EXPECT_EQ(TemporaryArchives(), 0);
    EXPECT_TRUE(ReadZipDirectory(TodaysArchive()));
}

} // namespace
} // namespace moban::test
