#pragma once
// The formatting strip 画板1: face, size, colour, alignment, case, bold and italic of the editor boxes.
#include <windows.h>

#include "app/main_window_win.h"

namespace moban {

// Creation: the installed typefaces into 组合框字体 (one entry per face, in the system's
// order), then entry 127 is selected, and the fixed lists of the other combos.
void FillFontList(MainWindow& w);
// Creation: the stored entries of the four combos are selected and their handlers run.
void RestoreFormatSettings(MainWindow& w);
void OnFormatBarCommand(MainWindow& w, int id, int code);
LRESULT OnFormatBarDrawItem(MainWindow& w, DRAWITEMSTRUCT* item);
// Text colour of the editor boxes (WM_CTLCOLOREDIT); 0 when the control is not one of them.
LRESULT OnEditorBoxColor(MainWindow& w, HDC dc, HWND control);

void On组合框字体Selected(MainWindow& w);
void On组合框字体大小Selected(MainWindow& w);
void On组合框字体大小Typed(MainWindow& w);
void On颜色选择器字体颜色ColorChosen(MainWindow& w);
void On组合框对齐Selected(MainWindow& w);
void On组合框大小写Selected(MainWindow& w);
void On图片框粗Pressed(MainWindow& w);
void On图片框斜Pressed(MainWindow& w);

} // namespace moban
