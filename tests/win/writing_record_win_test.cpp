// The writing record as the chapter editor keeps it: which changes of the chapter box are the
// author's writing, the file at a save, and the window "写作统计".
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "app/main_menus_win.h"
#include "app/main_window_ids_win.h"
#include "app/writing_today_win.h"
#include "editor/chapter_editor_win.h"
#include "history/writing_stats_window_win.h"
#include "library/library_commands_win.h"
#include "main_window_fixture.h"
#include "tools/find_replace_window_win.h"

namespace moban::test {
namespace {

class WritingRecordWin : public MainWindowTest {
protected:
    void TearDown() override {
        if (HWND find = FindReplaceWindowHandle()) DestroyWindow(find);
        if (HWND stats = WritingStatsWindowHandle()) DestroyWindow(stats);
        MainWindowTest::TearDown();
    }
    // Everything recorded since start, all days and books together.
    static DayCounts Recorded(MainWindow& w) {
        return TotalOf(w.editor->writing.keeper.Current(), INT32_MIN, INT32_MAX);
    }
    static void Command(HWND window, int id) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    }
    static void TypeChars(HWND box, const wchar_t* text) {
        for (const wchar_t* c = text; *c; ++c)
            SendMessageW(box, WM_CHAR, *c, 1);
    }
    static void Paste(HWND box, const std::wstring& text) {
        ASSERT_TRUE(OpenClipboard(box));
        EmptyClipboard();
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        memcpy(GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(mem);
        SetClipboardData(CF_UNICODETEXT, mem);
        CloseClipboard();
        SendMessageW(box, WM_PASTE, 0, 0);
    }
};

// Each step of one sitting, and what it must add to the record (added, removed).
TEST_F(WritingRecordWin, OnlyTheAuthorsOwnChangesAreWriting) {
    PutLibrary();
    Put("外来\\外来的一章.txt", G("别人写好的五千字"));
    MainWindow& w = Open();
    HWND box = ChapterBox(*w.editor);
    struct Step {
        const char* what;
        std::function<void()> run;
        std::int64_t added, removed;
    };
    const Step steps[] = {
        {"opening a chapter", [&] { DoubleClick(w, 1); }, 0, 0},
        {"typing three characters and a comma",
         [&] {
             SendMessageW(box, EM_SETSEL, 0, 0);
             TypeChars(box, W("好的，再").c_str());
         },
         3, 0},
        {"pasting", [&] { Paste(box, W("粘贴进来的九个字啊")); }, 9, 0},
        {"deleting a selection of four",
         [&] {
             SendMessageW(box, EM_SETSEL, 0, 5); // 好的，再粘 (the comma counts for nothing)
             SendMessageW(box, WM_CLEAR, 0, 0);
         },
         0, 4},
        {"undo brings them back", [&] { SendMessageW(box, WM_UNDO, 0, 0); }, 4, 0},
        {"全部替换 the author asked for",
         [&] {
             Command(hwnd, kId按钮查找);
             HWND find = FindReplaceWindowHandle();
             ASSERT_NE(find, nullptr);
             SetWindowTextW(GetDlgItem(find, kIdFind编辑框1), W("正文").c_str());
             SetWindowTextW(GetDlgItem(find, kIdFind编辑框2), W("正式的文字").c_str());
             Command(find, kIdFind按钮3);
             DestroyWindow(find);
         },
         3, 0},
        {"opening another chapter", [&] { DoubleClick(w, 2); }, 0, 0},
        {"importing a folder and opening its chapter",
         [&] {
             ImportIntoLibrary(*w.tree, dir.Sub("外来"));
             DoubleClick(w, w.library.Count() - 1);
         },
         0, 0},
        {"清空 the author pressed", [&] { Command(hwnd, kId按钮清空); }, 0, 8},
    };
    for (const Step& s : steps) {
        const DayCounts before = Recorded(w);
        s.run();
        const DayCounts after = Recorded(w);
        EXPECT_EQ(after.added - before.added, s.added) << s.what;
        EXPECT_EQ(after.removed - before.removed, s.removed) << s.what;
    }
    EXPECT_EQ(Text(box), L""); // the last step emptied the imported chapter
    // The two books each have their own lines.
    const auto books = BookTotals(w.editor->writing.keeper.Current(), INT32_MIN, INT32_MAX);
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].first, G("第一卷"));
}

TEST_F(WritingRecordWin, ASaveWritesTheRecordAndTheWindowShowsIt) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    HWND box = ChapterBox(*w.editor);
    SendMessageW(box, EM_SETSEL, 0, 0);
    TypeChars(box, W("今天写了六个字").c_str());
    EXPECT_EQ(Read("配置\\码字统计.csv"), "<missing>"); // in memory until a save or 30 seconds
    OnMenuCommand(w, kMenu保存);
    const WritingRecord onDisk = WritingRecord::Parse(Read("配置\\码字统计.csv"));
    EXPECT_EQ(TotalOf(onDisk, INT32_MIN, INT32_MAX).added, 7);
    EXPECT_FALSE(w.editor->writing.keeper.session.HasPending());

    // The main window's line and the tray tip follow at the record's next tick.
    SendMessageW(hwnd, WM_TIMER, kWritingRecordTimer, 0);
    EXPECT_EQ(WritingToday(*w.editor).Net(), 7);

    OnMenuCommand(w, kMenu写作统计);
    HWND stats = WritingStatsWindowHandle();
    ASSERT_NE(stats, nullptr);
    UpdateWindow(stats);
    EXPECT_EQ(Text(stats), W("写作统计"));
    EXPECT_NE(WritingStatsSummary(stats).find(W("净增 7 字")), std::wstring::npos);
    // Today is the last bar of the 30 days; its value shows under the mouse.
    RECT client;
    GetClientRect(stats, &client);
    const std::wstring hover = WritingStatsHoverText(stats, {client.right - 30, 314});
    EXPECT_NE(hover.find(W("净增 7 字")), std::wstring::npos) << WideToGbk(hover);
    EXPECT_EQ(WritingStatsHoverText(stats, {client.right - 30, 20}), L""); // over the caption
    SetWritingStatsRange(stats, WritingRange::Months12);
    EXPECT_NE(WritingStatsHoverText(stats, {client.right - 30, 314}).find(W("月  净增 7 字")), std::wstring::npos);

    // Exported for a spreadsheet: UTF-8 with a byte-order mark.
    const GbkString csv = dir.Sub("导出.csv");
    ASSERT_TRUE(ExportWritingStats(stats, csv));
    const std::string bytes = FileBytes(csv);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("第一卷,7,0,7,1"), std::string::npos) << bytes;
}

} // namespace
} // namespace moban::test
