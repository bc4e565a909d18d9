#pragma once
// What a child control shows behind its own drawing: the skin of its window seen through the
// child's background colour. Combo boxes, list controls and tab controls answer their
// children's colour messages with a pattern brush of it, so text drawn over the brush sits
// on the same pixels as the rest of the control.
#include <windows.h>

namespace moban::skin {

// A new 32-bit bitmap (DIB section) of the child's client size holding the composed
// background of its client area under the child's background colour (Kj_bjys/Kj_bjystmd, or
// the Zqk_ pair when Zqk_Szqk is 1; white at controlAlpha when it has none). A child outside
// every skinned window gets its window size in opaque white, veiled by the background colour
// at opacity 30. The caller owns the bitmap; null only when no bitmap can be made.
HBITMAP ChildBackgroundBitmap(HWND child);

// A pattern brush holding a copy of ChildBackgroundBitmap's pixels (the bitmap is gone when
// this returns). The caller owns the brush; null when none can be made.
HBRUSH ChildBackgroundBrush(HWND child);

} // namespace moban::skin
