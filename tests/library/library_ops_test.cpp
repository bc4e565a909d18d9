/*
 * Checks the library tree's operations against a real temporary folder. The operations are:
 * creating and naming books and chapters, refusing names that cannot become files, deleting an
 * item's files, adding a copy beside a chapter, building the Explorer command line, and finding an
 * item by name. Most tests use the LibraryOps fixture, which gives a fresh run folder and an empty
 * tree. Items are made the way the window makes them: NewBook or NewChapter first, then
 * FinishNaming, which creates the files. The checks look at both the tree (indices, texts, paths)
 * and the disk, often through Listing, so a failed step is shown to leave both as they were.
 */
#include "library/library_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/codepage.h"
#include "base/files.h"
#include "library/library_paths.h"
#include "library/tree_file.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

namespace fs = std::filesystem;

// Every file and folder below a GBK path, as UTF-8 paths relative to it.
std::set<std::string> Listing(const GbkString& folder) {
    // A set, so listing order does not matter. Paths are relative to the root and in UTF-8, so
    // before-and-after listings compare directly.
    std::set<std::string> names;
    const std::string native = PathToNative(folder);
    const fs::path root(std::u8string(native.begin(), native.end()));
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::u8string rel = fs::relative(entry.path(), root).u8string();
        names.insert(std::string(rel.begin(), rel.end()));
    }
    return names;
}

class LibraryOps : public ::testing::Test {
protected:
    // A named chapter in the book at index `book`, as the window would make it.
    int AddChapter(int book, const char* nameUtf8) {
        // EXPECT rather than ASSERT, so a naming failure is reported but the test goes on with the
        // placeholder item.
        const int item = NewChapter(tree, book).index;
        EXPECT_EQ(FinishNaming(tree, run, item, Gbk(nameUtf8)).outcome, NamingOutcome::Named);
        return item;
    }
    int AddBook(const char* nameUtf8) {
        const int item = NewBook(tree).index;
        EXPECT_EQ(FinishNaming(tree, run, item, Gbk(nameUtf8)).outcome, NamingOutcome::Named);
        return item;
    }

    test::TempDir dir;
    // Initialised from dir, so dir must stay declared before run; members are built in declaration
    // order.
    GbkString run = dir.path();
    LibraryTree tree;
};

// After setup the tree is 甲(0), 一(1), 二(2), 乙(3), 三(4). A new chapter goes to the end of 甲 at
// index 3, pushing 乙 to 4 and 三 to 5.
TEST_F(LibraryOps, NewChapterWithAChapterSelectedGoesToTheEndOfItsBook) {
    const int a = AddBook("甲");
    AddChapter(a, "一");
    AddChapter(a, "二");
    const int b = AddBook("乙");
    AddChapter(b, "三");

    AddedItem added = NewChapter(tree, 1); // chapter 一 selected
    EXPECT_EQ(added.index, 3);
    EXPECT_EQ(added.parent, a);
    EXPECT_EQ(tree.Text(3), GbkString(kPlaceholderName));
    ASSERT_EQ(FinishNaming(tree, run, 3, Gbk("四")).outcome, NamingOutcome::Named);

    EXPECT_EQ(tree.Path(3), ChapterFilePath(run, Gbk("甲"), Gbk("四")));
    EXPECT_EQ(tree.Path(4), BookFolderPath(run, Gbk("乙")));
    EXPECT_EQ(tree.Path(5), ChapterFilePath(run, Gbk("乙"), Gbk("三")));
    // A named chapter gets an empty chapter file, plus an empty outline and notes. The outline and
    // notes are keyed only by the chapter's name, not its book.
    EXPECT_EQ(test::FileBytes(tree.Path(3)), "");
    EXPECT_EQ(test::FileBytes(OutlineFilePath(run, Gbk("四"))), "");
    EXPECT_EQ(test::FileBytes(NotesFilePath(run, Gbk("四"))), "");
}

// The book's path is set when it is named, but its folder appears only when its first chapter is
// named.
TEST_F(LibraryOps, NewBookGetsItsPathButNoFolderUntilItsFirstChapter) {
    const int book = AddBook("第一卷");
    EXPECT_EQ(tree.Path(book), BookFolderPath(run, Gbk("第一卷")));
    EXPECT_FALSE(PathExists(tree.Path(book)));
    AddChapter(book, "序章");
    EXPECT_TRUE(FolderExists(tree.Path(book)));
}

TEST_F(LibraryOps, NothingSelectedAddsNoChapter) {
    AddBook("甲");
    // Neither kNoItem nor an index beyond the only item, 7 here, adds anything.
    for (int selected : {kNoItem, 7}) {
        AddedItem added = NewChapter(tree, selected);
        EXPECT_EQ(added.index, kNoItem);
        EXPECT_EQ(tree.Count(), 1);
    }
}

// Outline and notes are found by name alone, so chapters of the same name in different books share
// them. Naming must not truncate any existing file.
TEST_F(LibraryOps, ChaptersOfTheSameNameShareOutlineAndNotesAndKeepContent) {
    const int a = AddBook("甲");
    const int first = AddChapter(a, "第一章");
    test::PutFile(tree.Path(first), "text");
    test::PutFile(OutlineFilePath(run, Gbk("第一章")), "outline");
    test::PutFile(NotesFilePath(run, Gbk("第一章")), "notes");

    const int b = AddBook("乙");
    const int other = AddChapter(b, "第一章");
    // The other book's chapter gets its own empty file, while the shared outline and notes keep
    // their text.
    EXPECT_EQ(test::FileBytes(tree.Path(other)), "");
    const int again = AddChapter(a, "第一章"); // same name, same book: the same file

    EXPECT_EQ(tree.Path(again), tree.Path(first));
    EXPECT_EQ(test::FileBytes(tree.Path(first)), "text");
    EXPECT_EQ(test::FileBytes(OutlineFilePath(run, Gbk("第一章"))), "outline");
    EXPECT_EQ(test::FileBytes(NotesFilePath(run, Gbk("第一章"))), "notes");
}

// Each name is tried as both a book and a chapter. Afterwards the tree must be back to two items
// and the disk unchanged. Only a name equal to the placeholder counts as cancelled and carries no
// message; every other name here is refused with a message.
TEST_F(LibraryOps, RefusedOrCancelledNamesLeaveModelAndDiskAsTheyWere) {
    const int book = AddBook("甲");
    AddChapter(book, "一");
    const std::set<std::string> before = Listing(run);
    std::string hanzi;
    for (int i = 0; i < 86; ++i)
        hanzi += "章"; // 258 bytes of UTF-8: more than a native file name holds
    // The names cover separators, a dot name, device names including digit and superscript forms,
    // a trailing dot, a colon, empty and blank names, and names too long for one component or for
    // the full path.
    const std::string names[] = {"a\\b",
                                 "..",
                                 "CON",
                                 "名字.",
                                 "a:b",
                                 "",
                                 "    ",
                                 "COM0",
                                 "LPT¹",
                                 "com³.txt",
                                 std::string(300, 'a'),
                                 hanzi,
                                 std::string(200, 'a')}; // fits as a name, not below the library folder
    for (const std::string& name : names) {
        for (bool chapter : {false, true}) {
            const int item = chapter ? NewChapter(tree, book).index : NewBook(tree).index;
            const NamingResult result = FinishNaming(tree, run, item, Gbk(name));
            const bool cancelled = GbkView(name) == kPlaceholderName;
            EXPECT_EQ(result.outcome, cancelled ? NamingOutcome::Cancelled : NamingOutcome::Refused) << name;
            EXPECT_EQ(result.message.empty(), cancelled) << name;
            // In every outcome the placeholder item is the one item removed.
            EXPECT_EQ(result.removed.first, item);
            EXPECT_EQ(result.removed.count, 1);
            EXPECT_EQ(tree.Count(), 2) << name;
            EXPECT_EQ(Listing(run), before) << name;
        }
    }
    EXPECT_EQ(tree.Text(1), Gbk("一"));
}

// A plain file where the outline folder should be makes creation fail. The failure is reported
// with the folder's name, and no chapter file is left behind.
TEST_F(LibraryOps, AChapterWhoseFilesCannotBeMadeIsReportedAndLeavesNothing) {
    const int book = AddBook("甲");
    test::PutFile(OutlineFolderPath(run), "a file where the outline folder goes");
    const int item = NewChapter(tree, book).index;
    const NamingResult result = FinishNaming(tree, run, item, Gbk("一"));
    EXPECT_EQ(result.outcome, NamingOutcome::Failed);
    EXPECT_NE(result.message.find("情节"), std::string::npos) << result.message;
    EXPECT_EQ(result.removed.first, item);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_FALSE(PathExists(ChapterFilePath(run, Gbk("甲"), Gbk("一"))));
}

TEST_F(LibraryOps, ChapterOfABookWhoseNameCannotBeAFolderIsRefused) {
    // A book whose text is ".." and whose path is empty cannot give its chapter a folder, so
    // naming is refused and nothing is written.
    const int book = tree.AddLastChild(kNoItem, "..", "").index; // from a damaged tree file
    const int item = NewChapter(tree, book).index;
    EXPECT_EQ(FinishNaming(tree, run, item, "x").outcome, NamingOutcome::Refused);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_TRUE(Listing(run).empty());
}

// Deleting the book removes its whole folder, including unrelated files, and takes the book and
// its chapter out of the tree. The chapter's outline stays, since outlines are stored by chapter
// name outside book folders.
TEST_F(LibraryOps, DeletingABookMadeHereRemovesItsFolderButNotOutlines) {
    const int book = AddBook("甲");
    AddChapter(book, "一");
    test::PutFile(BookFolderPath(run, Gbk("甲")) + "\\sub\\x.md", "x");
    const int kept = AddBook("乙");
    AddChapter(kept, "二");

    FileDeletion deletion = DeleteItemFiles(tree, run, book);
    EXPECT_EQ(deletion.kind, DeletedKind::Book);
    EXPECT_EQ(deletion.result, DeleteResult::Deleted);
    EXPECT_EQ(deletion.removed.first, 0);
    EXPECT_EQ(deletion.removed.count, 2);
    EXPECT_FALSE(PathExists(BookFolderPath(run, Gbk("甲"))));
    EXPECT_TRUE(FileExists(OutlineFilePath(run, Gbk("一"))));
    EXPECT_TRUE(FileExists(ChapterFilePath(run, Gbk("乙"), Gbk("二"))));
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.Text(0), Gbk("乙"));
}

// The outline and notes shared with the twin are deleted along with the chapter, yet the twin's
// own file and the emptied book folder remain.
TEST_F(LibraryOps, DeletingAChapterTakesTheSharedOutlineAndNotes) {
    const int a = AddBook("甲");
    const int chapter = AddChapter(a, "第一章");
    const int b = AddBook("乙");
    const int twin = AddChapter(b, "第一章");
    const GbkString twinPath = tree.Path(twin);

    FileDeletion deletion = DeleteItemFiles(tree, run, chapter);
    EXPECT_EQ(deletion.kind, DeletedKind::Chapter);
    EXPECT_EQ(deletion.result, DeleteResult::Deleted);
    EXPECT_FALSE(PathExists(ChapterFilePath(run, Gbk("甲"), Gbk("第一章"))));
    EXPECT_FALSE(PathExists(OutlineFilePath(run, Gbk("第一章"))));
    EXPECT_FALSE(PathExists(NotesFilePath(run, Gbk("第一章"))));
    EXPECT_TRUE(FileExists(twinPath));
    EXPECT_TRUE(FolderExists(BookFolderPath(run, Gbk("甲"))));

    // A chapter whose file is already gone still leaves the tree.
    DeleteFileAt(twinPath);
    // The twin has index 2. Its file is gone, so the result is Missing, but the item still leaves
    // the tree.
    deletion = DeleteItemFiles(tree, run, tree.Count() - 1);
    EXPECT_EQ(deletion.result, DeleteResult::Missing);
    EXPECT_EQ(tree.Count(), 2);
}

TEST_F(LibraryOps, ChapterNameFromADamagedFileCannotSteerTheOutlineDeletion) {
    const GbkString outside = run + Gbk("\\外情节.txt"); // <run>\配置\情节\..\..\外情节.txt
    test::PutFile(outside, "keep");
    const int book = AddBook("甲");
    AddChapter(book, "一"); // makes the outline and notes folders, so ".." would resolve
    // The path is a missing file, so only the outline and notes deletion could reach anything. The
    // item is still removed.
    const int item = tree.AddLastChild(book, Gbk("..\\..\\外"), run + "\\missing.txt").index;
    DeleteItemFiles(tree, run, item);
    EXPECT_EQ(test::FileBytes(outside), "keep");
    EXPECT_EQ(tree.Count(), 2);
}

// The path's .TXT ending makes the item a chapter despite the case. Deleting it removes only that
// outside file, not the book folder of the same name.
TEST_F(LibraryOps, UpperCaseTextFileIsAChapterNeverABook) {
    // A book folder named like the file must survive the file's deletion.
    const int book = AddBook("CAP");
    AddChapter(book, "一");
    const GbkString file = dir.Sub("外部\\CAP.TXT");
    test::PutFile(file, "x");
    const int item = tree.AddLastChild(kNoItem, "CAP", file).index;

    FileDeletion deletion = DeleteItemFiles(tree, run, item);
    EXPECT_EQ(deletion.kind, DeletedKind::Chapter);
    EXPECT_FALSE(PathExists(file));
    EXPECT_TRUE(FileExists(ChapterFilePath(run, "CAP", Gbk("一"))));
}

// The imported book is deleted from a different run folder. Its folder and its chapter go, and the
// sibling file beside the folder stays.
TEST_F(LibraryOps, DeletingAnImportedBookRemovesOnlyItsOwnFolder) {
    const GbkString libRun = dir.Sub("run");
    const GbkString folder = dir.Sub("外部\\旧稿");
    test::PutFile(folder + Gbk("\\第一章.txt"), "a");
    test::PutFile(dir.Sub("外部\\keep.txt"), "k");
    const int book = tree.AddLastChild(kNoItem, Gbk("旧稿"), ImportedBookPath(folder)).index;
    tree.AddLastChild(book, Gbk("第一章"), folder + Gbk("\\第一章.txt"));

    FileDeletion deletion = DeleteItemFiles(tree, libRun, book);
    EXPECT_EQ(deletion.kind, DeletedKind::ImportedBook);
    EXPECT_EQ(deletion.result, DeleteResult::Deleted);
    EXPECT_FALSE(PathExists(folder));
    EXPECT_TRUE(FileExists(dir.Sub("外部\\keep.txt")));
    EXPECT_EQ(tree.Count(), 0);
}

// Each case is refused, yet the item is still taken out of the tree; only files are spared.
TEST_F(LibraryOps, BookDeletionsThatWouldHitTheLibraryItselfAreRefused) {
    const GbkString libRun = dir.Sub("run");
    test::PutFile(libRun + Gbk("\\书籍\\甲\\一.txt"), "a");
    test::PutFile(libRun + Gbk("\\配置\\a1.ini"), "b");
    struct Case {
        const char* name;
        GbkString path;
    };
    // The first three names would resolve to the books folder or above it. The imported paths
    // point at the run folder, its books or settings folders, or the folder above run.
    const Case cases[] = {
        {"..", BookFolderPath(libRun, "..")},
        {"", BookFolderPath(libRun, "")},
        {"    ", BookFolderPath(libRun, "    ")},
        {"run", ImportedBookPath(libRun)},
        {"books", ImportedBookPath(libRun + Gbk("\\书籍"))},
        {"settings", ImportedBookPath(libRun + Gbk("\\配置"))},
        {"above run", ImportedBookPath(dir.path())},
    };
    for (const Case& c : cases) {
        const int item = tree.AddLastChild(kNoItem, c.name, c.path).index;
        FileDeletion deletion = DeleteItemFiles(tree, libRun, item);
        EXPECT_EQ(deletion.result, DeleteResult::Refused) << c.name;
        EXPECT_EQ(deletion.removed.count, 1) << c.name;
    }
    EXPECT_EQ(test::FileBytes(libRun + Gbk("\\书籍\\甲\\一.txt")), "a");
    EXPECT_EQ(test::FileBytes(libRun + Gbk("\\配置\\a1.ini")), "b");
}

// Both ASCII spaces and U+3000 ideographic spaces are trimmed from each end. A name made only of
// spaces is refused.
TEST_F(LibraryOps, TypedNamesAreStoredWithoutTheSpacesAtTheirEnds) {
    const int book = AddBook(" \u3000卷 ");
    const int chapter = AddChapter(book, "\u3000 章\u3000");
    EXPECT_EQ(tree.Text(book), Gbk("卷"));
    EXPECT_EQ(tree.Path(book), BookFolderPath(run, Gbk("卷")));
    EXPECT_EQ(tree.Text(chapter), Gbk("章"));
    EXPECT_EQ(tree.Path(chapter), ChapterFilePath(run, Gbk("卷"), Gbk("章")));
    EXPECT_TRUE(FileExists(OutlineFilePath(run, Gbk("章"))));
    EXPECT_EQ(FinishNaming(tree, run, NewChapter(tree, book).index, Gbk(" \u3000 ")).outcome, NamingOutcome::Refused);
}

// An earlier build stored names with a leading space as typed; the tree files' reader
// trims the texts, so the items read "卷" and "章" while their paths keep the space.
TEST_F(LibraryOps, ALibraryWithLeadingSpacesFromAnEarlierBuildOpensAndDeletesItsOwnFiles) {
    const GbkString spaced = BookFolderPath(run, Gbk(" 卷"));
    test::PutFile(spaced + Gbk("\\ 章.txt"), "chapter");
    test::PutFile(OutlineFilePath(run, Gbk(" 章")), "outline");
    test::PutFile(NotesFilePath(run, Gbk(" 章")), "notes");
    test::PutFile(BookFolderPath(run, Gbk("卷")) + Gbk("\\章.txt"), "the other book");
    test::PutFile(OutlineFilePath(run, Gbk("章")), "the other outline");
    const GbkString a1 = dir.Sub("a1.ini"), a2 = dir.Sub("a2.ini");
    // a1 holds the texts of four items and a2 their paths: books at 0 and 2, chapters at 1 and 3,
    // and -1 marking the top level. The spaced and unspaced books and chapters are kept apart only
    // by their paths.
    test::PutFile(a1, Gbk("[章节]\r\n0= 卷^^-1\r\n1= 章^ 卷^0\r\n2=卷^^-1\r\n3=章^卷^2\r\n[次数]\r\n次数1=5\r\n"));
    test::PutFile(a2, Gbk("[章节]\r\n0=") + spaced + "^^-1\r\n1=" + spaced + Gbk("\\ 章.txt^") + spaced +
                          Gbk("^0\r\n2=") + BookFolderPath(run, Gbk("卷")) +
                          "^^-1\r\n3=" + ChapterFilePath(run, Gbk("卷"), Gbk("章")) + "^" +
                          BookFolderPath(run, Gbk("卷")) + Gbk("^2\r\n[次数]\r\n次数1=5\r\n"));
    tree = LoadTreeFiles(a1, a2);
    ASSERT_EQ(tree.Count(), 4);
    EXPECT_EQ(tree.Text(1), Gbk("章"));
    EXPECT_EQ(tree.Parent(1), 0);

    // The files are located from the stored path, which keeps the leading space, not from the
    // trimmed text, which would point at the other outline.
    const ChapterFiles files = ChapterFilesOf(tree, run, 1);
    EXPECT_EQ(test::FileBytes(files.chapter), "chapter");
    EXPECT_EQ(test::FileBytes(files.outline), "outline");
    EXPECT_EQ(test::FileBytes(files.notes), "notes");

    // A new chapter of that book goes into its own folder, not the other book's.
    const int added = AddChapter(0, "新");
    // The book's own spaced folder is used, taken from its path rather than from its trimmed text.
    EXPECT_EQ(tree.Path(added), spaced + Gbk("\\新.txt"));

    // Removes book 0 with its two chapters, leaving the unspaced book and its chapter, for two
    // items.
    FileDeletion deletion = DeleteItemFiles(tree, run, 0);
    EXPECT_EQ(deletion.result, DeleteResult::Deleted);
    EXPECT_FALSE(PathExists(spaced));
    EXPECT_EQ(test::FileBytes(BookFolderPath(run, Gbk("卷")) + Gbk("\\章.txt")), "the other book");
    EXPECT_EQ(test::FileBytes(OutlineFilePath(run, Gbk("章"))), "the other outline");
    ASSERT_EQ(tree.Count(), 2);

    // Deleting a chapter of that kind takes its own outline and notes, not another's.
    const int chapter = tree.AddLastChild(0, Gbk("章"), spaced + Gbk("\\ 章.txt")).index;
    test::PutFile(spaced + Gbk("\\ 章.txt"), "chapter");
    test::PutFile(OutlineFilePath(run, Gbk(" 章")), "outline");
    DeleteItemFiles(tree, run, chapter);
    EXPECT_FALSE(PathExists(OutlineFilePath(run, Gbk(" 章"))));
    EXPECT_EQ(test::FileBytes(OutlineFilePath(run, Gbk("章"))), "the other outline");
}

// The texts are written, in order, to the chapter file, the outline, and the notes. The copy is
// placed right after the chapter, at index 2, before 乙.
TEST_F(LibraryOps, ACopyBesideIsANewChapterOfTheSameBookUnderAFreeName) {
    const int book = AddBook("甲");
    const int chapter = AddChapter(book, "一");
    AddBook("乙");
    const std::string texts[3] = {"theirs", "plot", "notes"};
    const AddedItem first = AddCopyBeside(tree, run, chapter, texts);
    ASSERT_EQ(first.index, 2);
    EXPECT_EQ(first.parent, book);
    EXPECT_EQ(tree.Text(first.index), Gbk("一（外部修改）"));
    EXPECT_EQ(test::FileBytes(tree.Path(first.index)), "theirs");
    EXPECT_EQ(test::FileBytes(OutlineFilePath(run, Gbk("一（外部修改）"))), "plot");
    const AddedItem second = AddCopyBeside(tree, run, chapter, texts);
    // The suffixed name is now taken, so the next copy adds 2 to it.
    EXPECT_EQ(tree.Text(second.index), Gbk("一（外部修改）2"));
    // Given a book, nothing is added and kNoItem comes back.
    EXPECT_EQ(AddCopyBeside(tree, run, book, texts).index, kNoItem); // a book is no chapter
}

// Each adjacent pair of backslashes becomes one, and a leftover single one stays. For example,
// three become two, and four become two.
TEST(LibraryCommands, ExplorerCommandLineCollapsesDoubledBackslashes) {
    EXPECT_EQ(ExplorerCommandLine("D:\\\\a\\b.txt"), "explorer /n,/select,\"D:\\a\\b.txt\"");
    EXPECT_EQ(ExplorerCommandLine("D:\\\\\\a"), "explorer /n,/select,\"D:\\\\a\"");
    EXPECT_EQ(ExplorerCommandLine("\\\\\\\\srv"), "explorer /n,/select,\"\\\\srv\"");
    // 0x955C is one character; the backslash after it is a lone separator.
    EXPECT_EQ(ExplorerCommandLine("D:\\x\x95\\\\y"), "explorer /n,/select,\"D:\\x\x95\\\\y\"");
}

TEST(LibraryCommands, ExplorerCommandLineKeepsThePathInsideItsQuotes) {
    // From a damaged tree file: a quote or a line break would start further arguments.
    EXPECT_EQ(ExplorerCommandLine("D:\\a\" /e,C:\\"), "");
    EXPECT_EQ(ExplorerCommandLine("D:\\a\nb"), "");
    EXPECT_EQ(ExplorerCommandLine(""), "");
    // A trailing backslash would escape the closing quote; a trail byte 0x5C is not one.
    EXPECT_EQ(ExplorerCommandLine("D:\\book\\"), "explorer /n,/select,\"D:\\book\"");
    // Here the final 0x5C is the trail byte of 0x955C, so it is kept and not dropped as a trailing
    // separator.
    EXPECT_EQ(ExplorerCommandLine("D:\\\x95\\"), "explorer /n,/select,\"D:\\\x95\\\"");
}

// Tree order is 第一卷(0), its child 序章(1), then a top-level 序章(2). Search takes the first whole-name
// match in index order, so the prefix 序 finds nothing.
TEST(LibraryCommands, SearchFindsTheFirstItemOfThatNameOrSaysSo) {
    LibraryTree tree;
    const int book = tree.AddLastChild(kNoItem, Gbk("第一卷"), "p").index;
    tree.AddLastChild(book, Gbk("序章"), "p1");
    tree.AddLastChild(kNoItem, Gbk("序章"), "p2");
    EXPECT_EQ(FindByName(tree, Gbk("第一卷")).index, 0);
    EXPECT_EQ(FindByName(tree, Gbk("序章")).index, 1);
    SearchResult missing = FindByName(tree, Gbk("序"));
    EXPECT_EQ(missing.index, kNoItem);
    EXPECT_EQ(missing.message, "没有找到");
}

} // namespace
} // namespace moban
