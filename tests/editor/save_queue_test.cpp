// Saves from several threads: one at a time, never older over newer, failures reported.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/codepage.h"
#include "base/files.h"
#include "editor/save_queue.h"
#include "support/temp_dir.h"

namespace moban::test {
namespace {

// Builds save snapshots inside a fresh temporary folder, so each test starts with no library files
// on disk.
class SaveQueueTest : public ::testing::Test {
protected:
    // Each snapshot writes one chapter and its plot file, and carries a tree holding a single book
    // whose folder is the chapter's folder.
    SaveSnapshot Snapshot(SaveQueue& q, const std::string& text) {
        SaveSnapshot s;
        // The generation is taken when the snapshot is built, not when it is written, so the order
        // in which snapshots are built decides which one counts as newer.
        s.generation = q.NextGeneration();
        s.files = {{dir.Sub("书籍\\书\\章.txt"), text}, {dir.Sub("配置\\情节\\章情节.txt"), "plot " + text}};
        s.configFolder = dir.Sub("配置");
        s.chapterTreeFile = dir.Sub("配置\\a1.ini");
        s.pathTreeFile = dir.Sub("配置\\a2.ini");
        // A fresh tree for each snapshot; tests that change a tree copy it first, so earlier
        // snapshots keep the tree they were given.
        auto tree = std::make_shared<LibraryTree>();
        tree->AddLastChild(kNoItem, Gbk("书"), dir.Sub("书籍\\书"));
        s.tree = tree;
        return s;
    }
    TempDir dir;
};

// The text on disk becomes a version before a changed text replaces it, at most once per
// interval; saves of unchanged text, and saves inside the interval, keep none.
TEST_F(SaveQueueTest, SavesKeepTheReplacedTextAsAVersionOncePerInterval) {
    SaveQueue q;
    const GbkString chapter = dir.Sub("书籍\\书\\章.txt");
    PutFile(chapter, "as opened");
    // A fixed clock value in seconds, which the test moves by hand to step inside and past the
    // version interval.
    std::int64_t now = 1797220800;
    auto save = [&](const std::string& text) {
        SaveSnapshot s = Snapshot(q, text);
        s.versions = VersionPolicy{dir.path(), now, 0, {}};
        return q.Write(s);
    };
    auto texts = [&] {
        std::vector<std::string> out;
        ChapterVersions versions = ListVersions(dir.path(), chapter);
        for (const VersionInfo& v : versions.items)
            out.push_back(*ReadVersion(versions, v));
        return out;
    };
    EXPECT_FALSE(save("first edit").versionFailed);
    EXPECT_EQ(texts(), std::vector<std::string>{"as opened"});
    // Sixty seconds later is still inside the interval, so this save keeps no version.
    now += 60;
    save("second edit"); // inside the interval
    // Now 660 seconds after the first version, so a version is due; the first save below writes
    // the same text, keeps nothing and leaves a version still due for "third edit".
    now += 600;
    save("second edit"); // due, but nothing changed
    EXPECT_EQ(texts(), std::vector<std::string>{"as opened"});
    save("third edit");
    EXPECT_EQ(texts(), (std::vector<std::string>{"as opened", "second edit"}));
    // The clock is now 2940 seconds before the first version. A clock that moved back counts as
    // due, so "third edit" is kept at that time.
    now -= 3600; // the clock moved back: due at once
    save("fourth edit");
    EXPECT_EQ(texts().size(), 3u);
    // KeepVersionNow keeps the given text as a version one second later, without touching the
    // chapter file. Sorted by time, the versions are third edit, by hand, as opened, second edit.
    EXPECT_EQ(q.KeepVersionNow(VersionPolicy{dir.path(), now + 1, 0, {}}, chapter, "by hand"), KeepOutcome::Kept);
    EXPECT_EQ(texts(), (std::vector<std::string>{"third edit", "by hand", "as opened", "second edit"})); // by time
    EXPECT_EQ(FileBytes(chapter), "fourth edit");
}

// A version that cannot be kept is reported through versionFailed while ok() stays true.
TEST_F(SaveQueueTest, AVersionThatCannotBeKeptIsReportedButTheChapterIsSaved) {
    SaveQueue q;
    PutFile(dir.Sub("书籍\\书\\章.txt"), "old");
    // A plain file sitting on the versions folder's path makes keeping the version fail.
    PutFile(dir.Sub("配置\\版本"), "a file where the versions' folder goes");
    SaveSnapshot s = Snapshot(q, "new");
    s.versions = VersionPolicy{dir.path(), 1797220800, 0, {}};
    SaveOutcome out = q.Write(s);
    EXPECT_TRUE(out.ok());
    EXPECT_TRUE(out.versionFailed);
    EXPECT_EQ(FileBytes(dir.Sub("书籍\\书\\章.txt")), "new");
}

// The older snapshot, written after the newer one, is reported as superseded, and neither the
// chapter nor the plot file goes back to it.
TEST_F(SaveQueueTest, AnOlderSnapshotNeverReplacesANewerOne) {
    SaveQueue q;
    SaveSnapshot older = Snapshot(q, "older");
    SaveSnapshot newer = Snapshot(q, "newer");
    EXPECT_TRUE(q.Write(newer).ok());
    SaveOutcome late = q.Write(older);
    EXPECT_TRUE(late.superseded);
    EXPECT_EQ(FileBytes(dir.Sub("书籍\\书\\章.txt")), "newer");
    EXPECT_EQ(FileBytes(dir.Sub("配置\\情节\\章情节.txt")), "plot newer");
}

TEST_F(SaveQueueTest, FilesThatCannotBeWrittenAreReportedAndTheRestIsWritten) {
    SaveQueue q;
    SaveSnapshot s = Snapshot(q, "text");
    PutFile(dir.Sub("a file"), "x");
    // The parent of this path is a plain file, so only this entry can fail.
    s.files.push_back({dir.Sub("a file\\x.txt"), "lost?"}); // its folder cannot exist
    SaveOutcome out = q.Write(s);
    ASSERT_EQ(out.failed.size(), 1u);
    EXPECT_EQ(out.failed[0], dir.Sub("a file\\x.txt"));
    EXPECT_EQ(FileBytes(dir.Sub("书籍\\书\\章.txt")), "text");
    // The tree file is still written after a failed file, and it holds the book's line.
    EXPECT_NE(FileBytes(dir.Sub("配置\\a1.ini")).find(Gbk("0=书^^-1")), std::string::npos);
}

// The second write must create the deleted book folder again before writing the chapter.
TEST_F(SaveQueueTest, FoldersRemovedSinceTheChapterWasOpenedAreMadeAgain) {
    SaveQueue q;
    ASSERT_TRUE(q.Write(Snapshot(q, "one")).ok());
    ASSERT_EQ(DeleteFolderTree(dir.Sub("书籍\\书"), {dir.path(), {}}), DeleteResult::Deleted);
    ASSERT_TRUE(q.Write(Snapshot(q, "two")).ok());
    EXPECT_EQ(FileBytes(dir.Sub("书籍\\书\\章.txt")), "two");
}

// Deleting the tree file is detected even though the tree itself did not change; the file is
// written again with the same bytes as before.
TEST_F(SaveQueueTest, ATreeFileRemovedBehindOurBackIsWrittenAgain) {
    SaveQueue q;
    ASSERT_TRUE(q.Write(Snapshot(q, "one")).ok());
    std::string a1 = FileBytes(dir.Sub("配置\\a1.ini"));
    ASSERT_TRUE(DeleteFileAt(dir.Sub("配置\\a1.ini")));
    ASSERT_TRUE(q.Write(Snapshot(q, "two")).ok());
    EXPECT_EQ(FileBytes(dir.Sub("配置\\a1.ini")), a1);
    // A changed tree is written even though the file is untouched.
    SaveSnapshot more = Snapshot(q, "three");
    // A copy, so the snapshot's own tree is left unchanged, and item 0, the book, gets a new
    // chapter under it.
    auto tree = std::make_shared<LibraryTree>(*more.tree);
    tree->AddLastChild(0, Gbk("新章"), dir.Sub("书籍\\书\\新章.txt"));
    more.tree = tree;
    ASSERT_TRUE(q.Write(more).ok());
    EXPECT_NE(FileBytes(dir.Sub("配置\\a1.ini")).find(Gbk("1=新章^书^0")), std::string::npos);
}

// Forty snapshots, each with its own length and letter, so the final file shows exactly which
// snapshot won.
TEST_F(SaveQueueTest, SavesFromManyThreadsLeaveTheNewestCompleteVersion) {
    SaveQueue q;
    std::vector<SaveSnapshot> snapshots;
    for (int i = 0; i < 40; ++i)
        snapshots.push_back(Snapshot(q, std::string(1000 + i, static_cast<char>('a' + i % 26))));
    std::vector<std::thread> threads;
    // Started newest first, so older snapshots keep arriving after newer ones.
    for (int i = 39; i >= 0; --i)
        threads.emplace_back([&, i] { q.Write(snapshots[i]); });
    for (std::thread& t : threads)
        t.join();
    // The newest snapshot, index 39, holds 1039 bytes of 'a' + 13, which is 'n'.
    EXPECT_EQ(FileBytes(dir.Sub("书籍\\书\\章.txt")), std::string(1039, static_cast<char>('a' + 39 % 26)));
}

} // namespace
} // namespace moban::test
