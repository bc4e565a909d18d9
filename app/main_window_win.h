#pragma once
// The program's working window.
#include <windows.h>

namespace moban {

// Registers the window class (once) and creates the main window; nullptr on failure.
HWND CreateMainWindow(HINSTANCE instance);

} // namespace moban
