// 全书查找替换 driven through the real main window: the open chapter saved before the search,
// a match opened and selected, replace-all with the open chapter changed in its box.
#include <windows.h>
#include <commctrl.h>

#include "app/find_all_commands_win.h"
#include "booksearch/book_search.h"
#include "booksearch/find_all_window_win.h"
#include "main_window_fixture.h"
#include "versions/version_store.h"

namespace moban::test {
namespace {

class FindAllWindowTest : public MainWindowTest {
protected:
    void TearDown() override {
        // Destroys the search window before the base TearDown takes the main window down.
        if (HWND w = FindAllWindowHandle()) DestroyWindow(w);
        MainWindowTest::TearDown();
    }
    HWND Child(int id) { return GetDlgItem(FindAllWindowHandle(), id); }
    void Click(int id) {
        // Mirrors a real click: BN_CLICKED with the button's id and its own handle as lParam.
        SendMessageW(FindAllWindowHandle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Child(id)));
    }
    bool WaitIdle() {
        // Pumps messages while the search runs; false if it is still busy when the limit passes.
        return PumpUntil([] { return !FindAllBusy(); }, 20000);
    }
    void Activate(int row) {
        // Builds the LVN_ITEMACTIVATE notification the list sends when a row is activated.
        NMITEMACTIVATE nm = {};
        nm.hdr = {Child(kIdFa结果), static_cast<UINT_PTR>(kIdFa结果), static_cast<UINT>(LVN_ITEMACTIVATE)};
        nm.iItem = row;
        SendMessageW(FindAllWindowHandle(), WM_NOTIFY, kIdFa结果, reinterpret_cast<LPARAM>(&nm));
    }
    std::wstring Cell(int row, int column) {
        // Cell text is cut at 511 characters plus the null.
        wchar_t buffer[512] = {};
        ListView_GetItemText(Child(kIdFa结果), row, column, buffer, 512);
        return buffer;
    }
};

TEST_F(FindAllWindowTest, FindsInTheSavedBookAndOpensAMatchSelected) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    // Typed and not yet saved: the search sees it.
    SetChapterText(*w.editor, GbkView(G("序章的正文\r\n正文在第二行")), true);
    SendMessageW(hwnd, WM_COMMAND, kMenu全书查找替换, 0);
    ASSERT_NE(FindAllWindowHandle(), nullptr);
    SetWindowTextW(Child(kIdFa查找内容), W("正文").c_str());
    Click(kIdFa查找);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(FindAllRowCount(), 3u);
    EXPECT_EQ(Cell(0, 0), W("第一卷"));
    EXPECT_EQ(Cell(1, 1), W("序章"));
    EXPECT_EQ(Cell(1, 2), L"2");
    EXPECT_EQ(Cell(1, 3), W("正文在第二行"));
    EXPECT_EQ(Cell(2, 1), W("第一章"));
    // The chapter was written to disk before the search ran.
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("序章的正文\r\n正文在第二行"));

    Activate(2);
    // Activating a row opens the chapter it belongs to in the editor.
    EXPECT_EQ(w.editor->chapterFilePath, ChapterPath("第一章"));
    DWORD start = 0, end = 0;
    SendMessageW(w.editor->编辑框文本, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 4u); // 第一章的|正文|
    EXPECT_EQ(end, 6u);
}

TEST_F(FindAllWindowTest, ReplaceAllAsksOnceVersionsTheChaptersAndChangesTheOpenOneInItsBox) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 2); // 第一章 open
    SendMessageW(hwnd, WM_COMMAND, kMenu全书查找替换, 0);
    SetWindowTextW(Child(kIdFa查找内容), W("正文").c_str());
    SetWindowTextW(Child(kIdFa替换内容), W("内容").c_str());
    // The fixture answers message boxes with IDOK and records each one in boxes.
    answer = IDOK;
    Click(kIdFa全部替换);
    // Waits for both the confirmation and the result message box, and for the replace to finish.
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() >= 2 && !FindAllBusy(); }, 20000));
    EXPECT_NE(boxes[0].text.find("共 2 处，在 2 章中"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("已替换 2 处，共 2 章"), std::string::npos) << boxes[1].text;
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("序章的内容\r\n第二行"));
    EXPECT_EQ(Read("书籍\\第一卷\\第一章.txt"), G("第一章的内容"));
    for (const char* name : {"序章", "第一章"}) {
        const ChapterVersions versions = ListVersions(dir.path(), ChapterPath(name));
        // Each replaced chapter gets exactly one kept version.
        ASSERT_EQ(versions.items.size(), 1u) << name;
    }
    HWND box = w.editor->编辑框文本;
    EXPECT_EQ(Text(box), W("第一章的内容"));
    // Undo brings the old text back, so the open chapter was changed in its box as an undoable
    // edit.
    SendMessageW(box, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(box), W("第一章的正文"));
    EXPECT_TRUE(IsWindowEnabled(hwnd));
}

// A read-only chapter file is listed and the others are still done.
TEST(FindAllFiles, ReadOnlyChapterIsListedAndTheOthersDone) {
    TempDir dir;
    std::vector<SearchChapter> chapters;
    for (const char* name : {"1", "2", "3"}) {
        chapters.push_back({Gbk("书"), Gbk(name), dir.Sub("书籍\\书\\") + name + ".txt"});
        PutFile(chapters.back().path, Gbk("林风"));
    }
    // Read-only makes the write of chapter index 1 fail, while 0 and 2 are still written.
    ASSERT_TRUE(SetFileAttributesW(GbkToWide(chapters[1].path).c_str(), FILE_ATTRIBUTE_READONLY));
    ReplaceRequest request;
    request.run = dir.path();
    request.needle = Gbk("林风");
    request.replacement = Gbk("萧炎");
    const ReplaceReport report = ReplaceAcross(chapters, request);
    // Restores the attribute before the checks, so TempDir can delete the file.
    SetFileAttributesW(GbkToWide(chapters[1].path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(report.chaptersChanged, 2u);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].chapter, 1u);
    EXPECT_EQ(report.failed[0].why, ReplaceFailure::WriteFailed);
    EXPECT_EQ(FileBytes(chapters[1].path), Gbk("林风"));
    EXPECT_EQ(FileBytes(chapters[2].path), Gbk("萧炎"));
}

} // namespace
} // namespace moban::test
