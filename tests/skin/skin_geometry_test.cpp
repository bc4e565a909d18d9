/*
 * Tests the pure geometry behind the skinned window. It covers colour conversion, the caption
 * button strip and hit testing, resize zones at the edges, hover fade steps, background picture
 * placement, edge fades and edge colour, drop shadow sizes, and menu command numbers and item
 * layout. Each function is checked on fixed numbers, so a maintainer can trace a layout rule from
 * its expected rectangles.
 */
#include "skin/skin_geometry.h"

#include <gtest/gtest.h>

namespace moban::skin {
namespace {

// A COLORREF keeps red in its low byte and blue in bits 16 to 23. The ARGB form puts opacity on
// top, then red, green and blue, so 0xDDCA22 becomes 0xFF22CADD. An opacity of 150 shows up as
// 0x96.
TEST(SkinColour, ArgbSwapsRedAndBlueAndPutsTheOpacityOnTop) {
    struct Case {
        uint32_t colorref;
        int opacity;
        uint32_t argb;
    } cases[] = {
        {0x0000FF, 255, 0xFFFF0000}, {0xFF0000, 255, 0xFF0000FF}, {0xDDCA22, 255, 0xFF22CADD},
        {0x808080, 150, 0x96808080}, {0x123456, 0, 0x00563412},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArgbFromColorref(c.colorref, c.opacity), c.argb) << std::hex << c.colorref;
    // With no opacity given, the top byte is 0xFF.
    EXPECT_EQ(ArgbFromColorref(0x010203), 0xFF030201u);
}

// Each flag set maps to a list of button kinds, and the strip width is taken from that list. With
// no buttons the width is 0.
TEST(CaptionStrip, WidthAndPlaceOfTheButtonsForEveryCombination) {
    struct Case {
        CaptionFlags flags;
        int width;
    } cases[] = {
        {{false, true, true, true, true}, 122}, // menu, minimise, maximise, close
        {{false, false, false, false, true}, 41}, {{false, true, true, false, true}, 95}, // the main window
        {{true, true, true, true, true}, 149},    {{true, false, false, false, false}, 29},
        {{false, false, false, false, false}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionStripWidth(CaptionButtonKinds(c.flags)), c.width);

    const int W = 500;
    CaptionLayout four = LayoutCaptionStrip(CaptionButtonKinds({false, true, true, true, true}), W);
    // The strip is 122 wide and starts at W - 121, so its last column is W. The first button sits
    // 2 pixels in, at y 1 and 18 high, and the close button's rectangle is 40 wide.
    EXPECT_EQ(four.strip, (IRect{W - 121, 0, 122, 22}));
    ASSERT_EQ(four.buttons.size(), 4u);
    EXPECT_EQ(four.buttons[0], (IRect{W - 119, 1, 26, 18}));
    EXPECT_EQ(four.buttons[3], (IRect{W - 38, 1, 40, 18}));

    // Whatever the buttons, they follow each other 27 pixels apart and the last picture
    // (drawn one pixel left of its rectangle) ends at the client's last column.
    for (int bits = 1; bits < 32; ++bits) {
        // Each bit of the counter turns on one flag. Starting at 1 skips the empty set, which has
        // no last button to check.
        CaptionFlags f{bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8), bool(bits & 16)};
        std::vector<CaptionKind> kinds = CaptionButtonKinds(f);
        CaptionLayout l = LayoutCaptionStrip(kinds, W);
        ASSERT_EQ(l.buttons.size(), kinds.size());
        for (size_t i = 1; i < l.buttons.size(); ++i)
            EXPECT_EQ(l.buttons[i].x - l.buttons[i - 1].x, 27);
        EXPECT_EQ(l.buttons.back().x - 1 + CaptionButtonWidth(kinds.back()), W - 1) << bits;
        EXPECT_EQ(l.buttons.front().x, l.strip.x + 2);
    }
}

TEST(CaptionStrip, ButtonUnderAPoint) {
    // The five flags match the main window's set, a 95-wide strip that starts at 998 - 95 + 1.
    // CaptionButtonAt returns the 1-based index of the button hit, or 0 for a gap, a row outside 1
    // to 18, or a point left of the first button.
    CaptionLayout l = LayoutCaptionStrip(CaptionButtonKinds({false, true, true, false, true}), 998);
    // strip at 904: menu 906..931, minimise 933..958, close 960..999
    struct Case {
        int x, y, button;
    } cases[] = {{906, 1, 1},  {931, 18, 1}, {932, 5, 0},  {933, 5, 2}, {960, 10, 3},
                 {997, 10, 3}, {960, 0, 0},  {960, 19, 0}, {905, 5, 0}, {100, 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CaptionButtonAt(l, c.x, c.y), c.button) << c.x << "," << c.y;
    // A point counts as in the strip 2 pixels left of it and on row 22. Rows from 23 and column
    // 901 are out.
    EXPECT_TRUE(PointInButtonStrip(l.strip, 902, 22));
    EXPECT_FALSE(PointInButtonStrip(l.strip, 901, 5));
    EXPECT_FALSE(PointInButtonStrip(l.strip, 950, 23));
    // A press counts only from row 3 down, so the top rows are left free to drag the window.
    EXPECT_FALSE(PressInButtonStrip(l.strip, 950, 2));
    EXPECT_TRUE(PressInButtonStrip(l.strip, 950, 3));
    // An empty rectangle contains no point, not even the origin.
    EXPECT_FALSE(PointInButtonStrip(IRect{}, 0, 0));
}

// Each case gives the system command and cursor expected at a point. The left edge band ends at x
// 3 and x 4 is no zone. (10, 10) is still the top-left corner while (0, 11) is the left edge. (10,
// 390) is the bottom-left corner while (3, 389) is the edge.
TEST(ResizeZones, EdgesThenCornersWithTheirCommandsAndCursors) {
    const int W = 400, H = 400;
    struct Case {
        int x, y;
        unsigned command;
        CursorKind cursor;
    } cases[] = {
        {2, 50, 0xF001, CursorKind::SizeWE},      {0, 11, 0xF001, CursorKind::SizeWE},
        {3, 389, 0xF001, CursorKind::SizeWE},     {397, 200, 0xF002, CursorKind::SizeWE},
        {200, 3, 0xF003, CursorKind::SizeNS},     {200, 397, 0xF006, CursorKind::SizeNS},
        {5, 5, 0xF004, CursorKind::SizeNWSE},     {10, 10, 0xF004, CursorKind::SizeNWSE},
        {395, 2, 0xF005, CursorKind::SizeNESW},   {2, 395, 0xF007, CursorKind::SizeNESW},
        {399, 399, 0xF008, CursorKind::SizeNWSE}, {4, 50, 0, CursorKind::None},
        {200, 200, 0, CursorKind::None},          {10, 390, 0xF007, CursorKind::SizeNESW},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizeZoneAt(W, H, c.x, c.y), (ResizeZone{c.command, c.cursor})) << c.x << "," << c.y;
}

TEST(HoverFades, EightStepsInAndOutAtOnce) {
    // The first value names the button: 2 fades in and 1 fades out on the same ticks.
    HoverFade in{2, 0}, out{1, 0};
    std::vector<int> ins, outs;
    for (int tick = 0; tick < 10; ++tick)
        for (FadeDraw d : AdvanceFades(in, out))
            (d.button == 2 ? ins : outs).push_back(d.intensity);
    // There are ten ticks but only eight draws each way. Intensity moves 30 per tick, from 30 to
    // 240 in and from 210 to 0 out, after which the fades yield nothing.
    EXPECT_EQ(ins, (std::vector<int>{30, 60, 90, 120, 150, 180, 210, 240}));
    EXPECT_EQ(outs, (std::vector<int>{210, 180, 150, 120, 90, 60, 30, 0}));
    EXPECT_TRUE(FadeOutFinished(out));
    HoverFade none;
    EXPECT_TRUE(AdvanceFades(none, none).empty());
    EXPECT_TRUE(FadeOutFinished(none));
    // With 4 as its second value the fade is mid-way, so it is not finished.
    HoverFade half{3, 4};
    EXPECT_FALSE(FadeOutFinished(half));
}

TEST(BackgroundPictures, PlacementOfEachMode) {
    const int W = 998, H = 623, w = 950, h = 593;
    // The modes are placed as follows. Mode 0 is top-left. Mode 1 is flush right (998 - 950 = 48).
    // Mode 2 is centred ((998 - 950) / 2 = 24 and (623 - 593) / 2 = 15). Mode 3 stretches to the
    // client. Mode 4 tiles in a band of full width and the picture's height.
    EXPECT_EQ(PlacePicture(0, W, H, w, h).rect, (IRect{0, 0, w, h}));
    EXPECT_EQ(PlacePicture(1, W, H, w, h).rect, (IRect{48, 0, w, h}));
    EXPECT_EQ(PlacePicture(2, W, H, w, h).rect, (IRect{24, 15, w, h}));
    EXPECT_EQ(PlacePicture(3, W, H, w, h).rect, (IRect{0, 0, W, H}));
    Placement tiled = PlacePicture(4, W, H, 100, 50);
    EXPECT_TRUE(tiled.tiled);
    EXPECT_EQ(tiled.rect, (IRect{0, 0, W, 50}));
}

TEST(BackgroundPictures, EdgeFadeIsThreeTenthsOfTheWidth) {
    // Depth is three tenths of the width for both bands: 1000 gives 300 and 999 gives 299 by
    // truncation. The right band starts at 1000 - 300 + 1 = 701 and the bottom band at 600 - 300 +
    // 1 = 301.
    EdgeFade right = EdgeFadeBands(1000, 600, false);
    EXPECT_EQ(right.depth, 300);
    EXPECT_EQ(right.side, (IRect{701, 0, 300, 600}));
    EXPECT_EQ(right.bottom, (IRect{0, 301, 1000, 300}));
    EdgeFade left = EdgeFadeBands(1000, 600, true);
    EXPECT_EQ(left.side, (IRect{0, 0, 300, 600}));
    EXPECT_EQ(EdgeFadeBands(999, 10, false).depth, 299);
}

TEST(BackgroundPictures, AverageEdgeColourReadsOnlyTheRightTenth) {
    const int w = 200, h = 120;
    // Noise everywhere except a uniform right tenth (columns 180-199).
    auto pixel = [](int x, int y) -> uint32_t {
        if (x >= 180) return 0x336699;
        return static_cast<uint32_t>((x * 7919 + y * 104729) & 0xFFFFFF);
    };
    std::mt19937 random(42);
    // The right tenth of 200 columns is 180 to 199. Since that tenth is uniform, the average of
    // 2000 random samples is exact despite the noise elsewhere.
    EXPECT_EQ(AverageEdgeColor(w, h, pixel, 2000, random), 0x336699u);
    // Two colours side by side in the tenth average per channel with integer division.
    auto halves = [](int x, int) -> uint32_t { return x >= 190 ? 0x000000C8 : 0x00000064; };
    uint32_t mixed = AverageEdgeColor(w, h, halves, 2000, random);
    EXPECT_GT(mixed & 0xFF, 0x64u);
    EXPECT_LT(mixed & 0xFF, 0xC8u);
    // A zero width yields 0.
    EXPECT_EQ(AverageEdgeColor(0, 10, pixel, 10, random), 0u);
}

TEST(DropShadow, ShapeAndBlurSizes) {
    // A 300 x 200 box with depth 15: a 330 x 230 shadow.
    EXPECT_EQ(ShadowShapeRect(330, 230, 15, false, 15), (FRect{18, 18, 296, 196}));
    EXPECT_EQ(ShadowShapeRect(330, 230, 15, true, 15), (FRect{17, 17, 296, 196}));
    // With the last argument 16 instead of 15, the shape is the whole 330 x 230.
    EXPECT_EQ(ShadowShapeRect(330, 230, 15, false, 16), (FRect{0, 0, 330, 230}));
    EXPECT_EQ(ShadowShapeRect(120, 120, 10, false, 15), (FRect{13, 12, 96, 96}));
    EXPECT_EQ(ShadowBlurSize(330, 230, 15), (ISize{36, 25}));
    // A depth of 0 leaves the blur size equal to the shadow size.
    EXPECT_EQ(ShadowBlurSize(50, 40, 0), (ISize{50, 40}));
}

TEST(SkinnedMenus, CommandNumberNamesMenuAndItem) {
    // A command number is menu × 10000 + item, so 10003 is menu 1, item 3 and 120045 is menu 12,
    // item 45. Numbers below 10000 name no menu.
    std::optional<MenuCommand> c = DecodeMenuCommand(10003);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->menu, 1);
    EXPECT_EQ(c->item, 3);
    c = DecodeMenuCommand(120045);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->menu, 12);
    EXPECT_EQ(c->item, 45);
    EXPECT_FALSE(DecodeMenuCommand(9999));
}

} // namespace
} // namespace moban::skin

namespace moban::skin {
namespace {

TEST(MenuItemLayout, SizeKeepsEveryPartOfTheItemInside) {
    struct Case {
        // Only captionWidth is named here. In these cases the width is captionWidth + 50 with no
        // shortcut. A shortcut adds its width plus two ems of the third value: 56 + 40 + 50 + 28 =
        // 174. The row height is 22 at 14 and 28 at 20.
        MenuItemText text;
        bool separator;
        ISize size;
    } cases[] = {
        {{56, 0, 14}, false, {106, 22}},  // a short caption: the minimum row height
        {{56, 40, 14}, false, {174, 22}}, // a shortcut sits two ems after the caption
        {{80, 40, 20}, false, {210, 28}}, // a larger font: a taller row and a wider gap
        {{0, 0, 0}, false, {50, 22}},     // an empty caption is still a usable row
        {{-5, -5, 14}, false, {50, 22}},  // a failed measure counts as nothing
        {{300, 0, 14}, true, {30, 7}},    // a separator ignores its text
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuItemSize(c.text, c.separator), c.size) << c.text.captionWidth;
}

TEST(MenuItemLayout, CaptionShortcutAndMnemonic) {
    // The caption splits at the tab. Without a tab the shortcut is empty, and a lone tab leaves
    // both parts empty.
    EXPECT_EQ(SplitMenuCaption(L"保存\tCtrl+S").caption, L"保存");
    EXPECT_EQ(SplitMenuCaption(L"保存\tCtrl+S").shortcut, L"Ctrl+S");
    EXPECT_EQ(SplitMenuCaption(L"退出").shortcut, L"");
    EXPECT_EQ(SplitMenuCaption(L"\t").caption, L"");
    struct Case {
        const wchar_t* caption;
        wchar_t key;
    } cases[] = {
        {L"保存(&s)", L'S'}, {L"&Open", L'O'}, {L"A && B", 0},  {L"A && &B", L'B'},
        {L"退出", 0},        {L"end&", 0},     {L"&&&x", L'X'}, {L"历史(&1)", L'1'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuMnemonic(c.caption), c.key) << static_cast<int>(c.key);
}

} // namespace
} // namespace moban::skin
