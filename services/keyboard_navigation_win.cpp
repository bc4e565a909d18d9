#include "services/keyboard_navigation_win.h"

#include <commctrl.h>

#include <algorithm>

namespace moban {

namespace {

bool IsComboBox(HWND hwnd) {
    wchar_t name[16] = {};
    return GetClassNameW(hwnd, name, 16) && _wcsicmp(name, WC_COMBOBOXW) == 0;
}

void CollectTabStops(HWND parent, std::vector<HWND>& stops) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
        if (style & WS_TABSTOP) stops.push_back(child);
        if (!IsComboBox(child)) CollectTabStops(child, stops);
    }
}

// The stop that holds the focus: the focused control itself, or the nearest of its ancestors
// that is a stop (a combo box for its edit field). stops.size() when none does.
size_t FocusedStop(HWND window, const std::vector<HWND>& stops) {
    for (HWND h = GetFocus(); h && h != window; h = GetParent(h)) {
        const auto at = std::find(stops.begin(), stops.end(), h);
        if (at != stops.end()) return static_cast<size_t>(at - stops.begin());
    }
    return stops.size();
}

// Asked without the message: an edit box given one takes itself to be in a dialog box from then
// on, and a multi-line one stops taking Tab into its text.
bool WantsTab(HWND focus, const MSG& msg) {
    const LRESULT code = SendMessageW(focus, WM_GETDLGCODE, msg.wParam, 0);
    return (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0;
}

bool IsSingleLineEdit(HWND hwnd) {
    wchar_t name[16] = {};
    return GetClassNameW(hwnd, name, 16) && _wcsicmp(name, L"Edit") == 0 &&
           !(GetWindowLongW(hwnd, GWL_STYLE) & ES_MULTILINE);
}

LRESULT Notify(HWND tab, UINT code) {
    NMHDR header{tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)), code};
    return SendMessageW(GetParent(tab), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

} // namespace

std::vector<HWND> TabStopsOf(HWND window) {
    std::vector<HWND> stops;
    CollectTabStops(window, stops);
    return stops;
}

bool MoveFocusOnTab(HWND window, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
    if (GetKeyState(VK_MENU) < 0) return false;
    HWND focus = GetFocus();
    const bool keeps = focus && focus != window && WantsTab(focus, msg);
    // As in a dialog box, Ctrl+Tab leaves a box that takes Tab into its text; elsewhere Ctrl
    // with Tab is not a move of the focus.
    if (keeps != (GetKeyState(VK_CONTROL) < 0)) return false;
    const std::vector<HWND> stops = TabStopsOf(window);
    if (stops.empty()) return false;
    const bool backward = GetKeyState(VK_SHIFT) < 0;
    const size_t n = stops.size(), from = FocusedStop(window, stops);
    size_t to;
    if (from == n) to = backward ? n - 1 : 0;
    else to = backward ? (from + n - 1) % n : (from + 1) % n;
    SetFocus(stops[to]);
    // As in a dialog, a one-line box reached by Tab has its text selected, ready to be typed over.
    if (IsSingleLineEdit(stops[to])) SendMessageW(stops[to], EM_SETSEL, 0, -1);
    return true;
}

bool PressFocusedButtonOnEnter(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN || !msg.hwnd || msg.hwnd != GetFocus()) return false;
    wchar_t name[16] = {};
    if (!GetClassNameW(msg.hwnd, name, 16) || lstrcmpiW(name, L"Button") != 0) return false;
    const LONG type = GetWindowLongW(msg.hwnd, GWL_STYLE) & BS_TYPEMASK;
    // A push button the skin draws is owner-drawn.
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW) return false;
    // As a dialog box does: the button's parent is told of the click (BM_CLICK would fake a
    // mouse click, which a skinned button judges by where the mouse really is).
    SendMessageW(GetParent(msg.hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(msg.hwnd), BN_CLICKED),
                 reinterpret_cast<LPARAM>(msg.hwnd));
    return true;
}

bool StepTabPage(HWND tab, bool backward) {
    const auto count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    if (count < 2) return false;
    const auto current = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    const int next = current < 0 ? (backward ? count - 1 : 0) : (current + (backward ? count - 1 : 1)) % count;
    if (Notify(tab, TCN_SELCHANGING)) return true; // refused: the key is used all the same
    // A control of the page that goes hands the focus to its parent as it hides.
    const bool focusOnPage = IsChild(tab, GetFocus());
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
    Notify(tab, TCN_SELCHANGE);
    if (focusOnPage) SetFocus(tab);
    return true;
}

} // namespace moban
