// The versions window over the real main window: versions made through the store, shown,
// compared and restored into the chapter box.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "app/main_window_ids_win.h"
#include "base/codepage.h"
#include "editor/chapter_editor_win.h"
#include "main_window_fixture.h"
#include "versions/local_clock.h"
#include "versions/version_store.h"
#include "versions/versions_window_win.h"

namespace moban::test {
namespace {

class VersionsWindowTest : public MainWindowTest {
protected:
    void TearDown() override {
        if (HWND open = VersionsWindowHandle()) DestroyWindow(open);
        MainWindowTest::TearDown();
    }
    // A version of the chapter kept `ago` seconds before now; returns its time.
    std::int64_t Keep(const GbkString& chapter, const char* textUtf8, std::int64_t count, std::int64_t ago) {
        const std::int64_t now = SecondsNow();
        EXPECT_EQ(KeepVersion(dir.path(), chapter, G(textUtf8), count, now - ago, LocalUtcOffset(now), {}),
                  KeepOutcome::Kept);
        return now - ago;
    }
    HWND Menu(int id) {
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        Pump();
        return VersionsWindowHandle();
    }
    HWND Item(int id) const { return GetDlgItem(VersionsWindowHandle(), id); }
    void Click(int id) const {
        SendMessageW(VersionsWindowHandle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(id)));
    }
    void SelectRow(int row) const {
        ListView_SetItemState(Item(kIdVer列表), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    std::wstring Cell(int row, int column) const {
        wchar_t buf[256] = {};
        ListView_GetItemText(Item(kIdVer列表), row, column, buf, 256);
        return buf;
    }
    // Waits for the comparison made on the worker thread.
    bool Compared() {
        return PumpUntil([this] { return Text(Item(kIdVer说明)).find(W("与现在")) != std::wstring::npos; });
    }
    std::wstring Chapter(MainWindow& w) const { return Text(ChapterBox(*w.editor)); }
};

TEST_F(VersionsWindowTest, RestoresAVersionAsOneUndoableChangeKeepingTheTextItReplaces) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1); // 序章: "序章的正文\r\n第二行"
    Pump();
    // Saved, so the marker that loading puts there is gone and a restore must bring it back.
    ASSERT_TRUE(SaveChapter(*w.editor));
    ASSERT_EQ(Caption(), OpenCaption("序章"));
    const GbkString chapter = ChapterPath("序章");
    const std::int64_t oldest = Keep(chapter, "旧的正文\r\n第二行", 6, 3600);
    Keep(chapter, "较新的正文\r\n第二行\r\n第三行", 11, 1800);

    HWND window = Menu(kMenu历史版本);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindow(window, GW_OWNER), hwnd);
    EXPECT_TRUE(SkinOptionsOf(window).has_value());
    EXPECT_EQ(Text(window), W("历史版本"));
    // Newest first, with its count and the change against the version before it.
    ASSERT_EQ(ListView_GetItemCount(Item(kIdVer列表)), 2);
    EXPECT_EQ(Cell(0, 1), L"11");
    EXPECT_EQ(Cell(0, 2), L"+5");
    EXPECT_EQ(Cell(1, 1), L"6");
    EXPECT_EQ(Cell(1, 2), L"");
    EXPECT_EQ(Cell(1, 0), Utf8ToWide(LocalTimeText(oldest)));

    // The older one against the box's text: its first line changed, the second the same.
    SelectRow(1);
    ASSERT_TRUE(Compared()) << Text(Item(kIdVer说明));
    EXPECT_EQ(Text(Item(kIdVer说明)), W("与现在相比：－1 行，＋1 行"));
    const std::wstring shown = Text(Item(kIdVer正文));
    EXPECT_NE(shown.find(W("－旧的正文")), std::wstring::npos) << shown;
    EXPECT_NE(shown.find(W("＋序章的正文")), std::wstring::npos) << shown;
    EXPECT_NE(shown.find(W("第二行")), std::wstring::npos) << shown;
    // The preview is the version's own text.
    SendMessageW(Item(kIdVer对比), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(Item(kIdVer预览), BM_SETCHECK, BST_CHECKED, 0);
    Click(kIdVer预览);
    EXPECT_NE(Text(Item(kIdVer正文)).find(W("旧的正文")), std::wstring::npos);

    // Asked first: a cancel changes nothing.
    answer = IDCANCEL;
    Click(kIdVer恢复);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Chapter(w), W("序章的正文\r\n第二行"));

    answer = IDOK;
    Click(kIdVer恢复);
    Pump();
    EXPECT_EQ(Chapter(w), W("旧的正文\r\n第二行"));
    EXPECT_EQ(Caption(), OpenCaption("序章") + L" *");
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("序章的正文\r\n第二行")) << "not saved until the author saves";
    EXPECT_FALSE(w.editor->writing.keeper.session.HasPending()) << "a restore is no writing";
    // The text it replaced is the newest version now, and the list shows it.
    const ChapterVersions versions = ListVersions(dir.path(), chapter);
    ASSERT_EQ(versions.items.size(), 3u);
    EXPECT_EQ(ReadVersion(versions, versions.items.back()), G("序章的正文\r\n第二行"));
    EXPECT_EQ(ListView_GetItemCount(Item(kIdVer列表)), 3);

    // Ctrl+Z in the chapter box takes the restore back in one step.
    SendMessageW(ChapterBox(*w.editor), EM_UNDO, 0, 0);
    EXPECT_EQ(Chapter(w), W("序章的正文\r\n第二行"));
}

TEST_F(VersionsWindowTest, KeysEnterAsksEscCloses) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Pump();
    Keep(ChapterPath("序章"), "旧的正文", 4, 600);
    HWND window = Menu(kMenu历史版本);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Compared());
    auto key = [](HWND target, WPARAM vk) {
        MSG msg = {target, WM_KEYDOWN, vk, 0};
        return PreTranslateVersionsKeys(msg);
    };
    EXPECT_FALSE(key(ChapterBox(*w.editor), VK_RETURN)) << "keys of the chapter box pass";
    answer = IDCANCEL;
    EXPECT_TRUE(key(Item(kIdVer列表), VK_RETURN));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "恢复");
    EXPECT_EQ(Chapter(w), W("序章的正文\r\n第二行"));
    EXPECT_TRUE(key(Item(kIdVer列表), VK_ESCAPE));
    Pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(VersionsWindowHandle(), nullptr);
}

// From the chapter tree's menu on a chapter: that chapter opens, its versions show.
TEST_F(VersionsWindowTest, TheTreeMenuShowsTheSelectedChaptersVersions) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Pump();
    Keep(ChapterPath("第一章"), "第一章的草稿", 6, 600);
    SelectChapterTreeItem(*w.tree, 2);
    ASSERT_NE(Menu(kMenu章节历史版本), nullptr);
    EXPECT_EQ(w.editor->chapterFilePath, ChapterPath("第一章"));
    ASSERT_EQ(ListView_GetItemCount(Item(kIdVer列表)), 1);
    EXPECT_EQ(Cell(0, 1), L"6");
}

// A deleted chapter's versions stay listed, and one comes back as a new chapter of the
// selected book, under a name that takes no other chapter's file.
TEST_F(VersionsWindowTest, ADeletedChaptersVersionComesBackAsANewChapter) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Pump();
    const GbkString gone = dir.path() + G("\\书籍\\第一卷\\旧章.txt");
    Keep(gone, "删掉的一章", 5, 600);
    Put("书籍\\第一卷\\旧章（恢复）.txt", G("别的章节"));
    HWND window = Menu(kMenu历史版本);
    ASSERT_NE(window, nullptr);
    HWND combo = Item(kIdVer章节);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdVer章节, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    ASSERT_EQ(ListView_GetItemCount(Item(kIdVer列表)), 1);
    EXPECT_EQ(Text(Item(kIdVer恢复)), W("恢复为新章节"));

    SelectChapterTreeItem(*w.tree, 0); // the book
    answer = IDOK;
    Click(kIdVer恢复);
    Pump();
    ASSERT_EQ(w.library.Count(), 4);
    EXPECT_EQ(w.library.Text(3), G("旧章（恢复2）"));
    EXPECT_EQ(Read("书籍\\第一卷\\旧章（恢复2）.txt"), G("删掉的一章"));
    EXPECT_EQ(Read("书籍\\第一卷\\旧章（恢复）.txt"), G("别的章节"));
    EXPECT_NE(Read("配置\\a1.ini").find(G("旧章（恢复2）")), std::string::npos) << "the tree files were saved";
    EXPECT_EQ(Chapter(w), W("序章的正文\r\n第二行")) << "the open chapter is left alone";
}

} // namespace
} // namespace moban::test
