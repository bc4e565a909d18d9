#pragma once
// Placement of the research window's controls for a window size.
#include <vector>

namespace moban {

struct ControlRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ControlRect&) const = default;
};

struct ResearchControls {
    ControlRect addressLabel;  // 透明标签1
    ControlRect address;       // 编辑框1
    ControlRect historyButton; // 按钮1
    ControlRect history;       // 列表框1, height 0 while closed
    ControlRect browser;       // 超文本浏览框1
    ControlRect status;        // 透明标签2
    ControlRect clock;         // 透明标签3
    bool operator==(const ResearchControls&) const = default;
};

inline constexpr int kResearchWindowWidth = 757;
inline constexpr int kResearchWindowHeight = 414;
inline constexpr int kOpeningClockOffset = 200;
inline constexpr int kResizeClockOffset = 300;

// The places of the form before the first layout.
ResearchControls InitialResearchControls();

// Sizes and places from the window's width and height and the controls' current
// heights; the clock stands clockOffset pixels left of the right edge. A window too
// small for the controls gives them width or height 0, never a negative size.
ResearchControls Layout(const ResearchControls& current, int width, int height, int clockOffset);
// After a size change the clock moves further left and the history button follows
// the right edge.
ResearchControls LayoutAfterResize(const ResearchControls& current, int width, int height);

// The heights the history list passes through while "记录" opens it: 2 pixels a step
// while below 120, at most 60 steps. Empty when it is already 120 or more.
std::vector<int> HistoryOpeningHeights(int currentHeight);

} // namespace moban
