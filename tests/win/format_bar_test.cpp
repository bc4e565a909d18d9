// The formatting strip: face, size, colour, alignment, case, bold and italic of the editor boxes.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string_view>

#include "services/color_picker_win.h"
#include "app/main_window_ids_win.h"
#include "base/ini.h"
#include "editor/chapter_editor_win.h"
#include "main_window_fixture.h"

namespace moban::test {
namespace {

class FormatBar : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Put("配置\\color.ini", G("[第几次]\r\n次数=1\r\n"));
    }
    void Select(HWND combo, int id, int entry) {
        SendMessageW(combo, CB_SETCURSEL, entry, 0);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    }
    void TypeSize(MainWindow& w, const wchar_t* text) {
        SetWindowTextW(w.format->组合框字体大小, text);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId组合框字体大小, CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(w.format->组合框字体大小));
    }
    void Press(HWND picture, int id) {
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(picture));
    }
    std::string Setting(const char* key) {
        return IniReadString(dir.Sub("配置\\color.ini"), G("字体设置"), G(key), "<none>");
    }
    // As the author types: one WM_CHAR per character at the end of the text.
    static void TypeAtEnd(HWND box, std::wstring_view text) {
        int end = GetWindowTextLengthW(box);
        SendMessageW(box, EM_SETSEL, end, end);
        for (wchar_t c : text)
            SendMessageW(box, WM_CHAR, c, 1);
    }
    enum PasteRoute { kPasteMessage, kControlV, kShiftInsert };
    void PasteAtEnd(HWND box, const std::wstring& text, PasteRoute route) {
        ASSERT_TRUE(OpenClipboard(hwnd));
        EmptyClipboard();
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        int end = GetWindowTextLengthW(box);
        SendMessageW(box, EM_SETSEL, end, end);
        switch (route) {
        case kPasteMessage: SendMessageW(box, WM_PASTE, 0, 0); break;
        case kControlV: SendMessageW(box, WM_CHAR, 0x16, 1); break;
        case kShiftInsert: {
            BYTE keys[256] = {};
            GetKeyboardState(keys);
            keys[VK_SHIFT] = 0x80;
            SetKeyboardState(keys);
            SendMessageW(box, WM_KEYDOWN, VK_INSERT, 1);
            keys[VK_SHIFT] = 0;
            SetKeyboardState(keys);
            break;
        }
        }
    }
    enum Place { kLeftEdge, kMiddle, kRightEdge, kElsewhere };
    // Where the first visible line's first character stands across the box's width.
    static Place FirstVisibleLinePlace(HWND box) {
        int line = static_cast<int>(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
        int index = static_cast<int>(SendMessageW(box, EM_LINEINDEX, line, 0));
        int x = static_cast<short>(LOWORD(SendMessageW(box, EM_POSFROMCHAR, index, 0)));
        RECT client;
        GetClientRect(box, &client);
        const int width = client.right;
        if (x < width / 10) return kLeftEdge;
        if (x > width / 3 && x < width / 2) return kMiddle;
        if (x > width * 3 / 4) return kRightEdge;
        return kElsewhere;
    }
    RECT PlaceInParent(HWND box) const {
        RECT rc;
        GetWindowRect(box, &rc);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    // The text colour the main window gives the box when it paints.
    COLORREF TextColorOf(HWND box) const {
        HDC dc = GetDC(box);
        SendMessageW(hwnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box));
        COLORREF color = GetTextColor(dc);
        ReleaseDC(box, dc);
        return color;
    }
    static LOGFONTW FontOf(HWND box) {
        LOGFONTW lf = {};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)), sizeof lf, &lf);
        return lf;
    }
    static int Points(HWND box) {
        HDC dc = GetDC(nullptr);
        int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        return MulDiv(-FontOf(box).lfHeight, 72, dpi);
    }
};

TEST_F(FormatBar, SizesFromTheListAreAppliedAndStoredTypedOnesOnlyApplied) {
    MainWindow& w = Open();
    EXPECT_EQ(Points(w.editor->编辑框文本), 9); // entry 17 at the first start
    Select(w.format->组合框字体大小, kId组合框字体大小, 10);
    EXPECT_EQ(Points(w.editor->编辑框文本), 10); // 五号: the half point is dropped
    EXPECT_EQ(Points(w.editor->编辑框便签), 10);
    EXPECT_EQ(Setting("大小"), "10");
    Select(w.format->组合框字体大小, kId组合框字体大小, 29);
    EXPECT_EQ(Points(w.editor->编辑框单张大纲), 36);
    EXPECT_EQ(Setting("大小"), "29");
    TypeSize(w, L"12.9");
    EXPECT_EQ(Points(w.editor->编辑框文本), 12);
    EXPECT_EQ(Setting("大小"), "29");
}

// Each mode with a chapter, an outline and notes holding mixed-case and full-width letters:
// what the program puts into the boxes is saved back byte for byte, and only the letters
// the author types or pastes into the chapter text are converted.
TEST_F(FormatBar, CaseModeConvertsWhatTheAuthorTypesAndNeverTheChapterFiles) {
    const std::string chapter = G("Hello World ＡＢｃｄ 8888888888Ab\r\ncDxyz");
    const std::string plot = G("Plot ABc ｚ");
    const std::string notes = G("Note XyZ");
    const struct {
        int mode;
        const wchar_t* typed;
        const wchar_t* pasted;
        const wchar_t* typedAfterRestart;
    } cases[] = {
        {1, L"azé\uFF21\uFF5A", L" paste \uFF26\uFF55 one", L"k"},
        {2, L"AZé\uFF21\uFF5A", L" PASTE \uFF26\uFF55 ONE", L"K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        PutLibrary();
        Put("书籍\\第一卷\\序章.txt", chapter);
        Put("配置\\情节\\序章情节.txt", plot);
        Put("配置\\便签\\序章便签.txt", notes);
        MainWindow& w = Open();
        Select(w.format->组合框大小写, kId组合框大小写, c.mode);
        DoubleClick(w, 1);
        EXPECT_EQ(BoxText(w.editor->编辑框文本), chapter);
        ASSERT_TRUE(SaveChapter(*w.editor));
        EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), chapter);
        EXPECT_EQ(Read("配置\\情节\\序章情节.txt"), plot);
        EXPECT_EQ(Read("配置\\便签\\序章便签.txt"), notes);

        TypeAtEnd(w.editor->编辑框文本, L"aZé\uFF21\uFF5A");
        const std::wstring typed = GbkToWide(chapter) + c.typed;
        EXPECT_EQ(Text(w.editor->编辑框文本), typed);
        // The paste is one step of the box's undo, as the box's own paste is.
        SendMessageW(w.editor->编辑框文本, EM_EMPTYUNDOBUFFER, 0, 0);
        PasteAtEnd(w.editor->编辑框文本, L" PaSte \uFF26\uFF55 one", kPasteMessage);
        EXPECT_EQ(Text(w.editor->编辑框文本), typed + c.pasted);
        SendMessageW(w.editor->编辑框文本, EM_UNDO, 0, 0);
        EXPECT_EQ(Text(w.editor->编辑框文本), typed);
        // The outline and notes take what is typed as it is.
        TypeAtEnd(w.editor->编辑框便签, L"Qq");
        EXPECT_EQ(Text(w.editor->编辑框便签), GbkToWide(notes) + L"Qq");
        Close();
        EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), WideToGbk(typed));

        // At the next start the stored mode is back and still leaves the files alone.
        MainWindow& again = Open();
        EXPECT_EQ(SendMessageW(again.format->组合框大小写, CB_GETCURSEL, 0, 0), c.mode);
        DoubleClick(again, 1);
        EXPECT_EQ(Text(again.editor->编辑框文本), typed);
        ASSERT_TRUE(SaveChapter(*again.editor));
        EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), WideToGbk(typed));
        EXPECT_EQ(Read("配置\\便签\\序章便签.txt"), notes + "Qq");
        TypeAtEnd(again.editor->编辑框文本, L"k");
        EXPECT_EQ(Text(again.editor->编辑框文本), typed + c.typedAfterRestart);
        Close();
    }
}

// Every way the author pastes goes through the conversion, and "无" pastes as it is.
TEST_F(FormatBar, EveryPasteRouteIsConverted) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 2);
    const std::wstring start = Text(w.editor->编辑框文本);
    const struct {
        int mode;
        PasteRoute route;
        const wchar_t* expected;
    } cases[] = {
        {2, kPasteMessage, L"MIX \uFF41"}, {2, kControlV, L"MIX \uFF41"}, {2, kShiftInsert, L"MIX \uFF41"},
        {1, kShiftInsert, L"mix \uFF41"},  {0, kControlV, L"MiX \uFF41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.route);
        Select(w.format->组合框大小写, kId组合框大小写, c.mode);
        SetWindowTextW(w.editor->编辑框文本, start.c_str());
        PasteAtEnd(w.editor->编辑框文本, L"MiX \uFF41", c.route);
        EXPECT_EQ(Text(w.editor->编辑框文本), start + c.expected);
    }
}

// The chapter box shows each alignment at once and after a restart, and keeps everything
// it carried: text, selection, scroll position, font, colour, limit, marker and its handlers.
TEST_F(FormatBar, AlignmentShowsAndTheChapterBoxKeepsItsState) {
    PutLibrary();
    std::string lines;
    for (int i = 0; i < 120; ++i)
        lines += G("第") + std::to_string(i) + G("行 Ab\r\n");
    Put("书籍\\第一卷\\序章.txt", lines);
    MainWindow& w = Open();
    Select(w.format->组合框大小写, kId组合框大小写, 2);
    DoubleClick(w, 1);
    ChoosePickerColor(w.format->颜色选择器字体颜色, RGB(200, 0, 0));
    ASSERT_TRUE(SaveChapter(*w.editor));
    const LRESULT limit = SendMessageW(w.editor->编辑框文本, EM_GETLIMITTEXT, 0, 0);
    const LONG notesStyle = GetWindowLongW(w.editor->编辑框便签, GWL_STYLE);
    const LONG plotStyle = GetWindowLongW(w.editor->编辑框单张大纲, GWL_STYLE);
    const struct {
        int entry;
        LONG style;
        Place place;
    } cases[] = {{1, ES_CENTER, kMiddle}, {0, ES_LEFT, kLeftEdge}, {2, ES_RIGHT, kRightEdge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        HWND before = w.editor->编辑框文本;
        HWND previous = GetWindow(before, GW_HWNDPREV);
        RECT placeBefore = PlaceInParent(before);
        // Selected first: setting a selection may scroll to it.
        SendMessageW(before, EM_SETSEL, 300, 320);
        SendMessageW(before, EM_LINESCROLL, 0, 40 - SendMessageW(before, EM_GETFIRSTVISIBLELINE, 0, 0));
        SendMessageW(before, EM_SETMODIFY, TRUE, 0);
        const std::wstring caption = Caption();

        Select(w.format->组合框对齐, kId组合框对齐, c.entry);
        HWND box = w.editor->编辑框文本;
        EXPECT_EQ(GetWindowLongW(box, GWL_STYLE) & (ES_CENTER | ES_RIGHT), c.style);
        EXPECT_EQ(FirstVisibleLinePlace(box), c.place);
        EXPECT_EQ(BoxText(box), lines);
        EXPECT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 40);
        DWORD selStart = 0, selEnd = 0;
        SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
        EXPECT_EQ(selStart, 300u);
        EXPECT_EQ(selEnd, 320u);
        EXPECT_TRUE(SendMessageW(box, EM_GETMODIFY, 0, 0));
        EXPECT_EQ(Caption(), caption);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)), w.format->editorFont.Get());
        EXPECT_EQ(SendMessageW(box, EM_GETLIMITTEXT, 0, 0), limit);
        EXPECT_FALSE(GetWindowLongW(box, GWL_STYLE) & (ES_READONLY | WS_DISABLED));
        EXPECT_TRUE(IsWindowVisible(box));
        EXPECT_EQ(GetDlgCtrlID(box), kId编辑框文本);
        EXPECT_NE(GetPropW(box, L"Hw_hProc"), nullptr) << "the new box wears the skin";
        EXPECT_EQ(GetWindow(box, GW_HWNDPREV), previous); // the same place in the tab order
        RECT place = PlaceInParent(box);
        EXPECT_TRUE(EqualRect(&place, &placeBefore));
        EXPECT_EQ(TextColorOf(box), RGB(200, 0, 0));
        // The box's own handlers came along: case conversion and the double-click.
        TypeAtEnd(box, L"z");
        EXPECT_EQ(Text(box).back(), L'Z');
        SendMessageW(box, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
        SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
        EXPECT_EQ(selStart, 0u);
        EXPECT_EQ(selEnd, static_cast<DWORD>(GetWindowTextLengthW(box)));
        SetWindowTextW(box, GbkToWide(lines).c_str());
    }
    EXPECT_EQ(GetWindowLongW(w.editor->编辑框便签, GWL_STYLE), notesStyle);
    EXPECT_EQ(GetWindowLongW(w.editor->编辑框单张大纲, GWL_STYLE), plotStyle);
    EXPECT_EQ(Setting("对齐"), "2");
    Close();

    MainWindow& again = Open();
    EXPECT_EQ(SendMessageW(again.format->组合框对齐, CB_GETCURSEL, 0, 0), 2);
    DoubleClick(again, 1);
    EXPECT_EQ(FirstVisibleLinePlace(again.editor->编辑框文本), kRightEdge);
    EXPECT_EQ(FirstVisibleLinePlace(again.editor->编辑框单张大纲), kLeftEdge);
    EXPECT_EQ(FirstVisibleLinePlace(again.editor->编辑框便签), kLeftEdge);
}

// A chapter still coming in by pieces when the alignment changes: the rest of it goes into
// the new box, the box stays read-only until then, and the file is saved back whole.
TEST_F(FormatBar, ALongChapterComingInSurvivesAnAlignmentChange) {
    PutLibrary();
    std::string big;
    while (big.size() < 700 * 1024)
        big += G("　　很长的一章 Mixed Case abc XYZ\r\n");
    Put("书籍\\第一卷\\第一章.txt", big);
    MainWindow& w = Open();
    Select(w.format->组合框大小写, kId组合框大小写, 1);
    DoubleClick(w, 2);
    ASSERT_TRUE(w.editor->loadingChapter);
    OnChapterLoadPiece(*w.editor);
    ASSERT_TRUE(w.editor->loadingChapter);
    const int loaded = GetWindowTextLengthW(w.editor->编辑框文本);
    Select(w.format->组合框对齐, kId组合框对齐, 1);
    EXPECT_EQ(GetWindowTextLengthW(w.editor->编辑框文本), loaded);
    EXPECT_TRUE(GetWindowLongW(w.editor->编辑框文本, GWL_STYLE) & ES_READONLY);
    ASSERT_TRUE(PumpUntil([&] { return !w.editor->loadingChapter; }, 120000));
    EXPECT_EQ(BoxText(w.editor->编辑框文本), big);
    EXPECT_FALSE(GetWindowLongW(w.editor->编辑框文本, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(GetWindowLongW(w.editor->编辑框文本, GWL_STYLE) & ES_CENTER);
    ASSERT_TRUE(SaveChapter(*w.editor));
    EXPECT_EQ(Read("书籍\\第一卷\\第一章.txt"), big);
}

TEST_F(FormatBar, BoldAndItalicAreStoredButStartOff) {
    MainWindow& w = Open();
    Press(w.format->图片框粗, kId图片框粗);
    Press(w.format->图片框斜, kId图片框斜);
    EXPECT_TRUE(w.format->boldOn);
    EXPECT_EQ(FontOf(w.editor->编辑框文本).lfWeight, FW_BOLD);
    EXPECT_TRUE(FontOf(w.editor->编辑框便签).lfItalic);
    EXPECT_EQ(Setting("加粗"), "1");
    EXPECT_EQ(Setting("倾斜"), "1");
    Press(w.format->图片框斜, kId图片框斜);
    EXPECT_FALSE(FontOf(w.editor->编辑框文本).lfItalic);
    EXPECT_EQ(Setting("倾斜"), "0");
    Close();
    MainWindow& again = Open();
    EXPECT_FALSE(again.format->boldOn);
    EXPECT_EQ(FontOf(again.editor->编辑框文本).lfWeight, FW_NORMAL);
    EXPECT_EQ(Setting("加粗"), "1");
}

TEST_F(FormatBar, FaceIsStoredByEntryAndColourIsNot) {
    PutLibrary();
    Put("书籍\\第一卷\\序章.txt", G("正文"));
    MainWindow& w = Open();
    DoubleClick(w, 1); // an open chapter: the boxes are enabled, not drawn in the disabled grey
    int count = static_cast<int>(SendMessageW(w.format->组合框字体, CB_GETCOUNT, 0, 0));
    ASSERT_GT(count, 0);
    int chosen = count - 1;
    Select(w.format->组合框字体, kId组合框字体, chosen);
    EXPECT_EQ(Setting("字体"), std::to_string(chosen));
    wchar_t face[LF_FACESIZE] = {};
    SendMessageW(w.format->组合框字体, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(face));
    EXPECT_STREQ(FontOf(w.editor->编辑框文本).lfFaceName, face);
    ChoosePickerColor(w.format->颜色选择器字体颜色, RGB(200, 0, 0));
    EXPECT_EQ(w.format->editorColor, RGB(200, 0, 0));
    // The colour the boxes' text is drawn in, over the skin, is the one chosen.
    for (HWND box : {w.editor->编辑框文本, w.editor->编辑框单张大纲, w.editor->编辑框便签})
        EXPECT_EQ(TextColorOf(box), RGB(200, 0, 0));
    EXPECT_EQ(Setting("颜色"), "<none>");
    Close();
    MainWindow& again = Open();
    EXPECT_EQ(SendMessageW(again.format->组合框字体, CB_GETCURSEL, 0, 0), chosen);
    EXPECT_EQ(again.format->editorColor, RGB(0, 0, 0));
    DoubleClick(again, 1);
    EXPECT_EQ(TextColorOf(again.editor->编辑框文本), RGB(0, 0, 0));
}

} // namespace
} // namespace moban::test
