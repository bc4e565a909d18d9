/*
 * Tests the skin engine's handling of edit controls on a stage window painted over a fixed blue
 * ground with a veil of opacity 200. Each test creates child edits, and sometimes combo boxes or
 * statics, then calls Skin, which applies the skin and pumps messages. It then inspects the
 * window's record, window properties, scroll-bar covers and rendered pixels. Covers are disabled
 * Static siblings laid over an edit's scroll bars, and they are checked against GetScrollBarInfo
 * as the edit moves, scrolls, is hovered and is destroyed. Other tests cover typed text, the
 * WM_CTLCOLOREDIT brush, frame looks, see-through children, and GDI and USER object counts
 * returning to a baseline.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_counts.h"
#include "main_window_fixture.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/controls/scroll_cover_win.h"
#include "skin/skin_engine_win.h"
#include "skin_stage.h"

namespace moban::test {
namespace {

using namespace moban::skin;

constexpr wchar_t kTestClass[] = L"MoBanSkinEditsTestWindow";
// Ground colour behind the veil; the brush test derives its expected blue from this 160.
constexpr COLORREF kGround = RGB(0, 0, 160);
// ES_WANTRETURN lets a WM_CHAR carrying a carriage return insert a line break, which the typing
// test relies on.
constexpr DWORD kMultiline = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

// The buffer holds 32-bit pixels with blue first, so bytes 2, 1 and 0 give red, green and blue;
// for example, width 100 at (50,10) reads offset (10*100+50)*4 = 4200.
COLORREF PixelAt(const BackBuffer& buffer, int x, int y) {
    auto* p = static_cast<const BYTE*>(buffer.Bits()) + (static_cast<size_t>(y) * buffer.Width() + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// Screen coordinates, so the result can be compared directly with SCROLLBARINFO::rcScrollBar.
RECT ScreenRect(HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    return rc;
}

RECT BarRect(HWND edit, bool vertical) {
    // cbSize must be set before the call; the rest stays zeroed, so a failed call yields an empty
    // rectangle.
    SCROLLBARINFO info{sizeof info};
    GetScrollBarInfo(edit, vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info);
    return info.rcScrollBar;
}

::testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
    // Prints both rectangles on a mismatch so a failing placement check shows how far off the
    // cover is.
    if (EqualRect(&a, &b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom
                                         << ") vs (" << b.left << "," << b.top << "," << b.right << "," << b.bottom
                                         << ")";
}

// Each line ends in CRLF, so Lines(300) gives a multiline edit far more text than fits and a real
// scroll range.
std::wstring Lines(int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += L"第" + std::to_wstring(i) + L"行 some words to scroll\r\n";
    return text;
}

class SkinEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opacity 200 over kGround; the veil arithmetic in the brush test depends on both values.
        StartSkinOverColour(200, kGround);
        window = MakeStageWindow(kTestClass, L"编辑框", 500, 400);
    }
    void TearDown() override {
        // A test may already have destroyed the window; pumping afterwards lets pending
        // destruction messages run before the next test.
        if (IsWindow(window)) DestroyWindow(window);
        Pump(20);
    }

    // Defaults make a client-edged child of the stage window; a child is hidden unless style
    // includes WS_VISIBLE, which the tests use to make edits that are hidden when skinned.
    HWND Edit(DWORD style, int x = 20, int y = 60, int w = 200, int h = 150, HWND parent = nullptr,
              DWORD exStyle = WS_EX_CLIENTEDGE, const wchar_t* cls = L"Edit") {
        return CreateWindowExW(exStyle, cls, L"", WS_CHILD | style, x, y, w, h, parent ? parent : window, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    // Children must exist before ApplySkin, because installation works from the window's children;
    // showing without activation, painting and pumping lets covers and the composite settle.
    void Skin() {
        ApplySkin(window);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        Pump(30);
    }
    // Valid only after Skin has registered the window.
    SkinWindow& Record() { return *RecordOf(window); }

    HWND window = nullptr;
};

TEST_F(SkinEditsTest, InstallerTakesDirectEditsOnceWithCoversForTheirScrollStyles) {
    HWND plain = Edit(WS_VISIBLE);
    HWND vertical = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL, 240);
    HWND both = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL | WS_HSCROLL, 20, 220);
    HWND hidden = Edit(kMultiline | WS_VSCROLL, 240, 220);
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 300, 20, 120, 200, window,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    // The combo's inner edit may be absent, so the expected count adapts to whether it exists.
    HWND comboEdit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
    Skin();
    SkinWindow& w = Record();
    // The combo box's own edit is not a direct child: its combo registers it.
    const size_t expected = comboEdit ? 5u : 4u;
    ASSERT_EQ(w.edits.size(), expected);
    // A second install over the same window must find every edit already registered and add
    // nothing.
    InstallEditsAndComboBoxes(w, window);
    EXPECT_EQ(w.edits.size(), expected) << "an edit already registered is skipped";
    if (comboEdit) {
        EXPECT_NE(EditRecordOf(comboEdit), nullptr);
    }

    // This window's index; each skinned child carries it in kPropFuId.
    const int index = FindSkinWindow(window);
    for (HWND edit : {plain, vertical, both, hidden}) {
        ASSERT_NE(EditRecordOf(edit), nullptr);
        EXPECT_EQ(GetPropValue<int>(edit, kPropFuId), index);
        // kPropLbId is a 1-based position in w.edits, hence the minus one.
        EXPECT_EQ(w.edits[size_t(GetPropValue<int>(edit, kPropLbId) - 1)].handle, edit);
        EXPECT_EQ(GetPropValue<COLORREF>(edit, kPropTextColor), 0u);
        EXPECT_EQ(GetPropValue<COLORREF>(edit, kPropDisabledTextColor), RGB(96, 96, 96));
    }
    // Only edits with a scroll style get covers, and only for the bars they have.
    EXPECT_EQ(CoversOf(plain), nullptr);
    ASSERT_NE(CoversOf(vertical), nullptr);
    EXPECT_EQ(CoversOf(vertical)->horizontal, nullptr);
    ASSERT_NE(CoversOf(both), nullptr);
    EXPECT_NE(CoversOf(both)->horizontal, nullptr);

    HWND cover = CoversOf(vertical)->vertical;
    EXPECT_EQ(ClassNameOf(cover), L"Static");
    EXPECT_EQ(GetParent(cover), window);
    EXPECT_EQ(static_cast<HWND>(GetPropW(cover, kPropCoveredControl)), vertical);
    EXPECT_EQ(GetPropValue<int>(cover, kPropFuId), index);
    EXPECT_NE(GetPropW(cover, kPropProc), nullptr);
    // WindowFromPoint does not return disabled windows, so this style is what lets the hit test
    // below reach the edit.
    EXPECT_TRUE(GetWindowLongW(cover, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(IsWindowVisible(cover));
    EXPECT_TRUE(SameRect(ScreenRect(cover), BarRect(vertical, true)));
    // Clicks pass through the cover to the scroll bar below.
    RECT bar = BarRect(vertical, true);
    EXPECT_EQ(WindowFromPoint({(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2}), vertical);

    // An edit hidden at skin time still gets its cover, but the cover stays hidden with it.
    HWND hiddenCover = CoversOf(hidden)->vertical;
    EXPECT_FALSE(IsWindowVisible(hiddenCover));
    // Two covers, one square corner between them that no cover hides.
    RECT v = ScreenRect(CoversOf(both)->vertical), h = ScreenRect(CoversOf(both)->horizontal);
    // The x comes from the vertical cover and the y from the horizontal one; with both bars
    // present this lands in the square corner where the two bars meet.
    const POINT corner{(v.left + v.right) / 2, (h.top + h.bottom) / 2};
    EXPECT_GT(corner.y, v.bottom);
    EXPECT_GT(corner.x, h.right);
    EXPECT_FALSE(PtInRect(&v, corner) || PtInRect(&h, corner));
}

TEST_F(SkinEditsTest, CoversFollowTheirEditThroughMovesSizesShowingAndDestruction) {
    HWND edit = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL | WS_HSCROLL);
    HWND later = Edit(kMultiline | WS_VSCROLL, 260);
    Skin();
    // Handles are copied so they can still be tested after the edit, and with it its cover record,
    // is destroyed.
    ScrollCovers covers = {CoversOf(edit)->vertical, CoversOf(edit)->horizontal};
    HWND laterCover = CoversOf(later)->vertical;
    struct Step {
        const char* what;
        void (*act)(HWND);
        bool visible;
    };
    // Each step runs on the same edit in order, so every step starts from the previous one's
    // placement.
    const Step steps[] = {
        {"moved", [](HWND e) { SetWindowPos(e, nullptr, 40, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, true},
        {"resized", [](HWND e) { SetWindowPos(e, nullptr, 0, 0, 180, 220, SWP_NOMOVE | SWP_NOZORDER); }, true},
        {"hidden", [](HWND e) { ShowWindow(e, SW_HIDE); }, false},
        {"shown again", [](HWND e) { ShowWindow(e, SW_SHOWNA); }, true},
        {"moved and sized at once", [](HWND e) { MoveWindow(e, 10, 30, 230, 160, TRUE); }, true},
    };
    for (const Step& s : steps) {
        s.act(edit);
        Pump(10);
        EXPECT_EQ(IsWindowVisible(covers.vertical) != 0, s.visible) << s.what;
        EXPECT_EQ(IsWindowVisible(covers.horizontal) != 0, s.visible) << s.what;
        // A hidden edit's bar rectangle is not compared; only visibility is checked.
        if (!s.visible) continue;
        EXPECT_TRUE(SameRect(ScreenRect(covers.vertical), BarRect(edit, true))) << s.what;
        EXPECT_TRUE(SameRect(ScreenRect(covers.horizontal), BarRect(edit, false))) << s.what;
    }
    // An edit hidden when skinned gets its cover when first shown.
    ShowWindow(later, SW_SHOWNA);
    Pump(10);
    EXPECT_TRUE(IsWindowVisible(laterCover));
    EXPECT_TRUE(SameRect(ScreenRect(laterCover), BarRect(later, true)));

    // Checked without pumping: the covers must be gone as soon as DestroyWindow returns.
    DestroyWindow(edit);
    EXPECT_FALSE(IsWindow(covers.vertical));
    EXPECT_FALSE(IsWindow(covers.horizontal));
    EXPECT_EQ(CoversOf(edit), nullptr);
}

TEST_F(SkinEditsTest, CoverThumbFollowsTheScrollPosition) {
    HWND edit = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL, 20, 60, 220, 200);
    Skin();
    // Text is set after skinning, so the scroll range grows after the covers were installed.
    SetWindowTextW(edit, Lines(300).c_str());
    Pump(10);
    ScrollCovers& covers = *CoversOf(edit);
    struct Case {
        const char* how;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    // The first case sends nothing and only records the starting thumb position.
    const Case cases[] = {
        {"top after setting the text", 0, 0, 0},
        {"page down key", WM_KEYDOWN, VK_NEXT, 0},
        {"three lines down", WM_VSCROLL, SB_LINEDOWN, 0},
        {"a page down", WM_VSCROLL, SB_PAGEDOWN, 0},
        {"line scroll asked by the program", EM_LINESCROLL, 0, 100},
        {"wheel down", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 3)), 0},
        {"bottom", WM_VSCROLL, SB_BOTTOM, 0},
        {"back to the top", WM_VSCROLL, SB_TOP, 0},
    };
    int lastTop = -1;
    for (const Case& c : cases) {
        // Page-down keys and line-downs are sent three times each so the thumb moves a visible
        // distance.
        if ((c.msg == WM_VSCROLL && c.wp == SB_LINEDOWN) || c.msg == WM_KEYDOWN)
            for (int i = 0; i < 3; ++i)
                SendMessageW(edit, c.msg, c.wp, c.lp);
        else if (c.msg) SendMessageW(edit, c.msg, c.wp, c.lp);
        Pump(10);
        SCROLLBARINFO info{sizeof info};
        GetScrollBarInfo(edit, OBJID_VSCROLL, &info);
        ASSERT_GT(info.xyThumbBottom, info.xyThumbTop) << c.how;
        // Both thumb values are offsets within the bar, so the cover's parts are kept in
        // cover-relative coordinates.
        EXPECT_EQ(covers.verticalParts.thumb.top, info.xyThumbTop) << c.how;
        EXPECT_EQ(covers.verticalParts.thumb.bottom, info.xyThumbBottom) << c.how;
        // The picture shows the thumb there: its middle differs from the bare track.
        const int middle = (info.xyThumbTop + info.xyThumbBottom) / 2;
        const int x = covers.verticalImage.Width() / 2;
        // Samples the track 10 pixels away from the thumb on whichever side has room; for a thumb
        // at 20..50 it reads row 60.
        const int track = info.xyThumbTop > 60 ? info.xyThumbTop - 10 : info.xyThumbBottom + 10;
        EXPECT_NE(PixelAt(covers.verticalImage, x, middle), PixelAt(covers.verticalImage, x, track)) << c.how;
        // SB_TOP must raise the thumb and every other sent message must lower it; lastTop starts
        // at -1, so the first case always passes.
        if (c.msg == WM_VSCROLL && c.wp == SB_TOP) {
            EXPECT_LT(info.xyThumbTop, lastTop) << c.how;
        } else if (c.msg) {
            EXPECT_GT(info.xyThumbTop, lastTop) << c.how;
        }
        lastTop = info.xyThumbTop;
    }
}

TEST_F(SkinEditsTest, HitPartsAndHoverTintOnlyThePartUnderTheCursor) {
    HWND edit = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL, 20, 60, 220, 200);
    Skin();
    SetWindowTextW(edit, Lines(200).c_str());
    // One page down moves the thumb off the top, leaving track on both sides of it.
    SendMessageW(edit, WM_VSCROLL, SB_PAGEDOWN, 0);
    Pump(10);
    ScrollCovers& covers = *CoversOf(edit);
    RECT cover = ScreenRect(covers.vertical);
    const RECT& thumb = covers.verticalParts.thumb;
    // Five pixels into the cover horizontally, so every sample falls inside the bar.
    const int x = cover.left + 5;
    struct Case {
        const char* where;
        int y;
        int part;
    };
    // Arrows are probed 8 pixels from each end, the thumb at its middle converted to screen y, and
    // 0 means plain track.
    const Case cases[] = {
        {"first arrow", cover.top + 8, kCoverFirstArrow},
        {"second arrow", cover.bottom - 8, kCoverSecondArrow},
        {"thumb", cover.top + (thumb.top + thumb.bottom) / 2, kCoverThumb},
        {"track below the thumb", cover.top + thumb.bottom + 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitCoverPart(edit, true, {x, c.y}), c.part) << c.where;

    const int mid = (thumb.top + thumb.bottom) / 2, ix = covers.verticalImage.Width() / 2;
    const COLORREF plainThumb = PixelAt(covers.verticalImage, ix, mid);
    // Pixel (3,3) lies in the first arrow at the top of the cover image.
    const COLORREF plainArrow = PixelAt(covers.verticalImage, 3, 3);
    // Non-client mouse messages carry screen coordinates, hence cover.top plus the thumb offset.
    SendMessageW(edit, WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(x, cover.top + mid));
    EXPECT_EQ(covers.verticalHot, kCoverThumb);
    EXPECT_NE(PixelAt(covers.verticalImage, ix, mid), plainThumb) << "the thumb is tinted";
    EXPECT_EQ(PixelAt(covers.verticalImage, 3, 3), plainArrow) << "the arrow is not";
    const COLORREF hotThumb = PixelAt(covers.verticalImage, ix, mid);
    // A scroll there and back draws the cover plain; the next move over the thumb tints it again.
    SendMessageW(edit, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageW(edit, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(PixelAt(covers.verticalImage, ix, mid), plainThumb);
    SendMessageW(edit, WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(x, cover.top + mid));
    EXPECT_EQ(PixelAt(covers.verticalImage, ix, mid), hotThumb);
    // Moving to the arrow moves the tint: the arrow lights and the thumb returns to plain.
    SendMessageW(edit, WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(x, cover.top + 8));
    EXPECT_EQ(covers.verticalHot, kCoverFirstArrow);
    EXPECT_NE(PixelAt(covers.verticalImage, 3, 3), plainArrow);
    EXPECT_EQ(PixelAt(covers.verticalImage, ix, mid), plainThumb);
    // Leaving clears the hot part and repaints both parts plain.
    SendMessageW(edit, WM_NCMOUSELEAVE, 0, 0);
    EXPECT_EQ(covers.verticalHot, 0);
    EXPECT_EQ(PixelAt(covers.verticalImage, 3, 3), plainArrow);
    EXPECT_EQ(PixelAt(covers.verticalImage, ix, mid), plainThumb);
}

TEST_F(SkinEditsTest, TypedTextIsExactlyTheAuthorsText) {
    HWND single = Edit(WS_VISIBLE | ES_AUTOHSCROLL, 20, 20, 200, 24);
    HWND multi = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL);
    Skin();
    const std::wstring texts[] = {L"abc", L"墨伴写作 第一章", L"  leading and trailing  ", L"标点，。！？、"};
    for (HWND edit : {single, multi}) {
        for (const std::wstring& text : texts) {
            // Clearing and focusing before each text keeps the texts from running together.
            SetWindowTextW(edit, L"");
            SetFocus(edit);
            // One WM_CHAR per UTF-16 unit with a repeat count of 1, as typing would produce.
            for (wchar_t c : text)
                SendMessageW(edit, WM_CHAR, c, 1);
            Pump(5);
            wchar_t got[256] = {};
            GetWindowTextW(edit, got, 256);
            EXPECT_EQ(std::wstring(got), text);
        }
    }
    SetWindowTextW(multi, L"");
    // The carriage return stands for Enter; the box itself turns it into CRLF.
    for (wchar_t c : std::wstring(L"一\r二"))
        SendMessageW(multi, WM_CHAR, c, 1);
    wchar_t got[64] = {};
    GetWindowTextW(multi, got, 64);
    EXPECT_EQ(std::wstring(got), L"一\r\n二") << "Enter makes the box's own line break, nothing more";
}

TEST_F(SkinEditsTest, ColourReplyIsAVeiledPatternThatReplacesTheOldBrush) {
    HWND edit = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL);
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 300, 20, 120, 200, window,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    Skin();
    WindowDc dc(edit);
    SetTextColor(dc.Get(), RGB(1, 2, 3));
    // The parent's reply to WM_CTLCOLOREDIT is the brush the edit paints its background with.
    auto first = reinterpret_cast<HBRUSH>(
        SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(edit)));
    LOGBRUSH info{};
    ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));
    GetObjectW(first, sizeof info, &info);
    // Any pattern brush style is accepted; only that the background is a picture, not a solid
    // colour, is checked.
    EXPECT_TRUE(info.lbStyle == BS_DIBPATTERN || info.lbStyle == BS_DIBPATTERNPT || info.lbStyle == BS_PATTERN);
    // The brush is kept on the edit so the next reply can replace and delete it.
    EXPECT_EQ(GetPropW(edit, kPropBrush), first);
    EXPECT_EQ(GetBkMode(dc.Get()), TRANSPARENT);
    EXPECT_EQ(GetTextColor(dc.Get()), 0u) << "Kj_Ztys";
    // The pattern is the window's ground under the white veil of opacity 200.
    BackBuffer painted;
    ASSERT_TRUE(painted.EnsureDib(20, 20));
    RECT all{0, 0, 20, 20};
    FillRect(painted.Dc(), &all, first);
    const COLORREF veiled = PixelAt(painted, 10, 10);
    // White at 200/255 over red 0 gives red 200, within 3 for rounding.
    EXPECT_NEAR(GetRValue(veiled), 200, 3);
    // Blue is (160*55 + 255*200)/255 = 234, the ground's 160 weighted by the 55 left after the
    // veil.
    EXPECT_NEAR(GetBValue(veiled), (160 * 55 + 255 * 200) / 255, 3);

    auto second = reinterpret_cast<HBRUSH>(
        SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(edit)));
    EXPECT_EQ(GetPropW(edit, kPropBrush), second);
    // GetObjectType returns 0 for a handle that no longer names an object.
    if (second != first) {
        EXPECT_EQ(GetObjectType(first), 0u) << "the old brush is deleted";
    }

    // A disabled edit asks for its colours with WM_CTLCOLORSTATIC, so this path must also set the
    // disabled text colour.
    EnableWindow(edit, FALSE);
    SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(edit));
    EXPECT_EQ(GetTextColor(dc.Get()), RGB(96, 96, 96)) << "Kj_Jzzts for a disabled edit";

    // The edit of a combo box is answered by the combo, not here.
    if (HWND comboEdit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) {
        LRESULT brush = 0;
        // Edits inside a combo box are excluded from the edit colour reply.
        EXPECT_FALSE(FamilyAnswersColor(comboEdit, WM_CTLCOLOREDIT, dc.Get(), &brush));
    }
}

TEST_F(SkinEditsTest, FrameTakesTheThemeOnFocusAndHoverAndLeavesTheTextAlone) {
    HWND edit = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL, 40, 80, 200, 150);
    // lined has only a line border and bare has no border, to compare with the client-edged edit.
    HWND lined = Edit(WS_VISIBLE | WS_BORDER, 280, 80, 150, 24, nullptr, 0);
    HWND bare = Edit(WS_VISIBLE, 280, 140, 150, 24, nullptr, 0);
    Skin();
    SkinWindow& w = Record();
    // Reads the composite at the edit's left edge, half-way down, after mapping its screen
    // rectangle into the window's client coordinates.
    auto frameAt = [&](HWND e) {
        RECT rc = ScreenRect(e);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rc), 2);
        return PixelAt(w.composite, rc.left, (rc.top + rc.bottom) / 2);
    };
    // The second flag gives the focused look and the third the hover look; all three must differ.
    PaintEditFrame(edit, false, false);
    const COLORREF plain = frameAt(edit);
    PaintEditFrame(edit, true, false);
    const COLORREF focused = frameAt(edit);
    PaintEditFrame(edit, false, true);
    const COLORREF hot = frameAt(edit);
    EXPECT_NE(plain, focused);
    EXPECT_NE(plain, hot);
    EXPECT_NE(focused, hot);
    // A line border shows no hover; no border at all draws no line.
    PaintEditFrame(lined, false, false);
    const COLORREF linedPlain = frameAt(lined);
    PaintEditFrame(lined, false, true);
    EXPECT_EQ(frameAt(lined), linedPlain);
    PaintEditFrame(bare, true, false);
    RECT bareRect = ScreenRect(bare);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&bareRect), 2);
    // The left edge matches a pixel 4 inside the edit, so a borderless edit draws no line on its
    // edge.
    EXPECT_EQ(frameAt(bare), PixelAt(w.composite, bareRect.left + 4, (bareRect.top + bareRect.bottom) / 2))
        << "no line around a borderless edit, only its veil";

    // Focus and the mouse drive the same looks.
    SetFocus(edit);
    Pump(10);
    EXPECT_TRUE(EditRecordOf(edit)->focused);
    EXPECT_EQ(frameAt(edit), focused);
    SendMessageW(edit, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(frameAt(edit), hot);
    // Hover is recorded as the edit's list index plus a family tag, so equal indexes in other
    // families stay apart.
    EXPECT_EQ(w.controlHover2, GetPropValue<int>(edit, kPropLbId));
    EXPECT_EQ(w.controlHoverFamily, kLastHoveredEdit);
    SendMessageW(edit, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(frameAt(edit), focused);
    EXPECT_EQ(w.controlHover2, 0);
    // A button with the same list index drawn hot last: the edit is still drawn hot.
    w.controlHover2 = GetPropValue<int>(edit, kPropLbId);
    w.controlHoverFamily = 0;
    SendMessageW(edit, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(frameAt(edit), hot);
    SendMessageW(edit, WM_MOUSELEAVE, 0, 0);
    SetFocus(lined);
    Pump(10);
    // Focus moving to another edit returns this one to the plain look.
    EXPECT_FALSE(EditRecordOf(edit)->focused);
    EXPECT_EQ(frameAt(edit), plain);
}

TEST_F(SkinEditsTest, TransparentChildrenShowTheSkinWithoutAVeil) {
    HWND label = CreateWindowExW(WS_EX_TRANSPARENT, L"Static", L"标签", WS_CHILD | WS_VISIBLE, 20, 20, 100, 20, window,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND clearEdit = Edit(WS_VISIBLE, 20, 60, 100, 24, nullptr, WS_EX_TRANSPARENT);
    HWND solid = CreateWindowExW(0, L"Static", L"实心", WS_CHILD | WS_VISIBLE, 20, 100, 100, 20, window, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    Skin();
    const int index = FindSkinWindow(window);
    EXPECT_EQ(GetPropValue<int>(label, kPropFuId), index);
    // See-through statics get the window index and a procedure but no list index, so they are not
    // in any control list.
    EXPECT_EQ(GetPropW(label, kPropLbId), nullptr);
    EXPECT_NE(GetPropW(label, kPropProc), nullptr);
    EXPECT_EQ(GetPropW(solid, kPropProc), nullptr) << "only see-through children";
    EXPECT_NE(EditRecordOf(clearEdit), nullptr) << "a see-through edit stays an edit box";

    BackBuffer erased;
    ASSERT_TRUE(erased.EnsureDib(100, 20));
    SendMessageW(label, WM_ERASEBKGND, reinterpret_cast<WPARAM>(erased.Dc()), 0);
    // The label sits at (20,20), so its pixel (50,10) is window pixel (70,30) of the background
    // snapshot.
    EXPECT_EQ(PixelAt(erased, 50, 10), PixelAt(Record().backgroundSnapshot, 70, 30));
    // Equal to the bare ground, so no veil was drawn under the see-through child.
    EXPECT_EQ(PixelAt(erased, 50, 10), kGround);
}

// Wine's own scroll bar drawing costs tens of milliseconds per repaint, so the frame and the
// hover run on every tenth round; a leak of one object per round still shows.
TEST_F(SkinEditsTest, GdiAndUserObjectsReturnAfterScrollingRepaintingAndRecreating) {
    HWND edit = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL | WS_HSCROLL, 20, 60, 220, 200);
    Skin();
    SetWindowTextW(edit, Lines(400).c_str());
    WindowDc dc(edit);
    // Alternating page down and line up keeps the text moving without reaching an end for a long
    // run.
    auto cycle = [&](int i) {
        SendMessageW(edit, WM_VSCROLL, i % 2 ? SB_PAGEDOWN : SB_LINEUP, 0);
        SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(edit));
        SendMessageW(edit, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        SendMessageW(edit, WM_MOUSELEAVE, 0, 0);
        UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
        // Frame repaints and non-client hover run only every tenth round.
        if (i % 10 == 0) {
            const RECT rc = ScreenRect(edit);
            SendMessageW(edit, WM_NCMOUSEMOVE, HTVSCROLL, MAKELPARAM(rc.right - 5, rc.top + 8));
            SendMessageW(edit, WM_NCMOUSELEAVE, 0, 0);
            flags |= RDW_FRAME;
        }
        RedrawWindow(edit, nullptr, nullptr, flags);
    };
    // Each round makes, installs, colours, paints and destroys a fresh edit with both covers, so
    // leaks per edit add up.
    auto recreate = [&] {
        HWND extra = Edit(WS_VISIBLE | kMultiline | WS_VSCROLL | WS_HSCROLL, 260, 60, 200, 150);
        InstallEditsAndComboBoxes(Record(), window);
        SetWindowTextW(extra, Lines(50).c_str());
        SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(extra));
        RedrawWindow(extra, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        DestroyWindow(extra);
    };
    // The system's own caches fill on the first rounds.
    cycle(0);
    recreate();
    Pump(10);
    // Baseline counts every later round must return to exactly.
    const long gdi = GdiObjectsInUse(), user = UserObjectsInUse();
    for (int i = 1; i <= 200; ++i)
        cycle(i);
    Pump(10);
    EXPECT_EQ(GdiObjectsInUse(), gdi) << "scrolls and repaints";
    EXPECT_EQ(UserObjectsInUse(), user);

    for (int i = 0; i < 50; ++i)
        recreate();
    Pump(10);
    EXPECT_EQ(GdiObjectsInUse(), gdi) << "edits made and destroyed";
    EXPECT_EQ(UserObjectsInUse(), user) << "their covers go with them";
}

} // namespace
} // namespace moban::test
