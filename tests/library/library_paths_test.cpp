/*
 * Checks the GBK path helpers: where a run folder puts a book folder, its chapter files and the
 * outline and notes files; how an imported book's path gets a trailing "^" and loses it again;
 * which tree items open as chapters; and how names are cut from paths. Every input is built with
 * Gbk and compared as bytes, because a double-byte character whose trail byte equals "^" or "\"
 * must stay whole and never be read as a marker or a separator.
 */
#include "library/library_paths.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "library/import_names.h"

namespace moban {
namespace {

// Books sit under 书籍 of the run folder, while outline and notes files sit under 配置 and are named
// from the chapter alone, with no book in the path.
TEST(LibraryPaths, FilesOfBooksAndChapters) {
    const GbkString run = Gbk("D:\\墨伴");
    EXPECT_EQ(BookFolderPath(run, Gbk("第一卷")), Gbk("D:\\墨伴\\书籍\\第一卷"));
    EXPECT_EQ(ChapterFilePath(run, Gbk("第一卷"), Gbk("序章")), Gbk("D:\\墨伴\\书籍\\第一卷\\序章.txt"));
    EXPECT_EQ(OutlineFilePath(run, Gbk("序章")), Gbk("D:\\墨伴\\配置\\情节\\序章情节.txt"));
    EXPECT_EQ(NotesFilePath(run, Gbk("序章")), Gbk("D:\\墨伴\\配置\\便签\\序章便签.txt"));
    // ImportedBookPath appends "^" and ImportedBookFolder strips it, so for a plain path each
    // undoes the other.
    EXPECT_EQ(ImportedBookPath(Gbk("E:\\旧稿")), Gbk("E:\\旧稿^"));
    EXPECT_EQ(ImportedBookFolder(Gbk("E:\\旧稿^")), Gbk("E:\\旧稿"));
    // A last character whose trail byte is "^" is no marker.
    EXPECT_FALSE(IsImportedBookPath("E:\\x\x81^"));
    // A path that carries no marker gives an empty folder, not the path unchanged.
    EXPECT_EQ(ImportedBookFolder("E:\\x\x81^"), "");
}

TEST(LibraryPaths, OpenDecisionTakesChaptersAndTopLevelTextFiles) {
    LibraryTree tree;
    int book = tree.AddLastChild(kNoItem, "B", "D:\\lib\\B").index;
    int chapter = tree.AddLastChild(book, "c", "D:\\lib\\B\\c.txt").index;
    // The extension test ignores letter case, so ".TxT" counts as a text file at the top level.
    int upper = tree.AddLastChild(kNoItem, "U", "D:\\U.TxT").index;
    // An imported book's path ends in "^" after ".txt", so it is no text file, yet its chapter
    // opens without any extension because it sits one level down.
    int imported = tree.AddLastChild(kNoItem, "I", "E:\\a.txt^").index;
    int noExtChapter = tree.AddLastChild(imported, "n", "E:\\a.txt\\n").index;

    // A top-level folder does not open; only level-two children, or top-level paths ending in
    // .txt, do.
    EXPECT_FALSE(OpensAsChapter(tree, book));
    EXPECT_TRUE(OpensAsChapter(tree, chapter));
    EXPECT_TRUE(OpensAsChapter(tree, upper));
    EXPECT_FALSE(OpensAsChapter(tree, imported));
    EXPECT_TRUE(OpensAsChapter(tree, noExtChapter));
    EXPECT_FALSE(OpensAsChapter(tree, kNoItem));

    // The chapter path is the item's own, while outline and notes are built from the root passed
    // in ("R:") and the item text.
    ChapterFiles files = ChapterFilesOf(tree, "R:", chapter);
    EXPECT_EQ(files.chapter, "D:\\lib\\B\\c.txt");
    EXPECT_EQ(files.outline, Gbk("R:\\配置\\情节\\c情节.txt"));
    EXPECT_EQ(files.notes, Gbk("R:\\配置\\便签\\c便签.txt"));

    // Nothing deeper than a chapter is opened.
    const int deep = tree.AddLastChild(chapter, "d", "D:\\d.txt").index;
    EXPECT_FALSE(OpensAsChapter(tree, deep));
}

// LastPathComponent takes the path by reference: it strips one trailing backslash from the
// caller's string and returns what follows the last backslash left, or empty when none is left, as
// the "D:\\" and bare-name cases show.
TEST(ImportNames, LastPathComponentDropsATrailingBackslashFromTheCallersPath) {
    struct Case {
        const char* path;
        const char* name;
        const char* pathAfter;
    };
    const Case cases[] = {
        {"D:\\小说\\第一卷", "第一卷", "D:\\小说\\第一卷"},
        {"D:\\小说\\第一卷\\", "第一卷", "D:\\小说\\第一卷"},
        {"D:\\", "", "D:"},
        {"第一卷", "", "第一卷"},
        {"", "", ""},
        {"\\\\srv\\share\\", "share", "\\\\srv\\share"},
    };
    for (const Case& c : cases) {
        GbkString path = Gbk(c.path);
        EXPECT_EQ(GbkToUtf8(LastPathComponent(path)), c.name) << c.path;
        EXPECT_EQ(GbkToUtf8(path), c.pathAfter) << c.path;
    }
    // 0x955C is one character whose trail byte is "\": not a separator, not a trailing "\".
    GbkString trail = "D:\\ab\\c\x95\\";
    EXPECT_EQ(LastPathComponent(trail), "c\x95\\");
    EXPECT_EQ(trail, "D:\\ab\\c\x95\\");
}

// DisplayNameOfTextFile cuts at the first dot, so "1.2 序章.txt" gives "1", while
// FileNameWithoutExtension cuts at the last dot of the file name only, ignoring dots in folders.
TEST(ImportNames, DisplayNamesOfImportedFiles) {
    EXPECT_EQ(DisplayNameOfTextFile(Gbk("第一章.txt")), Gbk("第一章"));
    EXPECT_EQ(DisplayNameOfTextFile(Gbk("1.2 序章.txt")), "1");
    EXPECT_EQ(DisplayNameOfTextFile(".txt"), "");
    EXPECT_EQ(DisplayNameOfTextFile("CHAPTER.TXT"), "CHAPTER");
    EXPECT_EQ(FileNameWithoutExtension(Gbk("D:\\文稿\\第三章.旧.txt")), Gbk("第三章.旧"));
    EXPECT_EQ(FileNameWithoutExtension("D:\\a.b\\readme"), "readme");
    // The "\" after 0x95 is that character's trail byte, so the file name is "x\x95\.txt" and only
    // ".txt" is removed.
    EXPECT_EQ(FileNameWithoutExtension("D:\\x\x95\\.txt"), "x\x95\\");
}

} // namespace
} // namespace moban
