/*
 * Computes the research window's control rectangles from the client size, starting from fixed
 * initial places and clamping sizes at 0. Layout moves the controls that follow the size;
 * LayoutAfterResize also pins the history button to the right edge. HistoryOpeningHeights lists
 * the steps of the history list's opening animation.
 */
#include "tools/research_layout.h"

#include <algorithm>

namespace moban {

namespace {

constexpr int kHistoryOpenHeight = 120;
constexpr int kHistoryStep = 2;
constexpr int kHistoryMaxSteps = 60;
constexpr int kHistoryButtonFromRight = 80;

int NonNegative(int size) { return std::max(size, 0); }

} // namespace

ResearchControls InitialResearchControls() {
    ResearchControls c;
    c.addressLabel = {19, 40, 40, 20};
    c.address = {59, 40, 245, 20};
    c.historyButton = {306, 38, 64, 24};
    c.history = {56, 32, 100, 0};
    c.browser = {0, 64, 288, 160};
    c.status = {0, 224, 96, 16};
    c.clock = {168, 224, 192, 16};
    return c;
}

ResearchControls Layout(const ResearchControls& current, int width, int height, int clockOffset) {
    ResearchControls c = current;
    // At width 757 the address gets 607 and the browser 750.
    c.address.width = NonNegative(width - 150);
    c.browser.x = 0;
    c.browser.width = NonNegative(width - 7);
    c.browser.height = NonNegative(height - c.address.height - c.status.height - 50);
    // Both labels keep to the status line's height, the clock included.
    int bottomLine = height - c.status.height - 5;
    c.status.x = 10;
    c.status.y = bottomLine;
    c.clock.x = width - clockOffset;
    c.clock.y = bottomLine;
    // The list drops one pixel below the address box and matches its x and width.
    c.history.y = c.address.y + c.address.height + 1;
    c.history.x = c.address.x;
    c.history.width = c.address.width;
    return c;
}

ResearchControls LayoutAfterResize(const ResearchControls& current, int width, int height) {
    ResearchControls c = Layout(current, width, height, kResizeClockOffset);
    c.historyButton.x = width - kHistoryButtonFromRight;
    return c;
}

std::vector<int> HistoryOpeningHeights(int currentHeight) {
    std::vector<int> heights;
    int h = currentHeight;
    // Starting at 100 gives 102 up to 120 in 10 steps. The loop stops at the first height of 120
    // or more, so starting at 119 gives one step to 121.
    for (int step = 0; step < kHistoryMaxSteps && h < kHistoryOpenHeight; ++step) {
        h += kHistoryStep;
        heights.push_back(h);
    }
    return heights;
}

} // namespace moban
