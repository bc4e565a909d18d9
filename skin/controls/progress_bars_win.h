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
    COLORREF barColor = 0; // the skin's theme colour, unless PBM_SETBARCOLOR gave another
    // Where the highlight starts, in client pixels along the bar from the edge the bar fills
    // from: the left, or the bottom of a vertical bar.
    int shineOffset = 0;
    int shineLength = kShineLength;
    BackBuffer shineImage; // premultiplied white glow, the bar's thickness across
    UINT_PTR shineTimer = 0;
    KeptPicture track;   // background, track and filled part
    KeptPicture picture; // the track with the highlight, as shown
};

ProgressRecord* ProgressBarAt(int windowIndex, int entryIndex);
void PaintProgressBar(int windowIndex, int entryIndex, HDC dc = nullptr);
// The filled part's far end for the bar's position, in client pixels along the bar from the
// edge it fills from (where the filled part starts at kProgressInset).
int ProgressFillEnd(HWND bar, int length);
// One tick of the highlight: it moves on and the bar is repainted where it shows.
void AdvanceShine(ProgressRecord& record);

} // namespace moban::skin
