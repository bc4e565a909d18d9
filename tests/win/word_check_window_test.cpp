// The window "检查" over the real main window: hits of the word lists shown, selected in the
// chapter box, and typos fixed as undoable changes after a version.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "app/word_check_commands_win.h"
#include "base/codepage.h"
#include "editor/chapter_editor_win.h"
#include "main_window_fixture.h"
#include "versions/version_store.h"
#include "wordlists/word_check_window_win.h"
#include "wordlists/word_lists.h"

namespace moban::test {
namespace {

class WordCheckWindowTest : public MainWindowTest {
protected:
    void TearDown() override {
        if (HWND open = WordCheckWindowHandle()) DestroyWindow(open);
        MainWindowTest::TearDown();
    }
    HWND Menu() {
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kMenu检查, 0), 0);
        Pump();
        return WordCheckWindowHandle();
    }
    HWND Item(int id) const { return GetDlgItem(WordCheckWindowHandle(), id); }
    void Click(int id) const {
        SendMessageW(WordCheckWindowHandle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(id)));
    }
    void SelectRow(int row) const {
        ListView_SetItemState(Item(kIdChk列表), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    int Rows() const { return ListView_GetItemCount(Item(kIdChk列表)); }
    std::wstring Cell(int row, int column) const {
        wchar_t buf[512] = {};
        ListView_GetItemText(Item(kIdChk列表), row, column, buf, 512);
        return buf;
    }
    std::wstring Chapter(MainWindow& w) const { return Text(ChapterBox(*w.editor)); }
    std::pair<DWORD, DWORD> BoxSelection(MainWindow& w) const {
        DWORD start = 0, end = 0;
        SendMessageW(ChapterBox(*w.editor), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
};

// A character above U+FFFF (two UTF-16 units, four GBK bytes) sits before the last hit, so
// the box's positions are not the file's bytes.
TEST_F(WordCheckWindowTest, ShowsHitsSelectsThemAndFixesTyposAsUndoableChanges) {
    PutLibrary();
    Put("书籍\\第一卷\\序章.txt", G("在坐的人\r\n有敏感词，在坐𠀀在坐"));
    Put("配置\\词库\\错别字.txt", G("在坐@在座\r\n"));
    Put("配置\\词库\\敏感词.txt", G("# 说明\r\n敏感\r\n"));
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Pump();
    ASSERT_TRUE(SaveChapter(*w.editor));

    HWND window = Menu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindow(window, GW_OWNER), hwnd);
    EXPECT_TRUE(SkinOptionsOf(window).has_value());
    EXPECT_EQ(Text(window), W("检查"));
    ASSERT_EQ(Rows(), 4);
    EXPECT_EQ(Text(Item(kIdChk说明)), W("共 4 处，2 个词（1 章，词库 2 条）"));
    // word, fix, category, count, chapter, line, the line around it
    const char* first[] = {"在坐", "在座", "错别字", "3", "序章", "1", "【在坐】的人"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(Cell(0, c), W(first[c])) << c;
    EXPECT_EQ(Cell(1, 0), W("敏感"));
    EXPECT_EQ(Cell(1, 1), L"");
    EXPECT_EQ(Cell(1, 5), L"2");
    EXPECT_EQ(Cell(3, 6), W("有敏感词，在坐𠀀【在坐】"));

    // Selecting a hit selects its characters in the chapter box.
    const std::wstring text = Chapter(w);
    const auto last = static_cast<DWORD>(text.rfind(W("在坐")));
    SelectRow(3);
    EXPECT_EQ(BoxSelection(w), std::make_pair(last, last + 2));
    SelectRow(1);
    EXPECT_FALSE(IsWindowEnabled(Item(kIdChk改正))) << "no fix for a word to avoid";

    // "改正" on the second typo: that one only, as a change the author can undo, a version first.
    SelectRow(2);
    ASSERT_TRUE(IsWindowEnabled(Item(kIdChk改正)));
    Click(kIdChk改正);
    EXPECT_EQ(Chapter(w), W("在坐的人\r\n有敏感词，在座𠀀在坐"));
    EXPECT_EQ(Caption(), OpenCaption("序章") + L" *");
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("在坐的人\r\n有敏感词，在坐𠀀在坐"))
        << "not saved until the author saves";
    const ChapterVersions versions = ListVersions(dir.path(), ChapterPath("序章"));
    ASSERT_EQ(versions.items.size(), 1u);
    EXPECT_EQ(ReadVersion(versions, versions.items.back()), G("在坐的人\r\n有敏感词，在坐𠀀在坐"));
    ASSERT_EQ(Rows(), 3);

    // "全部改正": the rest of the chapter's typos in one change.
    SelectRow(0);
    Click(kIdChk全部改正);
    EXPECT_EQ(Chapter(w), W("在座的人\r\n有敏感词，在座𠀀在座"));
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 0), W("敏感"));
    SendMessageW(ChapterBox(*w.editor), EM_UNDO, 0, 0);
    EXPECT_EQ(Chapter(w), W("在坐的人\r\n有敏感词，在座𠀀在坐"));
}

// No lists: the folder is made with its example and the window says where lists go. Then a
// check of the whole book; a double-click on a hit of another chapter opens it, and Esc closes.
TEST_F(WordCheckWindowTest, NoListsThenTheWholeBook) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Pump();
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Rows(), 0);
    EXPECT_NE(Text(Item(kIdChk说明)).find(W("词库里还没有词")), std::wstring::npos);
    EXPECT_EQ(Read("配置\\词库\\词库说明.txt"), ExampleFileText());

    Put("配置\\词库\\词.txt", G("正文\r\n"));
    SendMessageW(Item(kIdChk本章), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(Item(kIdChk全书), BM_SETCHECK, BST_CHECKED, 0);
    Click(kIdChk全书);
    // The other chapters are read on a worker thread.
    ASSERT_TRUE(PumpUntil([this] { return Rows() == 2; })) << Rows();
    EXPECT_EQ(Text(Item(kIdChk说明)), W("共 2 处，1 个词（2 章，词库 1 条）"));
    EXPECT_EQ(Cell(0, 4), W("序章"));
    EXPECT_EQ(Cell(1, 4), W("第一章"));
    EXPECT_EQ(Cell(1, 3), L"2");

    SelectRow(1);
    NMITEMACTIVATE activate = {};
    activate.hdr = {Item(kIdChk列表), static_cast<UINT_PTR>(kIdChk列表), static_cast<UINT>(NM_DBLCLK)};
    activate.iItem = 1;
    SendMessageW(WordCheckWindowHandle(), WM_NOTIFY, kIdChk列表, reinterpret_cast<LPARAM>(&activate));
    Pump();
    EXPECT_EQ(w.editor->chapterFilePath, ChapterPath("第一章"));
    EXPECT_EQ(BoxSelection(w), std::make_pair(DWORD{4}, DWORD{6}));

    MSG esc = {Item(kIdChk列表), WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_TRUE(PreTranslateWordCheckKeys(esc));
    Pump();
    EXPECT_EQ(WordCheckWindowHandle(), nullptr);
}

} // namespace
} // namespace moban::test
