#pragma once
// Up-down controls of a skinned window: two glass buttons with chevrons, hot under the mouse
// and tinted while pressed. The control keeps changing its buddy's value itself.
#include "skin/controls/glass_controls_win.h"

namespace moban::skin {

// Buttons of an up-down control: the upper one (left one when horizontal) and the other.
inline constexpr int kUpDownFirst = 1;
inline constexpr int kUpDownSecond = 2;

struct UpDownRecord : SkinnedControl {
    int hotButton = 0;
    int pressedButton = 0;
    KeptPicture picture;
};

UpDownRecord* UpDownAt(int windowIndex, int entryIndex);
void PaintUpDown(int windowIndex, int entryIndex, HDC dc = nullptr);
// The button under a client point: kUpDownFirst, kUpDownSecond, or 0 outside the control.
int UpDownButtonAt(HWND upDown, POINT client);

} // namespace moban::skin
