#pragma once
// Skinned toolbars: the buttons are drawn by the skin over the window's image, the hot one
// as a glassy plate in the theme colour; the toolbar keeps its own buttons, commands and
// hot tracking.
#include <windows.h>

#include "skin/controls/tab_controls_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

// The first toolbar among the direct children of `parent` becomes a tab entry and a container.
void InstallFirstToolbar(SkinWindow& w, HWND parent);

// The toolbar's buttons over the composed background, shown in `target` and committed to
// the window's image.
void PaintToolbar(HWND toolbar, TabControlRecord& r, HDC target);

} // namespace moban::skin
