#include "cards/card_window_keys_win.h"

#include "cards/card_window_win.h"
#include "services/keyboard_navigation_win.h"

namespace moban {

bool PreTranslateCardWindowKeys(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_TAB && msg.wParam != VK_RETURN)) return false;
    HWND window = OpenedCardWindow();
    if (!window || (msg.hwnd != window && !IsChild(window, msg.hwnd))) return false;
    if (msg.wParam == VK_RETURN) return PressFocusedButtonOnEnter(msg);
    // Before the focused control is asked: the content box keeps Tab, not Ctrl+Tab.
    if (GetKeyState(VK_CONTROL) < 0) {
        CardWindow* w = CardWindowFromHwnd(window);
        return w && StepTabPage(w->选择夹1, GetKeyState(VK_SHIFT) < 0);
    }
    return MoveFocusOnTab(window, msg);
}

} // namespace moban
