#include "tools/find_replace_window_win.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/utf16_positions.h"
#include "services/tool_window_win.h"
#include "services/gdi_win.h"
#include "services/window_class_win.h"
#include "services/window_text_win.h"
#include "skin/skin_api_win.h"
#include "tools/find_replace.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanFindReplaceWindow";
constexpr int kWidth = 452;
constexpr int kHeight = 184;
constexpr int kTop = 20;
constexpr int kGroupLeft = 136;
constexpr int kGroupTop = 107;

HWND g_openWindow = nullptr;

// The chapter as the box holds it and as GBK bytes, with the selection in both units.
struct ChapterSnapshot {
    std::wstring wide;
    GbkString text;
    TextRange units;
    TextRange bytes;
};

struct FindReplaceWindow {
    HWND hwnd = nullptr;
    ChapterTextAccess chapter;
    FontOwner font;
    HWND 编辑框1 = nullptr;
    HWND 编辑框2 = nullptr;
    HWND 按钮1 = nullptr;
    HWND 按钮2 = nullptr;
    HWND 按钮3 = nullptr;
    HWND 单选框2 = nullptr;
    HWND 选择框1 = nullptr;
    HWND lastFocus = nullptr; // the control that had the keyboard when the window was left

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    HWND Box() const { return chapter.box ? chapter.box() : nullptr; }
    void OnCreate();
    void OnCommand(int id, int code);
    void On编辑框1Changed();
    void On按钮2Clicked();
    void On按钮1Clicked();
    void On按钮3Clicked();
    void ReadFindText();
    ChapterSnapshot ReadChapter() const;
    void SearchFrom(const ChapterSnapshot& chapter);
    void PutText(const GbkString& text, std::size_t caretByte);
    void RaiseWithoutActivating();
    HWND Control(const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y, int width, int height, int id,
                 DWORD exStyle = 0);
};

HWND FindReplaceWindow::Control(const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y, int width,
                                int height, int id, DWORD exStyle) {
    return ToolControl(hwnd, font.Get(), cls, textUtf8, style, x, y, width, height, id, exStyle);
}

void FindReplaceWindow::OnCreate() {
    font.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    Control(L"Static", "查找内容：", SS_LEFT, 24, 32, 64, 16, -1, WS_EX_TRANSPARENT);
    编辑框1 = Control(L"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, 96, 31, 216, 24, kIdFind编辑框1, WS_EX_CLIENTEDGE);
    Control(L"Static", "替换为：", SS_LEFT, 34, 77, 51, 16, -1, WS_EX_TRANSPARENT);
    编辑框2 = Control(L"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, 96, 69, 216, 24, kIdFind编辑框2, WS_EX_CLIENTEDGE);
    按钮2 =
        Control(L"Button", "查找下一个(F)", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 336, 31, 96, 24, kIdFind按钮2);
    按钮1 = Control(L"Button", "替换", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 336, 68, 96, 24, kIdFind按钮1);
    按钮3 = Control(L"Button", "全部替换", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 336, 105, 96, 24, kIdFind按钮3);
    Control(L"Button", "取消", BS_PUSHBUTTON | WS_TABSTOP, 336, 144, 96, 24, kIdFind按钮4);
    // It paints its whole place: the radio buttons over it must stay out of its clip.
    HWND 分组框1 =
        Control(L"Button", "", BS_GROUPBOX | WS_CLIPSIBLINGS, kGroupLeft, kGroupTop, 184, 60, kIdFind分组框1);
    // The radio buttons sit on the group box's place but are the window's own children,
    // so their clicks come to this window.
    Control(L"Button", "", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kGroupLeft + 8, kGroupTop + 24, 16, 16,
            kIdFind单选框1);
    Control(L"Static", "向上", SS_LEFT, kGroupLeft + 26, kGroupTop + 24, 40, 16, -1, WS_EX_TRANSPARENT);
    单选框2 = Control(L"Button", "", BS_AUTORADIOBUTTON, kGroupLeft + 88, kGroupTop + 24, 16, 16, kIdFind单选框2);
    Control(L"Static", "向下", SS_LEFT, kGroupLeft + 106, kGroupTop + 24, 40, 16, -1, WS_EX_TRANSPARENT);
    SendMessageW(单选框2, BM_SETCHECK, BST_CHECKED, 0);
    选择框1 = Control(L"Button", "", BS_AUTOCHECKBOX | WS_TABSTOP, 25, 142, 16, 16, kIdFind选择框1);
    Control(L"Static", "区分大小写(C)", SS_LEFT, 43, 142, 88, 16, -1, WS_EX_TRANSPARENT);
    // Above the group box in the window order, so they are drawn over it.
    for (int id : {kIdFind单选框1, kIdFind单选框2})
        SetWindowPos(GetDlgItem(hwnd, id), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    ApplySkin(hwnd);
    RegisterContainer(分组框1);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    SetWindowPos(hwnd, nullptr, wr.left, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FindReplaceWindow::On编辑框1Changed() {
    EnableWindow(按钮2, TRUE);
    EnableWindow(按钮3, TRUE);
    EnableWindow(按钮1, TRUE);
}

void FindReplaceWindow::ReadFindText() {
    FindReplaceMemory& m = SharedFindReplaceMemory();
    m.findText = WideToGbk(WindowText(编辑框1));
    m.replaceText = WideToGbk(WindowText(编辑框2));
    // Ticked means the letters' case is ignored, whatever the label beside it says.
    m.ignoreCase = SendMessageW(选择框1, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

ChapterSnapshot FindReplaceWindow::ReadChapter() const {
    ChapterSnapshot c;
    c.wide = WindowText(Box());
    WideToGbkInto(c.wide, c.text);
    DWORD start = 0, end = 0;
    SendMessageW(Box(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    c.units = {start, end};
    c.bytes = Utf16RangeToBytes(c.text, c.units);
    return c;
}

void FindReplaceWindow::SearchFrom(const ChapterSnapshot& c) {
    FindReplaceMemory& m = SharedFindReplaceMemory();
    const bool downward = SendMessageW(单选框2, BM_GETCHECK, 0, 0) == BST_CHECKED;
    m.remembered = FindNext(c.text, c.bytes.start, c.bytes.end - c.bytes.start, m.findText, downward, m.ignoreCase);
    if (!m.remembered) return;
    const std::size_t start = *m.remembered - 1;
    // Counted on from the selection, whose place in both units is known, so a search near
    // the end of a long chapter does not walk the whole text again.
    const std::size_t from = start >= c.bytes.start ? c.bytes.start : 0;
    std::size_t fromUnits = 0;
    if (start >= c.bytes.start) {
        fromUnits = c.units.start;
        // A selection starting inside a surrogate pair was widened back to the pair.
        if (fromUnits > 0 && fromUnits < c.wide.size() && IS_LOW_SURROGATE(c.wide[fromUnits]) &&
            IS_HIGH_SURROGATE(c.wide[fromUnits - 1]))
            --fromUnits;
    }
    TextRange units = ByteRangeToUtf16(GbkView(c.text).substr(from), {start - from, start - from + m.findText.size()});
    units = {units.start + fromUnits, units.end + fromUnits};
    SendMessageW(Box(), EM_SETSEL, units.start, units.end);
    SendMessageW(Box(), EM_SCROLLCARET, 0, 0);
    if (chapter.noteSelectionStart) chapter.noteSelectionStart(start);
}

// The new text in the box with the caret at caretByte and the view left where it was,
// unless the caret would fall outside it.
void FindReplaceWindow::PutText(const GbkString& text, std::size_t caretByte) {
    const auto firstLine = static_cast<LONG_PTR>(SendMessageW(Box(), EM_GETFIRSTVISIBLELINE, 0, 0));
    if (chapter.setText) chapter.setText(GbkToWide(text));
    const TextRange caret = ByteRangeToUtf16(text, {caretByte, caretByte});
    SendMessageW(Box(), EM_SETSEL, caret.start, caret.start);
    const auto nowFirst = static_cast<LONG_PTR>(SendMessageW(Box(), EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessageW(Box(), EM_LINESCROLL, 0, firstLine - nowFirst);
    SendMessageW(Box(), EM_SCROLLCARET, 0, 0);
}

void FindReplaceWindow::RaiseWithoutActivating() {
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FindReplaceWindow::On按钮2Clicked() {
    ReadFindText();
    if (!Box()) return;
    SetFocus(Box());
    if (!SharedFindReplaceMemory().findText.empty()) SearchFrom(ReadChapter());
    RaiseWithoutActivating();
}

// A chapter still coming into its box is read-only and only partly there: replacing
// would set the part as the whole chapter.
bool IsReadOnly(HWND box) { return (GetWindowLongW(box, GWL_STYLE) & ES_READONLY) != 0; }

void FindReplaceWindow::On按钮1Clicked() {
    ReadFindText();
    if (!Box()) return;
    SetFocus(Box());
    if (IsReadOnly(Box())) return RaiseWithoutActivating();
    DWORD start = 0, end = 0;
    SendMessageW(Box(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    FindReplaceMemory& m = SharedFindReplaceMemory();
    if (start != end && !m.findText.empty()) {
        const ChapterSnapshot c = ReadChapter();
        if (auto replaced = ReplaceFound(c.text, m.remembered, m.findText, m.replaceText, m.ignoreCase)) {
            const std::size_t after = *m.remembered - 1 + m.replaceText.size();
            // The occurrence is used up: a second press must not replace inside the replacement.
            m.remembered.reset();
            PutText(*replaced, after);
        } else {
            // No occurrence to replace (no search yet, none found, or the text changed there
            // since): find the next one, so the next press replaces what the author sees.
            SearchFrom(c);
        }
    }
    RaiseWithoutActivating();
}

void FindReplaceWindow::On按钮3Clicked() {
    ReadFindText();
    if (!Box()) return;
    SetFocus(Box());
    FindReplaceMemory& m = SharedFindReplaceMemory();
    m.remembered.reset();
    if (!m.findText.empty() && !IsReadOnly(Box())) {
        const ChapterSnapshot c = ReadChapter();
        std::size_t caret = c.bytes.start;
        GbkString replaced = ReplaceAll(c.text, m.findText, m.replaceText, m.ignoreCase, caret);
        // Nothing found: the chapter stays as it is and is not marked changed.
        if (replaced != c.text) {
            if (chapter.beforeBulkChange) chapter.beforeBulkChange();
            PutText(replaced, caret);
        }
    }
    RaiseWithoutActivating();
}

void FindReplaceWindow::OnCommand(int id, int code) {
    switch (id) {
    case kIdFind编辑框1:
        if (code == EN_CHANGE) On编辑框1Changed();
        return;
    case kIdFind按钮2:
        if (code == BN_CLICKED) On按钮2Clicked();
        return;
    case kIdFind按钮1:
        if (code == BN_CLICKED) On按钮1Clicked();
        return;
    case kIdFind按钮3:
        if (code == BN_CLICKED) On按钮3Clicked();
        return;
    case kIdFind按钮4:
        if (code == BN_CLICKED) DestroyWindow(hwnd);
        return;
    // Enter and Esc, as the keyboard routing below hands them out.
    case IDOK:
        if (IsWindowEnabled(按钮2)) On按钮2Clicked();
        return;
    case IDCANCEL: DestroyWindow(hwnd); return;
    }
}

LRESULT FindReplaceWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_CTLCOLORSTATIC: {
        // Labels show the skin's background through them.
        return SkinTransparentLabelColors(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    }
    case WM_ACTIVATE: NoteFocusAtDeactivate(hwnd, wp, lastFocus); break;
    case WM_SETFOCUS:
        // The author types the find text as soon as the window comes up, and comes back
        // to the control they left.
        SetFocus(lastFocus && IsWindow(lastFocus) ? lastFocus : 编辑框1);
        return 0;
    case WM_DESTROY:
        if (g_openWindow == hwnd) g_openWindow = nullptr;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

FindReplaceMemory& SharedFindReplaceMemory() {
    static FindReplaceMemory memory;
    return memory;
}

HWND FindReplaceWindowHandle() { return g_openWindow; }

bool PreTranslateFindReplaceKeys(MSG& msg) {
    HWND window = g_openWindow;
    if (!window || !IsWindow(window) || msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    auto* self = WindowObject<FindReplaceWindow>(window);
    if (!self) return false;
    const bool inside = msg.hwnd == window || IsChild(window, msg.hwnd);
    // "查找下一个(F)" hands the focus to the chapter: Alt+F there goes on searching.
    const bool inChapter = msg.hwnd && msg.hwnd == self->Box();
    if (msg.message == WM_SYSKEYDOWN && (inside || inChapter)) {
        // Answered here, the key is never translated, so no WM_SYSCHAR follows to beep.
        if (msg.wParam == 'F') {
            if (IsWindowEnabled(self->按钮2)) self->On按钮2Clicked();
            return true;
        }
        if (msg.wParam == 'C' && inside) {
            const bool ticked = SendMessageW(self->选择框1, BM_GETCHECK, 0, 0) == BST_CHECKED;
            SendMessageW(self->选择框1, BM_SETCHECK, ticked ? BST_UNCHECKED : BST_CHECKED, 0);
            return true;
        }
    }
    // Tab between the controls, Enter for "查找下一个(F)", Esc to close.
    return inside && IsDialogMessageW(window, &msg) != FALSE;
}

HWND OpenFindReplaceWindow(HWND owner, ChapterTextAccess chapter) {
    if (g_openWindow && IsWindow(g_openWindow)) {
        BringToolWindowForward(g_openWindow);
        return g_openWindow;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassInfo classInfo;
    classInfo.name = kClassName;
    classInfo.background = GetSysColorBrush(COLOR_BTNFACE);
    if (!RegisterObjectWindowClass<FindReplaceWindow>(instance, classInfo)) return nullptr;
    auto window = std::make_unique<FindReplaceWindow>();
    window->chapter = std::move(chapter);
    // Centred over the owner; the top edge goes to y = 20 once it is made.
    int x = CW_USEDEFAULT;
    RECT around;
    if (owner && GetWindowRect(owner, &around))
        x = std::max(0, static_cast<int>(around.left + (around.right - around.left - kWidth) / 2));
    HWND hwnd = CreateObjectWindow(std::move(window), 0, kClassName, L"", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, x,
                                   kTop, kWidth, kHeight, owner, nullptr, instance);
    if (!hwnd) return nullptr;
    g_openWindow = hwnd;
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

} // namespace moban
