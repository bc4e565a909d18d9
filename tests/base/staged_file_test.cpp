/*
 * Tests StagedFile, which writes to a separate file beside the target and replaces the target only
 * on Commit. The order of calls is Open, then any number of Write calls, then an optional Restart
 * to discard what was written, then Commit. FileNames lists only the plain files in a folder,
 * which lets the tests check that no staging file remains. Destroying the object without
 * committing leaves the target as it was.
 */
#include "base/staged_file.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/file_stream.h"
#include "base/files.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

std::vector<GbkString> FileNames(const GbkString& folder) {
    std::vector<GbkString> names;
    for (const FolderEntry& e : ListFolderEntries(folder))
        if (!e.folder) names.push_back(e.name);
    return names;
}

TEST(StagedFile, TargetChangesOnlyOnCommitAndNothingIsLeftBeside) {
    test::TempDir dir;
    const GbkString target = dir.Sub("导出.txt");
    test::PutFile(target, "old");
    {
        StagedFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write("half"));
        EXPECT_EQ(test::FileBytes(target), "old");
        // Two files: the target and its staging file beside it.
        EXPECT_EQ(FileNames(dir.path()).size(), 2u);
    } // given up without a commit
    EXPECT_EQ(test::FileBytes(target), "old");
    EXPECT_EQ(FileNames(dir.path()), std::vector<GbkString>{Gbk("导出.txt")});

    StagedFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("thrown away"));
    // Restart discards "thrown away", so only the later writes reach the target.
    ASSERT_TRUE(file.Restart());
    ASSERT_TRUE(file.Write("new "));
    ASSERT_TRUE(file.Write("bytes"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(test::FileBytes(target), "new bytes");
    EXPECT_EQ(FileNames(dir.path()), std::vector<GbkString>{Gbk("导出.txt")});
}

TEST(StagedFile, RefusesWhatCannotBeATarget) {
    test::TempDir dir;
    StagedFile file;
    // Open fails for a path in a missing folder and for a folder itself. After a failed Open,
    // Write and Commit fail as well, and no file is created.
    EXPECT_FALSE(file.Open(dir.Sub("没有的文件夹\\导出.txt")));
    EXPECT_FALSE(file.Open(dir.path())); // a folder
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(FileNames(dir.path()).empty());
}

} // namespace
} // namespace moban
