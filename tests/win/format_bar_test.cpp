// The formatting strip: face, size, colour, alignment, case, bold and italic of the editor boxes.
#include <windows.h>
#include <commctrl.h>

#include "services/color_picker_win.h"
#include "app/main_window_ids_win.h"
#include "base/ini.h"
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

TEST_F(FormatBar, AlignmentAndCaseApplyToTheChapterTextOnly) {
    MainWindow& w = Open();
    Select(w.format->组合框对齐, kId组合框对齐, 1);
    Select(w.format->组合框大小写, kId组合框大小写, 2);
    LONG text = GetWindowLongW(w.editor->编辑框文本, GWL_STYLE);
    LONG notes = GetWindowLongW(w.editor->编辑框便签, GWL_STYLE);
    EXPECT_TRUE(text & ES_CENTER);
    EXPECT_TRUE(text & ES_UPPERCASE);
    EXPECT_FALSE(notes & (ES_CENTER | ES_RIGHT | ES_UPPERCASE | ES_LOWERCASE));
    EXPECT_EQ(Setting("对齐"), "1");
    EXPECT_EQ(Setting("大小写"), "2");
    Close();
    MainWindow& again = Open();
    EXPECT_EQ(SendMessageW(again.format->组合框对齐, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(GetWindowLongW(again.editor->编辑框文本, GWL_STYLE) & ES_UPPERCASE);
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
    MainWindow& w = Open();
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
    EXPECT_EQ(Setting("颜色"), "<none>");
    Close();
    MainWindow& again = Open();
    EXPECT_EQ(SendMessageW(again.format->组合框字体, CB_GETCURSEL, 0, 0), chosen);
    EXPECT_EQ(again.format->editorColor, RGB(0, 0, 0));
}

} // namespace
} // namespace moban::test
