#pragma once
#include "app/main_window_win.h"

namespace moban {

// The controls each part of the main window works with.
struct MainWindowControls {
    ChapterEditorControls editor;
    ChapterTreeControls tree;
    FormatStripControls format;
};

// Creates every control of the main window (w.hwnd, w.instance and w.uiFont set): the
// window's own ones go into w, the parts' ones come back.
MainWindowControls CreateMainWindowControls(MainWindow& w);

} // namespace moban
