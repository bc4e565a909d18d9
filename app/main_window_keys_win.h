#pragma once
// The main window's Tab and Shift+Tab between its controls, for the message loop to hand
// over before translating the key.
#include <windows.h>

namespace moban {

// True when the key was the main window's and has been answered. The chapter, outline and
// note boxes keep their Tab for the text.
bool PreTranslateMainWindowKeys(const MSG& msg);

} // namespace moban
