#pragma once
// A colour picker control: shows its colour; a click opens the system colour dialog.
// When a colour is chosen the parent gets WM_COMMAND with kColorChosen as the code.
#include <windows.h>

namespace moban {

inline constexpr WORD kColorChosen = 0x7001;

HWND CreateColorPicker(HWND parent, int id, int x, int y, int width, int height, COLORREF initial);
COLORREF GetPickerColor(HWND picker);
// Shows a colour without raising the chosen event (as a program setting it does).
void SetPickerColor(HWND picker, COLORREF color);
// Sets the colour and raises the chosen event, as the author choosing it in the dialog does.
void ChoosePickerColor(HWND picker, COLORREF color);

} // namespace moban
