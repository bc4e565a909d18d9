#pragma once
// The keys of the card window the message loop hands over before translating them: Tab and
// Shift+Tab between its controls, Ctrl+Tab and Ctrl+Shift+Tab between the pages of its tab
// control, wherever the focus is inside the window.
#include <windows.h>

namespace moban {

// True when the key was the card window's and has been answered.
bool PreTranslateCardWindowKeys(const MSG& msg);

} // namespace moban
