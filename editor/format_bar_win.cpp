/*
 * Drives the formatting strip beside the chapter editor: it fills the font, size, alignment and
 * case lists, selects their stored choices, and turns each choice into editor state. Face, size,
 * bold and italic are rebuilt into one font that all three editor boxes share. Colour goes through
 * the skin, alignment replaces the chapter box, and case sets the editor's letter case. Each
 * choice is written back to the 字体设置 section of the settings file as a list index or flag.
 * FillFontList must run before RestoreFormatSettings, which selects by index into the filled
 * lists.
 */
#include "editor/format_bar_win.h"

#include <commctrl.h>

#include <vector>

#include "base/codepage.h"
#include "base/ini.h"
#include "base/settings_paths.h"
#include "editor/chapter_editor_win.h"
#include "editor/font_size.h"
#include "editor/letter_case.h"
#include "services/color_picker_win.h"
#include "services/window_text_win.h"
#include "skin/skin_api_win.h"

namespace moban {

namespace {

constexpr int kInitialFontEntry = 127;

GbkString Section() { return Gbk("字体设置"); }

void WriteSetting(FormatStrip& f, const char* keyUtf8, long long value) {
    IniWriteInt(ColorIniPath(f.run), Section(), Gbk(keyUtf8), value);
}

// i must be 0, 1 or 2: the chapter text, outline and notes boxes, in that order.
HWND EditorBoxes(FormatStrip& f, int i) {
    HWND boxes[] = {f.editor.编辑框文本, f.editor.编辑框单张大纲, f.editor.编辑框便签};
    return boxes[i];
}

FontOwner GlyphFont(bool italic) {
    return FontOwner(CreateFontW(-14, 0, 0, 0, FW_BOLD, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Times New Roman"));
}

// Face, size, bold and italic apply to all three boxes through one font.
void ApplyEditorFont(FormatStrip& f) {
    // Points become a negative pixel height. At 96 pixels per inch, 12 points give -MulDiv(12, 96,
    // 72) = -16. If the screen DC cannot be had, 96 is used.
    int pixelsPerInch = 96;
    if (WindowDc screen(nullptr); screen) pixelsPerInch = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    FontOwner font(CreateFontW(-MulDiv(f.editorPoints, pixelsPerInch, 72), 0, 0, 0, f.boldOn ? FW_BOLD : FW_NORMAL,
                               f.italicOn, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, f.editorFace.c_str()));
    for (int i = 0; i < 3; ++i)
        SendMessageW(EditorBoxes(f, i), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    // The boxes use the new font now, so the old one can go.
    f.editorFont = std::move(font);
}

// The text of the selected list entry (the edit field may not have caught up yet).
std::wstring SelectedEntryText(HWND combo) {
    // With no list selection (a typed entry), the combo's own window text is used instead.
    int sel = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (sel < 0) return WindowText(combo);
    int len = static_cast<int>(SendMessageW(combo, CB_GETLBTEXTLEN, sel, 0));
    // One extra character leaves room for the terminating null that CB_GETLBTEXT writes; the
    // resize then drops it.
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(len));
    return text;
}

// CB_GETCURSEL gives -1 when no entry is selected, and that value is what the callers store.
int Selected(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

void AddEntries(HWND combo, const auto& entries) {
    for (std::string_view e : entries)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(e).c_str()));
}

// Selects an entry that exists: a stored index past the list's end falls back to the
// entry of 宋体 when the system has it, else the first entry.
int SelectExisting(HWND combo, int index, int fallback) {
    // With 20 faces and a stored 127, the index falls back to the 宋体 entry when that lies in
    // 0..19, otherwise to 0. The index actually selected is returned.
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    if (index < 0 || index >= count) index = (fallback >= 0 && fallback < count) ? fallback : 0;
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    return index;
}

int SongTiEntry(HWND combo) {
    // The Chinese face name is tried before the English one. When neither is found, 0 is returned,
    // so the fallback lands on the first entry.
    for (const wchar_t* face : {L"宋体", L"SimSun"}) {
        int i = static_cast<int>(
            SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face)));
        if (i >= 0) return i;
    }
    return 0;
}

// With DEFAULT_CHARSET a face can be reported once per character set, so repeats are skipped by a
// linear search. Returning nonzero keeps the enumeration going.
int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp) {
    auto* faces = reinterpret_cast<std::vector<std::wstring>*>(lp);
    std::wstring face = lf->lfFaceName;
    for (const std::wstring& f : *faces)
        if (f == face) return 1;
    faces->push_back(face);
    return 1;
}

// When on, the toggle gets a gold fill, a black frame, and its glyph shifted one pixel down and
// right so it looks pressed. When off, it gets a pale fill and no frame. DC_BRUSH paints with the
// colour set just before.
void DrawToggle(DRAWITEMSTRUCT* item, const wchar_t* glyph, bool on, HFONT font) {
    HDC dc = item->hDC;
    RECT rc = item->rcItem;
    SetDCBrushColor(dc, on ? RGB(0xE8, 0xD8, 0xA8) : RGB(0xF4, 0xF0, 0xE6));
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    // Pressed: a single-line border; released: none.
    if (on) FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Selection selected(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x30, 0x28, 0x20));
    if (on) OffsetRect(&rc, 1, 1);
    DrawTextW(dc, glyph, 1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

} // namespace

// The two glyph fonts are made once here and reused at every repaint of the toggles.
FormatStrip::FormatStrip(const FormatStripControls& controls, GbkString run_, ChapterEditor& editor_)
    : FormatStripControls(controls), run(std::move(run_)), editor(editor_), boldGlyphFont(GlyphFont(false)),
      italicGlyphFont(GlyphFont(true)) {}

// Faces go in in enumeration order (index -1 appends), so the stored 字体 index refers to this order
// and may name another face once the installed fonts change.
void FillFontList(FormatStrip& f) {
    std::vector<std::wstring> faces;
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Without a DC for the combo, the face list stays empty.
    if (WindowDc dc(f.组合框字体); dc)
        EnumFontFamiliesExW(dc.Get(), &lf, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    for (const std::wstring& face : faces)
        SendMessageW(f.组合框字体, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face.c_str()));
    SelectExisting(f.组合框字体, kInitialFontEntry, SongTiEntry(f.组合框字体));
    AddEntries(f.组合框字体大小, kFontSizeEntries);
    AddEntries(f.组合框对齐, kAlignEntries);
    AddEntries(f.组合框大小写, kCaseEntries);
}

// Each stored index is selected and its handler then runs so the editor takes it. The handlers
// also write the index back, so the settings just read are rewritten.
void RestoreFormatSettings(FormatStrip& f) {
    GbkString ini = ColorIniPath(f.run);
    SelectExisting(f.组合框字体, IniReadInt(ini, Section(), Gbk("字体"), kInitialFontEntry), SongTiEntry(f.组合框字体));
    On组合框字体Selected(f);
    SelectExisting(f.组合框字体大小, IniReadInt(ini, Section(), Gbk("大小"), kInitialFontSizeEntry),
                   kInitialFontSizeEntry);
    On组合框字体大小Selected(f);
    SelectExisting(f.组合框对齐, IniReadInt(ini, Section(), Gbk("对齐"), 0), 0);
    On组合框对齐Selected(f);
    SelectExisting(f.组合框大小写, IniReadInt(ini, Section(), Gbk("大小写"), 0), 0);
    On组合框大小写Selected(f);
}

// The face comes from the entry's text rather than its index, so the font follows the entry that
// is shown.
void On组合框字体Selected(FormatStrip& f) {
    f.editorFace = SelectedEntryText(f.组合框字体);
    ApplyEditorFont(f);
    WriteSetting(f, "字体", Selected(f.组合框字体));
}

void On组合框字体大小Selected(FormatStrip& f) {
    // 小四 gives 12 points and the entry 16 gives 16; the text goes through GBK because the size
    // functions take GBK.
    f.editorPoints = FontSizeFromList(WideToGbk(SelectedEntryText(f.组合框字体大小)));
    ApplyEditorFont(f);
    WriteSetting(f, "大小", Selected(f.组合框字体大小));
}

// Runs on each keystroke in the field and stores nothing: only a choice from the list writes 大小.
void On组合框字体大小Typed(FormatStrip& f) {
    f.editorPoints = FontSizeFromTyped(WideToGbk(WindowText(f.组合框字体大小)));
    ApplyEditorFont(f);
}

void On颜色选择器字体颜色ColorChosen(FormatStrip& f) {
    f.editorColor = GetPickerColor(f.颜色选择器字体颜色);
    // The skin answers the boxes' colour messages with the colour it keeps for each of them.
    for (int i = 0; i < 3; ++i)
        SetSkinTextColor(EditorBoxes(f, i), f.editorColor);
}

// Index 1 centres and 2 right-aligns. Anything else, including -1 for no selection, left-aligns.
// The editor then replaces its chapter box to take the new style.
void On组合框对齐Selected(FormatStrip& f) {
    int index = Selected(f.组合框对齐);
    SetChapterTextAlignment(f.editor, index == 1 ? ES_CENTER : index == 2 ? ES_RIGHT : ES_LEFT);
    WriteSetting(f, "对齐", index);
}

// The case applies only to what the author types or pastes from now on, not to text already in the
// box.
void On组合框大小写Selected(FormatStrip& f) {
    int index = Selected(f.组合框大小写);
    f.editor.chapterCase = LetterCaseFromEntry(index);
    WriteSetting(f, "大小写", index);
}

// The flag flips first, so the invalidated toggle repaints in its new state and the rebuilt font
// uses it. It is stored as "1" or "0".
void On图片框粗Pressed(FormatStrip& f) {
    f.boldOn = !f.boldOn;
    InvalidateRect(f.图片框粗, nullptr, TRUE);
    ApplyEditorFont(f);
    IniWriteString(ColorIniPath(f.run), Section(), Gbk("加粗"), f.boldOn ? "1" : "0");
}

void On图片框斜Pressed(FormatStrip& f) {
    f.italicOn = !f.italicOn;
    InvalidateRect(f.图片框斜, nullptr, TRUE);
    ApplyEditorFont(f);
    IniWriteString(ColorIniPath(f.run), Section(), Gbk("倾斜"), f.italicOn ? "1" : "0");
}

// True for any notification from a strip control, whether acted on or not; false only for a null
// or foreign control.
bool OnFormatStripCommand(FormatStrip& f, HWND control, int code) {
    if (!control) return false;
    if (control == f.组合框字体) {
        if (code == CBN_SELCHANGE) On组合框字体Selected(f);
    } else if (control == f.组合框字体大小) {
        if (code == CBN_SELCHANGE) On组合框字体大小Selected(f);
        else if (code == CBN_EDITCHANGE) On组合框字体大小Typed(f);
    } else if (control == f.颜色选择器字体颜色) {
        if (code == kColorChosen) On颜色选择器字体颜色ColorChosen(f);
    } else if (control == f.组合框对齐) {
        if (code == CBN_SELCHANGE) On组合框对齐Selected(f);
    } else if (control == f.组合框大小写) {
        if (code == CBN_SELCHANGE) On组合框大小写Selected(f);
    } else if (control == f.图片框粗 || control == f.图片框斜) {
        // A quick second click arrives as a double-click; it is a press all the same.
        if (code != STN_CLICKED && code != STN_DBLCLK) return true;
        if (control == f.图片框粗) On图片框粗Pressed(f);
        else On图片框斜Pressed(f);
    } else {
        return false;
    }
    return true;
}

// Only the two toggle pictures are drawn here; FALSE tells the window the item belongs to another
// control.
LRESULT OnFormatStripDrawItem(FormatStrip& f, DRAWITEMSTRUCT* item) {
    if (item->hwndItem == f.图片框粗) DrawToggle(item, L"B", f.boldOn, f.boldGlyphFont.Get());
    else if (item->hwndItem == f.图片框斜) DrawToggle(item, L"I", f.italicOn, f.italicGlyphFont.Get());
    else return FALSE;
    return TRUE;
}

// For the three editor boxes this returns the strip's text colour on the system window background,
// using a system brush that must not be deleted. It returns 0 for any other control.
LRESULT OnEditorBoxColor(FormatStrip& f, HDC dc, HWND control) {
    if (control != f.editor.编辑框文本 && control != f.editor.编辑框单张大纲 && control != f.editor.编辑框便签)
        return 0;
    SetTextColor(dc, f.editorColor);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

} // namespace moban
