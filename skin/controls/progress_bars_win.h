#pragma once
// Progress bars of a skinned window: a glass track and the filled part in the bar colour,
// with a highlight that runs across the filled part as long as the bar lives.
#include "skin/controls/glass_controls_win.h"

namespace moban::skin {

// The highlight moves this far on each tick of its timer.
inline constexpr int kShineStep = 5;
inline constexpr UINT kShinePeriodMs = 40;
inline constexpr int kShineLength = 60;
// Between the track's edge and the filled part.
inline constexpr int kProgressInset = 2;

struct ProgressRecord : SkinnedControl {
    ~ProgressRecord() override;
    bool squareCorners = false;
    COLORREF barColor = 0;
    int shineOffset = 0; // left edge of the highlight, client pixels
    int shineLength = kShineLength;
    BackBuffer shineImage; // premultiplied white glow, the bar's height
    UINT_PTR shineTimer = 0;
    KeptPicture track;   // background, track and filled part
    KeptPicture picture; // the track with the highlight, as shown
};

ProgressRecord* ProgressBarAt(int windowIndex, int entryIndex);
void PaintProgressBar(int windowIndex, int entryIndex, HDC dc = nullptr);
// The filled part's right edge for the bar's position, in client pixels (the left edge is
// kProgressInset).
int ProgressFillEnd(HWND bar, int width);
// One tick of the highlight: it moves on and the bar is repainted where it shows.
void AdvanceShine(ProgressRecord& record);

} // namespace moban::skin
