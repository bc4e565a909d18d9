#pragma once
// The keys a dialog box answers, for the program's plain windows: Tab and Shift+Tab move the
// focus between their tab stops, Ctrl+Tab and Ctrl+Shift+Tab turn the pages of a tab control.
#include <windows.h>

#include <vector>

namespace moban {

// The tab stops of `window` in the order Tab visits them: the visible, enabled descendants
// with WS_TABSTOP, each before its own children (a combo box's edit field and list are the
// combo's, not stops of their own).
std::vector<HWND> TabStopsOf(HWND window);

// A key press `msg` (WM_KEYDOWN of VK_TAB) inside `window`: the focus goes on to the next tab
// stop, or back with Shift, wrapping at the ends; from the window itself it goes to the first
// (or last). A control that asks for the Tab key itself (a multi-line edit box) keeps it and
// is left with Ctrl+Tab, as in a dialog box; Ctrl+Tab elsewhere and Alt with Tab are left
// alone. True when the key was used.
bool MoveFocusOnTab(HWND window, const MSG& msg);

// A key press `msg` (WM_KEYDOWN of VK_RETURN) on a push button that has the focus presses the
// button, as Enter does in a dialog box (Space already does it everywhere). True when it did.
bool PressFocusedButtonOnEnter(const MSG& msg);

// The next (or previous) page of `tab`, wrapping, chosen as a click on its tab chooses it: the
// parent is told TCN_SELCHANGING (and may refuse), then TCN_SELCHANGE. A focus that was on a
// control of the pages goes to the tab control. False when there is no other page.
bool StepTabPage(HWND tab, bool backward);

} // namespace moban
