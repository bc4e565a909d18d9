#pragma once
// What the program's modeless tool windows (find, 全书查找替换, 检查, 历史版本) share: keys
// typed into them go through the dialog manager (Tab, Enter, Esc), and opening one that is
// already open brings it forward instead of making a second.
#include <windows.h>

#include "base/codepage.h"

namespace moban {

// A keyboard message for `window` or one of its children.
inline bool IsKeyMessageFor(HWND window, const MSG& msg) {
    if (!window || !IsWindow(window) || msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    return msg.hwnd == window || IsChild(window, msg.hwnd);
}

// Tab between the controls, Enter for the default button, Esc to close.
inline bool DialogKeys(HWND window, MSG& msg) {
    return IsKeyMessageFor(window, msg) && IsDialogMessageW(window, &msg) != FALSE;
}

// A visible child control of the window in the window's font; text in UTF-8.
inline HWND ToolControl(HWND parent, HFONT font, const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y,
                        int width, int height, int id, DWORD exStyle = 0) {
    HWND h = CreateWindowExW(exStyle, cls, Utf8ToWide(textUtf8).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width,
                             height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return h;
}

// At WM_ACTIVATE: the child that has the focus as the window goes inactive, so that
// coming back gives it the focus again.
inline void NoteFocusAtDeactivate(HWND window, WPARAM wp, HWND& lastFocus) {
    if (LOWORD(wp) != WA_INACTIVE) return;
    HWND focus = GetFocus();
    if (focus && IsChild(window, focus)) lastFocus = focus;
}

// Where a window of this size opens over its owner: centred across it, and `fromTop` down from
// its top, or centred up and down too when fromTop is negative. CW_USEDEFAULT without an owner.
inline POINT PlaceOverOwner(HWND owner, int width, int height, int fromTop = -1) {
    RECT around;
    if (!owner || !GetWindowRect(owner, &around)) return {CW_USEDEFAULT, CW_USEDEFAULT};
    const LONG x = around.left + (around.right - around.left - width) / 2;
    const LONG y = fromTop >= 0 ? around.top + fromTop : around.top + (around.bottom - around.top - height) / 2;
    return {x > 0 ? x : 0, y > 0 ? y : 0};
}

inline void BringToolWindowForward(HWND window) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    BringWindowToTop(window);
}

} // namespace moban
