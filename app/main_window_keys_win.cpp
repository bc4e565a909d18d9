/*
 * Tab and Enter key-downs aimed at the main window or any control inside it go to the shared
 * keyboard-navigation helpers; every other message goes on to translation.
 */
#include "app/main_window_keys_win.h"

#include <string_view>

#include "app/main_window_win.h"
#include "services/keyboard_navigation_win.h"

namespace moban {

namespace {

// Compares the root's class name with kMainWindowClass, so controls inside any other top-level
// window never count.
bool IsMainWindow(HWND hwnd) {
    wchar_t name[32] = {};
    return hwnd && GetClassNameW(hwnd, name, 32) && std::wstring_view(name) == kMainWindowClass;
}

} // namespace

bool PreTranslateMainWindowKeys(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_TAB && msg.wParam != VK_RETURN) || !msg.hwnd) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (!IsMainWindow(root)) return false;
    return msg.wParam == VK_TAB ? MoveFocusOnTab(root, msg) : PressFocusedButtonOnEnter(msg);
}

} // namespace moban
