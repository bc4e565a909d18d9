#pragma once
// Group boxes and other panels registered as containers: they paint their own part of the
// window's image, with a double rounded frame and the caption over it.
#include "skin/skin_engine_win.h"

namespace moban::skin {

// Takes over the painting of a container that has just entered its window's list at
// `entryIndex` (1-based). A tab control's tabs and its pages are drawn by the skin too.
void InstallContainer(SkinWindow& w, int entryIndex);

// The picture of the container over the window's image, frame and caption included, as
// the next paint shows it.
void PaintContainerPicture(HWND container, BackBuffer& out);
// A clean repaint of a registered container (nothing in its picture changed): its rectangle of
// the window's image into `dc`, its shown children left out.
void PaintContainerFromWindowImage(HWND container, SkinWindow& w, HDC dc);

} // namespace moban::skin
