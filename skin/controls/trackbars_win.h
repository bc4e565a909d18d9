#pragma once
// Trackbars of a skinned window: the channel, the part of it before the thumb in the theme
// colour, the thumb and the tick marks, drawn by the skin over the window's background. The
// control keeps its own keys, mouse dragging and layout; the skin only paints.
#include "skin/controls/glass_controls_win.h"

namespace moban::skin {

// Hot parts of a trackbar.
inline constexpr int kTrackbarThumb = 1;
inline constexpr int kTrackbarChannel = 2;

// What the control reports of itself; everything the picture depends on.
struct TrackbarState {
    RECT channel{}, thumb{};
    long low = 0, high = 0, position = 0;
    LONG style = 0;
    bool vertical = false;
    bool enabled = true;
    std::vector<long> tickValues; // the interior ticks; the ends are the range's ends
};

struct TrackbarRecord : SkinnedControl {
    int hotPart = 0; // 0 none, kTrackbarThumb, kTrackbarChannel
    KeptPicture picture;
    // The state as last asked, until a message that may change it reaches the bar.
    TrackbarState state;
    bool stateKnown = false;
};

// The trackbar of a window's list (1-based entry index); null when there is none.
TrackbarRecord* TrackbarAt(int windowIndex, int entryIndex);
// Draws the trackbar and shows it in `dc` (its own DC when null). Invalid indexes do nothing.
void PaintTrackbar(int windowIndex, int entryIndex, HDC dc = nullptr);

} // namespace moban::skin
