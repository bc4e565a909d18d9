#include "library/import.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/codepage.h"
#include "base/files.h"
#include "library/library_paths.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

TEST(Import, FolderBecomesABookOfItsTextFiles) {
    test::TempDir dir;
    const GbkString folder = dir.Sub("旧稿");
    for (const char* name : {"第一章.txt", "第二章.txt", "readme.md", "CHAPTER.TXT", "1.2 序章.txt"}) {
        test::PutFile(folder + "\\" + Gbk(name), "x");
    }
    test::PutFile(folder + Gbk("\\子目录\\深处.txt"), "x");
    LibraryTree tree;
    tree.AddLastChild(kNoItem, "earlier", "p");

    // A trailing backslash, as a folder browser may give, is not kept in the paths.
    ImportResult result = ImportPath(tree, folder + "\\", kNoItem);
    EXPECT_EQ(result.kind, ImportKind::Folder);
    EXPECT_EQ(result.added.first, 1);
    EXPECT_EQ(result.added.count, 5);
    EXPECT_EQ(tree.Text(1), Gbk("旧稿"));
    EXPECT_EQ(tree.Path(1), folder + "^");

    // The system's listing order is not ours to fix; compare as sets.
    std::set<std::string> chapters;
    for (int child : tree.Children(1)) {
        chapters.insert(GbkToUtf8(tree.Text(child)) + " <- " + GbkToUtf8(LastComponent(tree.Path(child))));
        EXPECT_EQ(ParentFolder(tree.Path(child)), folder);
    }
    EXPECT_EQ(chapters, (std::set<std::string>{"第一章 <- 第一章.txt", "第二章 <- 第二章.txt", "CHAPTER <- CHAPTER.TXT",
                                               "1 <- 1.2 序章.txt"}));
}

TEST(Import, TextFileJoinsTheBookOfTheSelectedChapterAtTheSameIndexInBothTrees) {
    LibraryTree tree;
    for (const char* book : {"A", "B", "C"}) {
        const int b = tree.AddLastChild(kNoItem, book, book).index;
        tree.AddLastChild(b, "c1", "c1.txt");
        tree.AddLastChild(b, "c2", "c2.txt");
    }
    const GbkString file = Gbk("D:\\文稿\\第三章.旧.txt");
    ImportResult result = ImportPath(tree, file, 4); // c1 of book B
    EXPECT_EQ(result.kind, ImportKind::TextFile);
    EXPECT_EQ(result.added.first, 6);
    EXPECT_EQ(result.parent, 3);
    EXPECT_EQ(tree.Text(6), Gbk("第三章.旧"));
    EXPECT_EQ(tree.Path(6), file);
    EXPECT_EQ(tree.Text(7), "C");
    EXPECT_EQ(tree.Path(7), "C");
    EXPECT_EQ(tree.Parent(8), 7);

    // With a book selected the file goes to the top level, where it opens like a chapter.
    result = ImportPath(tree, "D:\\x.txt", 3);
    EXPECT_EQ(result.added.first, tree.Count() - 1);
    EXPECT_EQ(result.parent, kNoItem);
    EXPECT_TRUE(OpensAsChapter(tree, result.added.first));
}

TEST(Import, PathsThatAreNeitherFolderNorTextFileAddNothing) {
    LibraryTree tree;
    for (const char* path : {"", "D:\\x\\第三章.TXT", "D:\\x\\readme.md"}) {
        EXPECT_EQ(ImportPath(tree, Gbk(path), kNoItem).kind, ImportKind::Nothing) << path;
    }
    EXPECT_EQ(tree.Count(), 0);

    // A path without an extension is taken for a folder, even a missing one.
    test::TempDir dir;
    ImportResult result = ImportPath(tree, dir.Sub("无此目录"), kNoItem);
    EXPECT_EQ(result.kind, ImportKind::Folder);
    EXPECT_EQ(result.added.count, 1);
    EXPECT_EQ(tree.Text(0), Gbk("无此目录"));
}

} // namespace
} // namespace moban
