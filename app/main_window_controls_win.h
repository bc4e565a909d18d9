#pragma once
#include "app/main_window_win.h"

namespace moban {

// Creates every control of the main window (w.hwnd, w.instance and w.uiFont set).
void CreateMainWindowControls(MainWindow& w);

} // namespace moban
