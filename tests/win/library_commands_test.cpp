// The library commands of the chapter tree, driven through the real tree control.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "app/main_window_ids_win.h"
#include "base/files.h"
#include "editor/chapter_editor_win.h"
#include "library/chapter_tree_win.h"
#include "library/library_commands_win.h"
#include "main_window_fixture.h"

namespace moban::test {
namespace {

// Each test opens a fresh window over the fixture's temporary folder. Items are addressed by their
// pre-order index in the library model, which is the same index the tree helpers take.
class LibraryCommands : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A color.ini holding 次数=1 makes the start look like a later run. The first-start question
        // box is then not shown, so `boxes` begins empty for the counts the tests check.
        Put("配置\\color.ini", G("[第几次]\r\n次数=1\r\n"));
    }
    void TearDown() override {
        // The import test hands over the address of one of its locals. The override is cleared
        // here so it does not outlive that test.
        SetFolderChoiceForTests(nullptr);
        MainWindowTest::TearDown();
    }
    // The command is sent, not posted, so it has been handled when Menu returns; anything it posts
    // in turn still needs Pump.
    void Menu(int id) { SendMessageW(hwnd, WM_COMMAND, id, 0); }
    // Types a name into the tree's label editor and ends the edit as Enter (or Esc) would.
    void Name(MainWindow& w, const char* name, bool cancel = false) {
        // The label editor must already be open, started by the command that made the new item;
        // the ASSERT returns only from Name, not from the calling test.
        HWND edit = TreeView_GetEditControl(w.tree->树型框1);
        ASSERT_NE(edit, nullptr) << "no label editor open";
        if (!cancel) SetWindowTextW(edit, W(name).c_str());
        // The second argument is the cancel flag: TRUE drops the typed text as Esc does, FALSE
        // commits it as Enter does.
        TreeView_EndEditLabelNow(w.tree->树型框1, cancel);
        // Lets messages posted while the edit ends be handled before the test looks at the model.
        Pump();
    }
    void NewBook(MainWindow& w, const char* name) {
        Menu(kMenu新建书籍);
        Name(w, name);
    }
    // `selected` is a model index, and where the new chapter goes follows from which item is
    // selected.
    void NewChapter(MainWindow& w, int selected, const char* name) {
        SelectChapterTreeItem(*w.tree, selected);
        Menu(kMenu新建章节);
        Name(w, name);
    }
    // The tree control shows the model item for item, in the same order, walked in the
    // control itself (pre-order, collapsed children included).
    void ExpectControlMatchesModel(MainWindow& w) {
        HWND tree = w.tree->树型框1;
        // Equal counts, plus a match at each of the model's indices, mean the control holds
        // nothing extra.
        ASSERT_EQ(static_cast<int>(TreeView_GetCount(tree)), w.library.Count());
        HTREEITEM it = TreeView_GetRoot(tree);
        for (int i = 0; i < w.library.Count(); ++i) {
            ASSERT_NE(it, nullptr);
            // The handle the tree helpers map index i to must be the i-th item in the control's
            // own order.
            EXPECT_EQ(it, ChapterTreeItemAt(*w.tree, i)) << "item " << i;
            wchar_t buf[512] = {};
            TVITEMW item = {TVIF_TEXT, it};
            item.pszText = buf;
            item.cchTextMax = 512;
            TreeView_GetItem(tree, &item);
            // The control holds wide text, which is converted to GBK to compare with the model's
            // text.
            EXPECT_EQ(WideToGbk(buf), w.library.Text(i)) << "item " << i;
            // Pre-order step: go to the first child; failing that, to the next sibling, climbing
            // to the parent until one has a sibling. For books A (chapters B, C) then D: A→B, B→C,
            // C has neither so climb to A, whose sibling is D.
            HTREEITEM next = TreeView_GetChild(tree, it);
            // Climbing past the root leaves `it` null, which ends this loop with `next` null. The
            // ASSERT at the loop head then fails if the model still has items.
            while (!next && it) {
                next = TreeView_GetNextSibling(tree, it);
                if (!next) it = TreeView_GetParent(tree, it);
            }
            it = next;
        }
    }
    void DropOnTree(MainWindow& w, const GbkString& path) {
        std::wstring wide = GbkToWide(path);
        // The block is the header, then the path, then two wide NULs: one ends the path and one
        // ends the list.
        std::size_t bytes = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
        // GHND zero-fills the block, so both terminators are already in place after the copy.
        HGLOBAL mem = GlobalAlloc(GHND, bytes);
        auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
        // pFiles is the offset of the file list from the start of the block; here the list sits
        // right after the header.
        df->pFiles = sizeof(DROPFILES);
        df->fWide = TRUE;
        std::copy(wide.begin(), wide.end(), reinterpret_cast<wchar_t*>(df + 1));
        GlobalUnlock(mem);
        // Sent straight to the tree control, whose WM_DROPFILES handling receives the block handle
        // as wParam.
        SendMessageW(w.tree->树型框1, WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0);
    }
    std::string Book(const char* name) const { return dir.Sub("书籍\\") + G(name); }
};

TEST_F(LibraryCommands, NewBooksAndChaptersLandAtTheEndOfTheirBook) {
    MainWindow& w = Open();
    NewBook(w, "第一卷");
    NewChapter(w, 0, "序章");
    NewChapter(w, 1, "第一章"); // a chapter selected: the new one goes to the end of its book
    NewBook(w, "第二卷");
    // Indices at this point are 第一卷 0, 序章 1, 第一章 2, 第二卷 3. Selecting 1 puts 第二章 at index 3, after
    // 第一章, and moves 第二卷 to 4.
    NewChapter(w, 1, "第二章");
    ASSERT_EQ(w.library.Count(), 5);
    EXPECT_EQ(w.library.Text(3), G("第二章"));
    EXPECT_EQ(w.library.Path(3), Book("第一卷") + G("\\第二章.txt"));
    EXPECT_EQ(w.library.Path(4), Book("第二卷"));
    // A new chapter comes with an empty text file, plus empty outline and notes files in 配置 named
    // after the chapter.
    EXPECT_EQ(Read("书籍\\第一卷\\第二章.txt"), "");
    EXPECT_EQ(Read("配置\\情节\\第二章情节.txt"), "");
    EXPECT_EQ(Read("配置\\便签\\第二章便签.txt"), "");
    EXPECT_FALSE(FolderExists(Book("第二卷"))); // a book's folder comes with its first chapter
    ExpectControlMatchesModel(w);
    // The save writes the tree files too, so the next start reads all five items back.
    ASSERT_TRUE(SaveChapter(*w.editor));
    Close();
    MainWindow& again = Open();
    ASSERT_EQ(again.library.Count(), 5);
    EXPECT_EQ(again.library.Path(3), Book("第一卷") + G("\\第二章.txt"));
}

// A name typed with spaces at its ends is stored, shown and read back without them, so
// what the tree files keep is what the next start reads.
TEST_F(LibraryCommands, NamesTypedWithSpacesAtTheirEndsAreShownAndStoredTrimmed) {
    MainWindow& w = Open();
    // U+3000 is trimmed as well as the ASCII space.
    NewBook(w, " 卷\u3000");
    NewChapter(w, 0, "\u3000 章 ");
    ASSERT_EQ(w.library.Count(), 2);
    EXPECT_EQ(w.library.Text(0), G("卷"));
    EXPECT_EQ(w.library.Path(1), Book("卷") + G("\\章.txt"));
    ExpectControlMatchesModel(w);
    ASSERT_TRUE(SaveChapter(*w.editor));
    Close();
    MainWindow& again = Open();
    ASSERT_EQ(again.library.Count(), 2);
    EXPECT_EQ(again.library.Text(1), G("章"));
    EXPECT_EQ(again.library.Path(1), Book("卷") + G("\\章.txt"));
}

TEST_F(LibraryCommands, ExistingItemsCannotBeRenamedAndNothingSelectedAddsNothing) {
    MainWindow& w = Open();
    NewBook(w, "第一卷");
    SelectChapterTreeItem(*w.tree, 0);
    // TreeView_EditLabel returns null when the label edit is refused, as it is for an item that
    // already exists.
    EXPECT_EQ(TreeView_EditLabel(w.tree->树型框1, ChapterTreeItemAt(*w.tree, 0)), nullptr);
    // With no selection the command has nothing to add under.
    TreeView_SelectItem(w.tree->树型框1, nullptr);
    Menu(kMenu新建章节);
    EXPECT_EQ(w.library.Count(), 1);
    EXPECT_FALSE(w.tree->namingNewItem);
    // Still refused: the command that added nothing left no naming state behind.
    EXPECT_EQ(TreeView_EditLabel(w.tree->树型框1, ChapterTreeItemAt(*w.tree, 0)), nullptr);
}

TEST_F(LibraryCommands, CancelledOrRefusedNamesMakeNothing) {
    MainWindow& w = Open();
    NewBook(w, "第一卷");
    SelectChapterTreeItem(*w.tree, 0);
    Menu(kMenu新建章节);
    Name(w, "", true); // Esc keeps the placeholder: taken as a cancelled creation
    Pump();
    EXPECT_EQ(w.library.Count(), 1);
    ExpectControlMatchesModel(w);
    const std::string tooLong(300, 'a');
    // The names include path separators, a dot-only name, Windows reserved device names, a
    // trailing dot, a colon, a question mark, a name that is blank once trimmed, and a
    // 300-character name.
    for (const char* bad : {"a\\b", "..", "CON", "名字.", "a:b", "a?b", "   ", "COM0", "LPT²", tooLong.c_str()}) {
        // Cleared each round so each refusal must show exactly one message.
        boxes.clear();
        NewChapter(w, 0, bad);
        Pump();
        EXPECT_EQ(w.library.Count(), 1) << bad;
        EXPECT_EQ(boxes.size(), 1u) << bad;
    }
    ExpectControlMatchesModel(w);
    // No refused name left a book folder or an outline folder behind.
    EXPECT_FALSE(FolderExists(Book("第一卷")));
    EXPECT_FALSE(PathExists(dir.Sub("配置\\情节")));

    // A good name whose files cannot be made: said so, and no chapter without its files.
    Put("配置\\便签", "a file where the notes folder goes");
    boxes.clear();
    // A file named 便签 sits where the notes folder must be made, so the notes file cannot be
    // created. The chapter is then not added, and its text file is not left behind.
    NewChapter(w, 0, "一");
    Pump();
    EXPECT_EQ(w.library.Count(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("便签"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(PathExists(Book("第一卷") + G("\\一.txt")));
    ExpectControlMatchesModel(w);
}

TEST_F(LibraryCommands, SameNamedChaptersShareOutlineAndDeleteSourceRemovesIt) {
    MainWindow& w = Open();
    NewBook(w, "甲");
    NewChapter(w, 0, "第一章");
    NewBook(w, "乙");
    // Outline files are keyed by chapter name alone, so 乙's 第一章 finds the outline that 甲's chapter
    // already has.
    Put("配置\\情节\\第一章情节.txt", G("共用的大纲"));
    NewChapter(w, 2, "第一章");
    EXPECT_EQ(Read("配置\\情节\\第一章情节.txt"), G("共用的大纲")); // kept, not emptied
    // IDOK confirms the question box.
    answer = IDOK;
    // Indices are 甲 0, its 第一章 1, 乙 2, its 第一章 3.
    SelectChapterTreeItem(*w.tree, 3);
    Menu(kMenu删除源文件);
    EXPECT_EQ(boxes.back().text, "是否删除源文件？");
    EXPECT_EQ(boxes.back().caption, "信息：");
    EXPECT_FALSE(FileExists(Book("乙") + G("\\第一章.txt")));
    // The outline named after the chapter goes with it, even though 甲 still has a chapter of that
    // name.
    EXPECT_FALSE(FileExists(dir.Sub("配置\\情节\\第一章情节.txt")));
    EXPECT_TRUE(FileExists(Book("甲") + G("\\第一章.txt")));
    EXPECT_EQ(w.library.Count(), 3);
    ExpectControlMatchesModel(w);
    // "删除" takes the item out of the tree and leaves the files.
    SelectChapterTreeItem(*w.tree, 0);
    // Deleting a book takes its chapters out of the tree with it: 3 items become 1, with only 乙
    // left.
    Menu(kMenu删除);
    EXPECT_EQ(boxes.back().text, "确定删除？");
    EXPECT_EQ(w.library.Count(), 1);
    EXPECT_TRUE(FileExists(Book("甲") + G("\\第一章.txt")));
    ExpectControlMatchesModel(w);
}

TEST_F(LibraryCommands, ImportByFolderBrowserAndByDrop) {
    Put("外部\\第一章.txt", G("一"));
    Put("外部\\第二章.txt", G("二"));
    // Only .txt files are taken, matched without regard to case: readme.md is left out, and
    // CHAPTER.TXT comes in as CHAPTER.
    Put("外部\\readme.md", "x");
    Put("外部\\CHAPTER.TXT", "x");
    Put("散稿\\番外.txt", G("番外"));
    MainWindow& w = Open();
    NewBook(w, "甲");
    NewChapter(w, 0, "一");
    GbkString folder = dir.Sub("外部");
    SetFolderChoiceForTests(&folder);
    Menu(kMenu读入文件);
    // The six items are 甲, 一, then the imported book 外部 with its three chapters.
    ASSERT_EQ(w.library.Count(), 6);
    EXPECT_EQ(w.library.Text(2), G("外部"));
    // The imported book's path is its folder with a ^ after it.
    EXPECT_EQ(w.library.Path(2), folder + "^");
    std::vector<GbkString> chapters;
    for (int i : w.library.Children(2))
        chapters.push_back(w.library.Text(i));
    // Both sides are sorted because the chapters arrive in the system's listing order.
    std::vector<GbkString> expected = {"CHAPTER", G("第一章"), G("第二章")};
    std::sort(chapters.begin(), chapters.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(chapters, expected); // the system's listing order, whatever it is
    NewBook(w, "丙");
    // A file dropped while a chapter of the second of three books is selected joins that book.
    SelectChapterTreeItem(*w.tree, 3);
    DropOnTree(w, dir.Sub("散稿\\番外.txt"));
    // Indices before the drop are 甲 0, 一 1, 外部 2, its chapters 3–5, 丙 6. The drop lands at the end
    // of 外部 as 6, and 丙 moves to 7.
    ASSERT_EQ(w.library.Count(), 8);
    EXPECT_EQ(w.library.Text(6), G("番外"));
    EXPECT_EQ(w.library.Parent(6), 2);
    // The item points at the dropped file where it lies.
    EXPECT_EQ(w.library.Path(6), dir.Sub("散稿\\番外.txt"));
    ExpectControlMatchesModel(w);
    // A cancelled folder browser imports nothing.
    GbkString none;
    // An empty folder choice is what a cancelled browser gives.
    SetFolderChoiceForTests(&none);
    Menu(kMenu读入文件);
    EXPECT_EQ(w.library.Count(), 8);
}

TEST_F(LibraryCommands, SearchBoxSelectsTheFirstExactMatchOrSaysNotFound) {
    MainWindow& w = Open();
    NewBook(w, "甲");
    NewChapter(w, 0, "重名");
    NewBook(w, "乙");
    NewChapter(w, 2, "重名");
    SetWindowTextW(w.tree->编辑框查找树形框, W("重名").c_str());
    SendMessageW(w.tree->编辑框查找树形框, WM_KEYDOWN, VK_RETURN, 0);
    // The first item in tree order named exactly 重名 wins: index 1 in 甲, not index 3 in 乙.
    EXPECT_EQ(SelectedChapterTreeItem(*w.tree), 1);
    SetWindowTextW(w.tree->编辑框查找树形框, W("乙").c_str());
    SendMessageW(w.tree->编辑框查找树形框, WM_KEYDOWN, VK_RETURN, 0);
    // Books are matched too: 乙 is index 2.
    EXPECT_EQ(SelectedChapterTreeItem(*w.tree), 2);
    boxes.clear();
    SetWindowTextW(w.tree->编辑框查找树形框, W("不存在").c_str());
    SendMessageW(w.tree->编辑框查找树形框, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "没有找到");
    EXPECT_EQ(boxes[0].caption, "提示");
}

} // namespace
} // namespace moban::test

namespace moban::test {
namespace {

TEST_F(LibraryCommands, AFolderOfThousandsOfFilesImportsWithBothTreesInStep) {
    const int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        Put(("大书\\第" + std::to_string(i) + "章.txt").c_str(), "x");
    // A name with spaces and dots, and an upper-case extension, are imported like the rest.
    Put("大书\\第 1.2 节.txt", "x");
    Put("大书\\notes.TXT", "x");
    MainWindow& w = Open();
    NewBook(w, "甲");
    // Imported straight from the path, without the folder browser.
    ImportIntoLibrary(*w.tree, dir.Sub("大书"));
    // The total is 甲, the imported book 大书, and its 3002 chapters.
    ASSERT_EQ(w.library.Count(), 1 + 1 + kFiles + 2);
    // The imported book is index 1 because 甲 has no chapters.
    EXPECT_EQ(static_cast<int>(w.library.Children(1).size()), kFiles + 2);
    ExpectControlMatchesModel(w);
}

} // namespace
} // namespace moban::test

namespace moban::test {
namespace {

TEST_F(LibraryCommands, DeletingABooksFilesTakesItsFolderAndKeepsItsChaptersNotes) {
    MainWindow& w = Open();
    NewBook(w, "旧书");
    NewChapter(w, 0, "旧章");
    // A subfolder with a file in it, so the book folder is not empty when it is removed.
    Put("书籍\\旧书\\附图\\a.txt", "x");
    ASSERT_TRUE(FolderExists(Book("旧书")));
    answer = IDOK;
    SelectChapterTreeItem(*w.tree, 0);
    Menu(kMenu删除源文件);
    EXPECT_FALSE(PathExists(Book("旧书")));
    // Only the book's own folder goes; the 书籍 folder above it stays.
    EXPECT_TRUE(FolderExists(dir.Sub("书籍")));
    // Outline files live in 配置, outside the book folder, and are kept.
    EXPECT_TRUE(FileExists(dir.Sub("配置\\情节\\旧章情节.txt")));
    EXPECT_EQ(w.library.Count(), 0);
    ExpectControlMatchesModel(w);
}

} // namespace
} // namespace moban::test
