#pragma once
// The background colour and picture of the skin, chosen in the main window.
#include <windows.h>
#include "app/main_window_win.h"

namespace moban {

// Creation: the background stored in "color.ini" (a colour, the dropped picture, or the built-in one).
void ApplyStoredBackground(MainWindow& w);
void On颜色选择器1ColorChosen(MainWindow& w);
// A file dropped on 画板2: .jpg, .bmp and .gif (any letter case) become the background.
void OnBackgroundPictureDropped(MainWindow& w, const GbkString& path);

} // namespace moban
