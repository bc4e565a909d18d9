#include "editor/format_bar_win.h"

#include <commctrl.h>

#include <vector>

#include "app/color_picker_win.h"
#include "app/main_window_ids_win.h"
#include "app/settings_paths.h"
#include "base/codepage.h"
#include "base/ini.h"
#include "editor/chapter_editor_win.h"
#include "editor/font_size.h"

namespace moban {

namespace {

constexpr int kInitialFontEntry = 127;

GbkString Section() { return Gbk("字体设置"); }

void WriteSetting(MainWindow& w, const char* keyUtf8, long long value) {
    IniWriteInt(ColorIniPath(w.run), Section(), Gbk(keyUtf8), value);
}

HWND EditorBoxes(MainWindow& w, int i) {
    HWND boxes[] = {w.编辑框文本, w.编辑框单张大纲, w.编辑框便签};
    return boxes[i];
}

// Face, size, bold and italic apply to all three boxes through one font.
void ApplyEditorFont(MainWindow& w) {
    HDC screen = GetDC(nullptr);
    int height = -MulDiv(w.editorPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    HFONT font = CreateFontW(height, 0, 0, 0, w.state.boldOn ? FW_BOLD : FW_NORMAL, w.state.italicOn, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, w.editorFace.c_str());
    for (int i = 0; i < 3; ++i) SendMessageW(EditorBoxes(w, i), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (w.editorFont) DeleteObject(w.editorFont);
    w.editorFont = font;
}

std::wstring ComboText(HWND combo) {
    int len = GetWindowTextLengthW(combo);
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(combo, text.data(), len + 1)));
    return text;
}

// The text of the selected list entry (the edit field may not have caught up yet).
std::wstring SelectedEntryText(HWND combo) {
    int sel = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (sel < 0) return ComboText(combo);
    int len = static_cast<int>(SendMessageW(combo, CB_GETLBTEXTLEN, sel, 0));
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(len));
    return text;
}

int Selected(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

void AddEntries(HWND combo, const auto& entries) {
    for (std::string_view e : entries)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(e).c_str()));
}

// Selects an entry that exists: a stored index past the list's end falls back to the
// entry of 宋体 when the system has it, else the first entry.
int SelectExisting(HWND combo, int index, int fallback) {
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    if (index < 0 || index >= count) index = (fallback >= 0 && fallback < count) ? fallback : 0;
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    return index;
}

int SongTiEntry(HWND combo) {
    for (const wchar_t* face : {L"宋体", L"SimSun"}) {
        int i = static_cast<int>(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(face)));
        if (i >= 0) return i;
    }
    return 0;
}

int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp) {
    auto* faces = reinterpret_cast<std::vector<std::wstring>*>(lp);
    std::wstring face = lf->lfFaceName;
    for (const std::wstring& f : *faces)
        if (f == face) return 1;
    faces->push_back(face);
    return 1;
}

void DrawToggle(DRAWITEMSTRUCT* item, const wchar_t* glyph, bool on, bool italic) {
    HDC dc = item->hDC;
    RECT rc = item->rcItem;
    HBRUSH back = CreateSolidBrush(on ? RGB(0xE8, 0xD8, 0xA8) : RGB(0xF4, 0xF0, 0xE6));
    FillRect(dc, &rc, back);
    DeleteObject(back);
    // Pressed: a single-line border; released: none.
    if (on) FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HFONT font = CreateFontW(-14, 0, 0, 0, FW_BOLD, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Times New Roman");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x30, 0x28, 0x20));
    if (on) OffsetRect(&rc, 1, 1);
    DrawTextW(dc, glyph, 1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, old);
    DeleteObject(font);
}

} // namespace

void FillFontList(MainWindow& w) {
    std::vector<std::wstring> faces;
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(w.hwnd);
    EnumFontFamiliesExW(dc, &lf, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    ReleaseDC(w.hwnd, dc);
    for (const std::wstring& f : faces)
        SendMessageW(w.组合框字体, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(f.c_str()));
    SelectExisting(w.组合框字体, kInitialFontEntry, SongTiEntry(w.组合框字体));
    AddEntries(w.组合框字体大小, kFontSizeEntries);
    AddEntries(w.组合框对齐, kAlignEntries);
    AddEntries(w.组合框大小写, kCaseEntries);
}

void RestoreFormatSettings(MainWindow& w) {
    GbkString ini = ColorIniPath(w.run);
    SelectExisting(w.组合框字体, IniReadInt(ini, Section(), Gbk("字体"), kInitialFontEntry), SongTiEntry(w.组合框字体));
    On组合框字体Selected(w);
    SelectExisting(w.组合框字体大小, IniReadInt(ini, Section(), Gbk("大小"), kInitialFontSizeEntry),
                   kInitialFontSizeEntry);
    On组合框字体大小Selected(w);
    SelectExisting(w.组合框对齐, IniReadInt(ini, Section(), Gbk("对齐"), 0), 0);
    On组合框对齐Selected(w);
    SelectExisting(w.组合框大小写, IniReadInt(ini, Section(), Gbk("大小写"), 0), 0);
    On组合框大小写Selected(w);
}

void On组合框字体Selected(MainWindow& w) {
    w.editorFace = SelectedEntryText(w.组合框字体);
    ApplyEditorFont(w);
    WriteSetting(w, "字体", Selected(w.组合框字体));
}

void On组合框字体大小Selected(MainWindow& w) {
    w.editorPoints = FontSizeFromList(WideToGbk(SelectedEntryText(w.组合框字体大小)));
    ApplyEditorFont(w);
    WriteSetting(w, "大小", Selected(w.组合框字体大小));
}

void On组合框字体大小Typed(MainWindow& w) {
    w.editorPoints = FontSizeFromTyped(WideToGbk(ComboText(w.组合框字体大小)));
    ApplyEditorFont(w);
}

void On颜色选择器字体颜色ColorChosen(MainWindow& w) {
    w.editorColor = GetPickerColor(w.颜色选择器字体颜色);
    for (int i = 0; i < 3; ++i) InvalidateRect(EditorBoxes(w, i), nullptr, TRUE);
}

void On组合框对齐Selected(MainWindow& w) {
    int index = Selected(w.组合框对齐);
    SetChapterTextAlignment(w, index == 1 ? ES_CENTER : index == 2 ? ES_RIGHT : ES_LEFT);
    WriteSetting(w, "对齐", index);
}

void On组合框大小写Selected(MainWindow& w) {
    int index = Selected(w.组合框大小写);
    w.chapterCase = LetterCaseFromEntry(index);
    WriteSetting(w, "大小写", index);
}

void On图片框粗Pressed(MainWindow& w) {
    w.state.boldOn = !w.state.boldOn;
    InvalidateRect(w.图片框粗, nullptr, TRUE);
    ApplyEditorFont(w);
    IniWriteString(ColorIniPath(w.run), Section(), Gbk("加粗"), w.state.boldOn ? "1" : "0");
}

void On图片框斜Pressed(MainWindow& w) {
    w.state.italicOn = !w.state.italicOn;
    InvalidateRect(w.图片框斜, nullptr, TRUE);
    ApplyEditorFont(w);
    IniWriteString(ColorIniPath(w.run), Section(), Gbk("倾斜"), w.state.italicOn ? "1" : "0");
}

void OnFormatBarCommand(MainWindow& w, int id, int code) {
    switch (id) {
    case kId组合框字体: if (code == CBN_SELCHANGE) On组合框字体Selected(w); break;
    case kId组合框字体大小:
        if (code == CBN_SELCHANGE) On组合框字体大小Selected(w);
        else if (code == CBN_EDITCHANGE) On组合框字体大小Typed(w);
        break;
    case kId颜色选择器字体颜色: if (code == kColorChosen) On颜色选择器字体颜色ColorChosen(w); break;
    case kId组合框对齐: if (code == CBN_SELCHANGE) On组合框对齐Selected(w); break;
    case kId组合框大小写: if (code == CBN_SELCHANGE) On组合框大小写Selected(w); break;
    // A quick second click arrives as a double-click; it is a press all the same.
    case kId图片框粗: if (code == STN_CLICKED || code == STN_DBLCLK) On图片框粗Pressed(w); break;
    case kId图片框斜: if (code == STN_CLICKED || code == STN_DBLCLK) On图片框斜Pressed(w); break;
    }
}

LRESULT OnFormatBarDrawItem(MainWindow& w, DRAWITEMSTRUCT* item) {
    if (item->hwndItem == w.图片框粗) DrawToggle(item, L"B", w.state.boldOn, false);
    else if (item->hwndItem == w.图片框斜) DrawToggle(item, L"I", w.state.italicOn, true);
    else return FALSE;
    return TRUE;
}

LRESULT OnEditorBoxColor(MainWindow& w, HDC dc, HWND control) {
    if (control != w.编辑框文本 && control != w.编辑框单张大纲 && control != w.编辑框便签) return 0;
    SetTextColor(dc, w.editorColor);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

} // namespace moban
