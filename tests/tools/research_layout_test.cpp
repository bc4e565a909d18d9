#include <gtest/gtest.h>

#include <vector>

#include "tools/research_layout.h"

namespace moban {
namespace {

TEST(ResearchLayout, PlacesControlsForTheWindowSize) {
    const ResearchControls initial = InitialResearchControls();

    ResearchControls opened = Layout(initial, kResearchWindowWidth, kResearchWindowHeight, kOpeningClockOffset);
    EXPECT_EQ(opened.address, (ControlRect{59, 40, 607, 20}));
    EXPECT_EQ(opened.browser, (ControlRect{0, 64, 750, 328})); // 414 - 20 - 16 - 50
    EXPECT_EQ(opened.status, (ControlRect{10, 393, 96, 16}));  // 414 - 16 - 5
    EXPECT_EQ(opened.clock, (ControlRect{557, 393, 192, 16})); // 200 left of the right edge
    EXPECT_EQ(opened.history, (ControlRect{59, 61, 607, 0}));  // under the address box, still closed
    EXPECT_EQ(opened.historyButton, initial.historyButton);    // moves on a size change only
    EXPECT_EQ(opened.addressLabel, initial.addressLabel);

    ResearchControls open = opened;
    open.history.height = 120; // an open history keeps its height
    ResearchControls resized = LayoutAfterResize(open, 1000, 600);
    EXPECT_EQ(resized.address, (ControlRect{59, 40, 850, 20}));
    EXPECT_EQ(resized.browser, (ControlRect{0, 64, 993, 514}));
    EXPECT_EQ(resized.clock, (ControlRect{700, 579, 192, 16})); // 300 from the edge after a resize
    EXPECT_EQ(resized.historyButton, (ControlRect{920, 38, 64, 24}));
    EXPECT_EQ(resized.history, (ControlRect{59, 61, 850, 120}));

    ResearchControls tiny = LayoutAfterResize(initial, 100, 50);
    EXPECT_EQ(tiny.address.width, 0);
    EXPECT_EQ(tiny.browser.height, 0);
    EXPECT_EQ(tiny.browser.width, 93);
}

TEST(ResearchLayout, HistoryOpensTwoPixelsAStepUpTo120) {
    std::vector<int> fromClosed = HistoryOpeningHeights(0);
    ASSERT_EQ(fromClosed.size(), 60u);
    EXPECT_EQ(fromClosed.front(), 2);
    EXPECT_EQ(fromClosed.back(), 120);

    EXPECT_TRUE(HistoryOpeningHeights(120).empty()); // pressing again keeps it at 120
    EXPECT_TRUE(HistoryOpeningHeights(300).empty());
    EXPECT_EQ(HistoryOpeningHeights(119), std::vector<int>{121});
    EXPECT_EQ(HistoryOpeningHeights(-10).back(), 110); // never more than 60 steps
}

} // namespace
} // namespace moban
