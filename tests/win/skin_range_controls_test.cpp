/*
 * Tests the skinning of trackbars, progress bars and up-down controls. Each test builds child
 * controls on a popup window, sets a background, and calls Skin(), which skins and shows the
 * window and fetches its record. It then drives the controls with messages and compares pixels of
 * the record's composite image against expected colours or earlier snapshots. A background must be
 * applied before Skin(), and Snapshot, ParkShine and the record lookups need Skin() to have run
 * first. Counts of GDI objects, USER objects and live control records catch anything that repaints
 * or create-and-destroy cycles leave behind.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gui_counts.h"
#include "main_window_fixture.h"
#include "services/resource_ids.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/progress_bars_win.h"
#include "skin/controls/trackbars_win.h"
#include "skin/controls/up_downs_win.h"
#include "skin/resources_win.h"
#include "skin/skin_engine_win.h"

namespace moban::test {
namespace {

using namespace moban::skin;

// Registered at most once per process; SetUp checks for an existing class before registering it.
constexpr wchar_t kTestClass[] = L"MoBanSkinRangeControlsTestWindow";
constexpr COLORREF kGround = RGB(40, 60, 80);
// Progress bars take this theme colour when they are registered, so it must be applied before
// Skin().
constexpr COLORREF kTheme = RGB(220, 40, 40);

// Assumes 4 bytes per pixel in blue, green, red order, with rows Width()*4 bytes apart and no
// padding. For example, pixel (2,1) in a 480-wide buffer starts at byte (480+2)*4 = 1928. There is
// no bounds check, so callers keep x and y inside the buffer.
COLORREF PixelAt(const BackBuffer& buffer, int x, int y) {
    auto* p = static_cast<const BYTE*>(buffer.Bits()) + (static_cast<size_t>(y) * buffer.Width() + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// Compares channel by channel to absorb rounding from blending. For example, RGB(10,10,10) and
// RGB(13,7,10) are near with the default tolerance of 3. The BYTE channels are promoted to int, so
// a difference can be negative before std::abs.
bool Near(COLORREF a, COLORREF b, int tolerance = 3) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The filled part: the bar colour under white at opacity 100.
COLORREF FillColor(COLORREF bar) {
    // Integer blend toward 255. For the theme red 220: 220 + 35*100/255 = 220 + 13 = 233. For 40:
    // 40 + 215*100/255 = 40 + 84 = 124. So FillColor(kTheme) is RGB(233,124,124).
    auto mix = [](int c) { return c + (255 - c) * 100 / 255; };
    return RGB(mix(GetRValue(bar)), mix(GetGValue(bar)), mix(GetBValue(bar)));
}

// A control's client area in the window's client coordinates.
struct Place {
    int x, y, w, h;
};
// Uses the client rectangle, so any border or frame of the control is left out.
Place PlaceOf(HWND control, HWND window) {
    RECT rc;
    GetClientRect(control, &rc);
    // The RECT is passed as two POINTs, its top-left and bottom-right corners.
    MapWindowPoints(control, window, reinterpret_cast<POINT*>(&rc), 2);
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

// Counts exactly unequal pixels inside the rectangle, with no tolerance. Both buffers must cover
// it.
int Differences(const BackBuffer& a, const BackBuffer& b, Place p) {
    int n = 0;
    for (int y = p.y; y < p.y + p.h; ++y)
        for (int x = p.x; x < p.x + p.w; ++x)
            if (PixelAt(a, x, y) != PixelAt(b, x, y)) ++n;
    return n;
}

class SkinRangeControlsTest : public ::testing::Test {
protected:
    // The common-control classes must be registered before any trackbar, progress or up-down child
    // is created.
    void SetUp() override {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
        InitCommonControlsEx(&icc);
        SkinInitGlobals();
        SkinInit();
        // Puts the real cursor outside the window, which starts at screen (100,100), so hover
        // state comes only from the messages the tests send.
        SetCursorPos(5, 5);
        WNDCLASSEXW wc = {sizeof wc};
        if (!GetClassInfoExW(GetModuleHandleW(nullptr), kTestClass, &wc)) {
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = kTestClass;
            RegisterClassExW(&wc);
        }
        window = MakeWindow();
        // The font is given to each buddy edit and deleted in TearDown.
        font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    }
    void TearDown() override {
        // A test may already have destroyed the window, so this checks first.
        if (IsWindow(window)) DestroyWindow(window);
        DeleteObject(font);
        Pump(20);
    }

    // Made hidden; Skin() shows it without activating it.
    static HWND MakeWindow() {
        return CreateWindowExW(0, kTestClass, L"滑块进度", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 480, 330, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    static HWND Child(HWND parent, const wchar_t* cls, DWORD style, int x, int y, int w, int h, DWORD exStyle = 0) {
        return CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    HWND Child(const wchar_t* cls, DWORD style, int x, int y, int w, int h, DWORD exStyle = 0) {
        return Child(window, cls, style, x, y, w, h, exStyle);
    }
    // A buddy edit with its up-down control attached on the right.
    HWND SpinPair(HWND parent, DWORD upDownStyle, int x, int y, int value) {
        // An edit that accepts digits only, 60x22, in the fixture font.
        HWND edit = Child(parent, L"Edit", ES_NUMBER | WS_BORDER, x, y, 60, 22);
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Created with zero size: UDS_ALIGNRIGHT places the control against the buddy's right edge
        // once the buddy is set. UDS_SETBUDDYINT makes the control write its position into the
        // edit's text.
        HWND upDown =
            Child(parent, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | upDownStyle, 0, 0, 0, 0);
        SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
        // The range is 0 to 10, so callers pass a start value inside it.
        SendMessageW(upDown, UDM_SETRANGE32, 0, 10);
        SendMessageW(upDown, UDM_SETPOS32, 0, value);
        return upDown;
    }
    // A solid kGround background with the given theme colour. Progress bars record that theme
    // colour when Skin() registers them.
    void PlainGround(COLORREF theme = kTheme) {
        SkinBackground plain;
        plain.color = kGround;
        plain.theme = static_cast<int>(theme);
        ApplyBackground(plain);
    }
    // Skins the fixture window by default. The show, the synchronous update and Pump(60) come
    // before RecordOf, so the record and its composite exist when tests read them.
    void Skin(HWND target = nullptr) {
        if (!target) target = window;
        ApplySkin(target);
        ShowWindow(target, SW_SHOWNOACTIVATE);
        UpdateWindow(target);
        Pump(60);
        record = RecordOf(target);
        ASSERT_NE(record, nullptr);
    }
    // Copies the whole composite, so pixel coordinates in the copy are window client coordinates,
    // which is what PlaceOf gives.
    void Snapshot(BackBuffer& out) {
        ASSERT_TRUE(record->composite);
        ASSERT_TRUE(out.EnsureDib(record->composite.Width(), record->composite.Height()));
        BitBlt(out.Dc(), 0, 0, out.Width(), out.Height(), record->composite.Dc(), 0, 0, SRCCOPY);
    }
    static void Repaint(HWND control) {
        // RDW_FRAME also invalidates the non-client area, so the frame is repainted. RDW_UPDATENOW
        // paints before this returns.
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    }
    // Keeps a bar's highlight away from the filled part until a test moves it.
    static void ParkShine(HWND bar) {
        auto* r = ControlRecordAs<ProgressRecord>(bar);
        ASSERT_NE(r, nullptr);
        KillTimer(bar, r->shineTimer);
        r->shineOffset = -r->shineLength;
    }
    // For the window this is its index. For a registered control it is its 1-based place in its
    // family's list.
    int IndexOf(HWND control) { return GetPropValue<int>(control, kPropLbId); }
    // A full bar of the given style on the skinned window, its highlight parked, and its look
    // before any tick.
    struct ShiningBar {
        HWND bar = nullptr;
        ProgressRecord* r = nullptr;
        Place p;
        BackBuffer plain;
    };
    // The order matters. The bar is made with the theme applied, then skinned, and then its
    // highlight is parked. The repaint then puts the parked state into the composite before the
    // reference snapshot. With the default range of 0 to 100, a position of 100 is full.
    void MakeShiningBar(ShiningBar& s, DWORD style, int x, int y, int w, int h, int position) {
        PlainGround();
        s.bar = Child(PROGRESS_CLASSW, PBS_SMOOTH | style, x, y, w, h);
        SendMessageW(s.bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        Skin();
        s.r = ControlRecordAs<ProgressRecord>(s.bar);
        ASSERT_NE(s.r, nullptr);
        ParkShine(s.bar);
        s.p = PlaceOf(s.bar, window);
        Repaint(s.bar);
        Snapshot(s.plain);
    }

    HWND window = nullptr;
    HFONT font = nullptr;
    // Null until Skin() runs.
    SkinWindow* record = nullptr;
};

// One control of each family plus a static. Only the three range controls get records, and each is
// first, index 1, in its family's list.
TEST_F(SkinRangeControlsTest, InstallersTakeEachFamilyOnceWithItsRecord) {
    PlainGround();
    HWND track = Child(TRACKBAR_CLASSW, TBS_AUTOTICKS, 10, 10, 200, 30);
    HWND bar = Child(PROGRESS_CLASSW, 0, 10, 50, 200, 18);
    HWND spin = SpinPair(window, 0, 10, 80, 3);
    HWND label = Child(L"Static", SS_LEFT, 10, 120, 100, 16);
    Skin();
    ASSERT_EQ(record->trackbars.size(), 1u);
    ASSERT_EQ(record->progressBars.size(), 1u);
    ASSERT_EQ(record->upDowns.size(), 1u);
    const int windowIndex = IndexOf(window);
    EXPECT_EQ(TrackbarAt(windowIndex, 1), ControlRecordAs<TrackbarRecord>(track));
    EXPECT_EQ(UpDownAt(windowIndex, 1), ControlRecordAs<UpDownRecord>(spin));
    ProgressRecord* progress = ProgressBarAt(windowIndex, 1);
    ASSERT_EQ(progress, ControlRecordAs<ProgressRecord>(bar));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->barColor, kTheme) << "the theme colour of the moment it was registered";
    EXPECT_EQ(progress->shineTimer, 1u) << "the highlight's timer is named after the entry";
    EXPECT_TRUE(progress->shineImage);
    // Each registered control carries its list index, its window's index and a stored procedure
    // property.
    for (HWND c : {track, bar, spin}) {
        EXPECT_EQ(IndexOf(c), 1);
        EXPECT_EQ(GetPropValue<int>(c, kPropFuId), windowIndex);
        EXPECT_NE(GetPropW(c, kPropProc), nullptr);
    }
    EXPECT_EQ(ControlRecordOf(label), nullptr);

    // A container registration installs again: nothing is added and the highlight keeps its timer.
    InstallControlFamilies(*record, window);
    EXPECT_EQ(record->trackbars.size(), 1u);
    EXPECT_EQ(record->progressBars.size(), 1u);
    EXPECT_EQ(record->upDowns.size(), 1u);
    EXPECT_EQ(ProgressBarAt(windowIndex, 1), progress);
    // Indexes that lead nowhere paint nothing.
    EXPECT_EQ(TrackbarAt(windowIndex, 2), nullptr);
    EXPECT_EQ(ProgressBarAt(windowIndex + 50, 1), nullptr);
    // Index 0, an index past the list and an unknown window index must each return without
    // painting. The test passes if these calls simply return.
    PaintTrackbar(windowIndex, 0);
    PaintProgressBar(windowIndex + 50, 1);
    PaintUpDown(windowIndex, 7);
}

// A range of 0 to 1000. The cases run from full to half to zero, so the zero case also checks that
// no trace of the earlier fill is left.
TEST_F(SkinRangeControlsTest, ProgressShowsOnlyTheTrackAtZeroAndFillsTheInnerWidthAtTheMaximum) {
    PlainGround();
    HWND bar = Child(PROGRESS_CLASSW, PBS_SMOOTH, 20, 40, 240, 18);
    SendMessageW(bar, PBM_SETRANGE32, 0, 1000);
    Skin();
    ParkShine(bar);
    const Place p = PlaceOf(bar, window);
    const COLORREF fill = FillColor(kTheme);
    BackBuffer image;
    const struct {
        int position;
        int filledColumns;
    } cases[] = {{1000, p.w - 2 * kProgressInset}, {500, (p.w - 2 * kProgressInset) / 2}, {0, 0}};
    for (const auto& c : cases) {
        SendMessageW(bar, PBM_SETPOS, c.position, 0);
        // PBM_SETPOS invalidates the bar; UpdateWindow paints it at once, before the snapshot.
        UpdateWindow(bar);
        Snapshot(image);
        int filled = 0;
        // Counts fill-coloured pixels anywhere in the bar. This count is used only for the zero
        // case.
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x)
                if (Near(PixelAt(image, x, y), fill)) ++filled;
        if (c.filledColumns == 0) {
            EXPECT_EQ(filled, 0) << "the track alone, no trace of the earlier fill";
            continue;
        }
        const int mid = p.y + p.h / 2;
        for (int x = p.x + kProgressInset; x < p.x + kProgressInset + c.filledColumns; ++x)
            EXPECT_TRUE(Near(PixelAt(image, x, mid), fill)) << c.position << " at column " << x - p.x;
        // The column just inside the left edge and the first column past the fill must not be
        // fill-coloured, so the fill neither starts early nor runs over.
        EXPECT_FALSE(Near(PixelAt(image, p.x + kProgressInset - 1, mid), fill)) << c.position;
        EXPECT_FALSE(Near(PixelAt(image, p.x + kProgressInset + c.filledColumns, mid), fill)) << c.position;
        // ProgressFillEnd gives the first unfilled column, measured from the bar's left edge.
        EXPECT_EQ(ProgressFillEnd(bar, p.w), kProgressInset + c.filledColumns);
    }
}

// Notes what the bar's record holds when its WM_DESTROY has been handled.
struct DestroySeen {
    HWND bar = nullptr;
    bool seen = false;
    UINT_PTR timer = 1;
    bool image = true;
    BOOL timerStillThere = TRUE;
};
// Global because a hook procedure gets no context of its own.
DestroySeen g_destroy;

// A WH_CALLWNDPROCRET hook runs after the window procedure has returned. So at WM_DESTROY it sees
// what that handler already freed, while the record can still be found from the handle.
LRESULT CALLBACK AfterDestroy(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == WM_DESTROY && m->hwnd == g_destroy.bar) {
        if (auto* r = ControlRecordAs<ProgressRecord>(m->hwnd)) {
            g_destroy.seen = true;
            g_destroy.timer = r->shineTimer;
            g_destroy.image = static_cast<bool>(r->shineImage);
            // Uses the list index as the timer id, the id the highlight's timer is given. FALSE
            // here means no such timer was left.
            g_destroy.timerStillThere = KillTimer(m->hwnd, static_cast<UINT_PTR>(r->listIndex));
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(SkinRangeControlsTest, ShineCrossesTheFilledPartAndEndsWithTheBar) {
    ShiningBar s;
    // The default range is 0 to 100, so 100 is a full bar.
    ASSERT_NO_FATAL_FAILURE(MakeShiningBar(s, 0, 20, 40, 240, 18, 100));
    HWND bar = s.bar;
    ProgressRecord* r = s.r;
    const Place& p = s.p;
    const BackBuffer& plain = s.plain;
    BackBuffer shining;

    // Ticks move the highlight onto the bar; it lightens the filled part where it is.
    r->shineOffset = 80 - kShineStep;
    AdvanceShine(*r);
    EXPECT_EQ(r->shineOffset, 80);
    UpdateWindow(bar);
    Snapshot(shining);
    // A quarter of the way down, where the highlight lightens the fill.
    const int mid = p.y + p.h / 4;
    EXPECT_GT(GetGValue(PixelAt(shining, p.x + 80 + r->shineLength / 2, mid)),
              GetGValue(PixelAt(plain, p.x + 80 + r->shineLength / 2, mid)) + 20);
    EXPECT_EQ(PixelAt(shining, p.x + 40, mid), PixelAt(plain, p.x + 40, mid)) << "only under the highlight";
    // Columns 0 to 79 lie before the highlight and must be unchanged to the pixel.
    EXPECT_EQ(Differences(plain, shining, {p.x, p.y, 80, p.h}), 0);

    // At the right edge it starts again before the left one.
    r->shineOffset = p.w - 1;
    AdvanceShine(*r);
    EXPECT_EQ(r->shineOffset, -r->shineLength);

    // Its own timer drives it.
    r->shineTimer = SetTimer(bar, static_cast<UINT_PTR>(r->listIndex), kShinePeriodMs, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return r->shineOffset >= -r->shineLength + 3 * kShineStep; }, 3000));

    // The timer and the picture go at WM_DESTROY, before the record itself.
    g_destroy = {};
    g_destroy.bar = bar;
    // Hooks only this thread, where the bar's window procedure runs.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterDestroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    // One record fewer after the destroy means the bar's record is freed with it.
    const size_t records = LiveControlRecords();
    DestroyWindow(bar);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(g_destroy.seen);
    EXPECT_EQ(g_destroy.timer, 0u);
    EXPECT_FALSE(g_destroy.image);
    EXPECT_FALSE(g_destroy.timerStillThere) << "no timer was left to kill";
    EXPECT_EQ(LiveControlRecords(), records - 1);
}

// A vertical bar fills upwards: its highlight runs up the filled part as a horizontal one's runs
// across, and starts again below once past the top, not past the bar's width.
TEST_F(SkinRangeControlsTest, ShineRunsUpAVerticalBar) {
    ShiningBar s;
    ASSERT_NO_FATAL_FAILURE(MakeShiningBar(s, PBS_VERTICAL, 300, 40, 20, 220, 80));
    HWND bar = s.bar;
    ProgressRecord* r = s.r;
    const Place& p = s.p;
    const BackBuffer& plain = s.plain;
    BackBuffer shining;

    // One step before 50, so a single tick lands on 50.
    r->shineOffset = 50 - kShineStep;
    AdvanceShine(*r);
    ASSERT_EQ(r->shineOffset, 50);
    UpdateWindow(bar);
    Snapshot(shining);
    const int bottom = p.y + p.h - 1; // along the bar from here, upwards
    const int x = p.x + p.w / 4;
    EXPECT_GT(GetGValue(PixelAt(shining, x, bottom - (50 + r->shineLength / 2))),
              GetGValue(PixelAt(plain, x, bottom - (50 + r->shineLength / 2))) + 20);
    // Rows bottom-49 to bottom, the 50 rows below the highlight.
    EXPECT_EQ(Differences(plain, shining, {p.x, bottom - 49, p.w, 50}), 0) << "below the highlight";
    // Rows from the top down to just above the highlight's upper end.
    EXPECT_EQ(Differences(plain, shining, {p.x, p.y, p.w, p.h - 50 - r->shineLength}), 0) << "above it";

    // On a 20-wide, 220-tall bar this offset is 30. It is past the width but not past the height,
    // so the step must not wrap.
    r->shineOffset = p.w + 10;
    AdvanceShine(*r);
    EXPECT_EQ(r->shineOffset, p.w + 10 + kShineStep) << "still on its way up";
    // The last row. The next step passes the height and wraps.
    r->shineOffset = p.h - 1;
    AdvanceShine(*r);
    EXPECT_EQ(r->shineOffset, -r->shineLength);
}

// A colour given with PBM_SETBARCOLOR, before the skin came or after, fills the bar; CLR_DEFAULT
// gives it the skin's colour back. The control answers with the colour before, as it would unskinned.
TEST_F(SkinRangeControlsTest, BarColourAskedForFillsTheBarUntilTheDefaultIsAskedAgain) {
    PlainGround();
    constexpr COLORREF kGreen = RGB(20, 160, 40), kBlue = RGB(30, 60, 200);
    HWND bar = Child(PROGRESS_CLASSW, PBS_SMOOTH, 20, 40, 240, 18);
    HWND early = Child(PROGRESS_CLASSW, PBS_SMOOTH, 20, 80, 240, 18);
    for (HWND b : {bar, early})
        SendMessageW(b, PBM_SETPOS, 100, 0);
    SendMessageW(early, PBM_SETBARCOLOR, 0, kBlue);
    Skin();
    ParkShine(bar);
    ParkShine(early);
    const Place p = PlaceOf(bar, window), q = PlaceOf(early, window);
    const struct {
        COLORREF asked, previous, filled;
    } steps[] = {{kGreen, CLR_DEFAULT, kGreen}, {CLR_DEFAULT, kGreen, kTheme}};
    BackBuffer image;
    for (const auto& step : steps) {
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(step.asked))),
                  step.previous);
        UpdateWindow(bar);
        Snapshot(image);
        EXPECT_TRUE(Near(PixelAt(image, p.x + p.w / 2, p.y + p.h / 2), FillColor(step.filled)))
            << std::hex << step.asked;
    }
    // Checked last, after the other bar's changes, so one bar's colour requests do not affect the
    // other.
    EXPECT_TRUE(Near(PixelAt(image, q.x + q.w / 2, q.y + q.h / 2), FillColor(kBlue))) << "given before the skin came";
}

// Three frame styles, 60 pixels apart. The ring is read from the real screen, so the window must
// be shown and not covered.
TEST_F(SkinRangeControlsTest, FramedTrackbarNeverShowsTheSystemFrame) {
    PlainGround();
    const struct {
        DWORD style, exStyle;
    } frames[] = {{WS_BORDER, 0}, {0, WS_EX_CLIENTEDGE}, {WS_BORDER, WS_EX_STATICEDGE}};
    std::vector<HWND> bars;
    int y = 20;
    for (const auto& f : frames) {
        bars.push_back(Child(TRACKBAR_CLASSW, TBS_AUTOTICKS | f.style, 20, y, 220, 36, f.exStyle));
        y += 60;
    }
    Skin();
    HDC screen = GetDC(nullptr);
    for (HWND bar : bars) {
        Repaint(bar);
        RECT outer, inner;
        GetWindowRect(bar, &outer);
        GetClientRect(bar, &inner);
        // The window rectangle is wider than the client area only if there is a frame to check.
        ASSERT_GT(outer.right - outer.left, inner.right) << "the control has a frame";
        POINT at{outer.left, outer.top};
        // at is the control's outer top-left in window client coordinates, where the background
        // snapshot is indexed.
        ScreenToClient(window, &at);
        int shown = 0;
        // Every pixel of the frame's outer ring shows the window's background.
        for (int x = outer.left; x < outer.right; ++x)
            for (int yy : {static_cast<int>(outer.top), static_cast<int>(outer.bottom - 1)}) {
                const COLORREF ground =
                    PixelAt(record->backgroundSnapshot, at.x + x - outer.left, at.y + yy - outer.top);
                if (GetPixel(screen, x, yy) == ground) ++shown;
            }
        for (int yy = outer.top; yy < outer.bottom; ++yy)
            for (int x : {static_cast<int>(outer.left), static_cast<int>(outer.right - 1)}) {
                const COLORREF ground =
                    PixelAt(record->backgroundSnapshot, at.x + x - outer.left, at.y + yy - outer.top);
                if (GetPixel(screen, x, yy) == ground) ++shown;
            }
        // Corners are counted in both loops. For a 220x36 control, 2*220 + 2*36 = 512 pixels must
        // show the background.
        EXPECT_EQ(shown, 2 * (outer.right - outer.left) + 2 * (outer.bottom - outer.top));
    }
    ReleaseDC(nullptr, screen);
}

// The position starts at 2 in a range of 0 to 10.
TEST_F(SkinRangeControlsTest, TrackbarFollowsKeysAndHover) {
    PlainGround();
    HWND track = Child(TRACKBAR_CLASSW, TBS_AUTOTICKS | WS_TABSTOP, 20, 40, 240, 34);
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageW(track, TBM_SETPOS, TRUE, 2);
    Skin();
    auto* r = ControlRecordAs<TrackbarRecord>(track);
    ASSERT_NE(r, nullptr);
    const Place p = PlaceOf(track, window);
    // Pixels of the channel's travelled part (theme colour at opacity 200 over the channel).
    auto travelled = [&](const BackBuffer& image) {
        int n = 0;
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x) {
                const COLORREF c = PixelAt(image, x, y);
                if (GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110) ++n;
            }
        return n;
    };
    BackBuffer before, after;
    Snapshot(before);
    const int start = travelled(before);
    EXPECT_GT(start, 0);

    SetFocus(track);
    SendMessageW(track, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(track, WM_KEYUP, VK_RIGHT, 0);
    // With the default line size of 1, a right-arrow key moves 2 to 3.
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 3);
    UpdateWindow(track);
    Snapshot(after);
    EXPECT_GT(travelled(after), start) << "the thumb and the travelled part moved on";
    SendMessageW(track, WM_KEYDOWN, VK_HOME, 0);
    // Home goes to the minimum, 0, which leaves fewer travelled pixels than at 2.
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 0);
    UpdateWindow(track);
    Snapshot(after);
    EXPECT_LT(travelled(after), start);

    // Over the thumb: hot, and the window knows a trackbar was last under the mouse.
    UpdateWindow(track);
    BackBuffer plain, hot;
    Snapshot(plain);
    RECT thumb;
    SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // Set to a non-zero value first, so that the check after WM_MOUSELEAVE shows it was cleared.
    record->controlHover2 = 3;
    SendMessageW(track, WM_MOUSEMOVE, 0, MAKELPARAM((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2));
    EXPECT_EQ(r->hotPart, kTrackbarThumb);
    // 2 marks the trackbar family as last under the mouse.
    EXPECT_EQ(record->controlHoverFamily, 2);
    Snapshot(hot);
    EXPECT_GT(Differences(plain, hot, p), 0);
    // Client point near the top-right corner, away from the thumb.
    SendMessageW(track, WM_MOUSEMOVE, 0, MAKELPARAM(p.w - 3, 2));
    EXPECT_EQ(r->hotPart, kTrackbarChannel);
    SendMessageW(track, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(r->hotPart, 0);
    EXPECT_EQ(record->controlHover2, 0);
    Snapshot(after);
    // After the leave the image must match the one taken before any hover.
    EXPECT_EQ(Differences(plain, after, p), 0) << "plain again";
}

// The bar's state is asked again only after a message that may change it: every kind of
// change still reaches the next repaint, which then shows what a picture drawn from nothing
// shows. And where something else drew over the bar's place in the window's image, the
// repaint puts the bar back there.
TEST_F(SkinRangeControlsTest, TrackbarRepaintShowsEveryChangeAndMendsTheWindowImage) {
    PlainGround();
    HWND track = Child(TRACKBAR_CLASSW, TBS_AUTOTICKS, 20, 40, 240, 34);
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageW(track, TBM_SETPOS, TRUE, 2);
    Skin();
    auto* r = ControlRecordAs<TrackbarRecord>(track);
    ASSERT_NE(r, nullptr);
    const Place p = PlaceOf(track, window);
    const struct {
        const char* what;
        void (*change)(HWND);
    } changes[] = {
        {"position set", [](HWND t) { SendMessageW(t, TBM_SETPOS, TRUE, 7); }},
        {"range set", [](HWND t) { SendMessageW(t, TBM_SETRANGE, TRUE, MAKELPARAM(0, 40)); }},
        {"tick frequency", [](HWND t) { SendMessageW(t, TBM_SETTICFREQ, 10, 0); }},
        {"disabled", [](HWND t) { EnableWindow(t, FALSE); }},
        {"enabled", [](HWND t) { EnableWindow(t, TRUE); }},
        {"ticks on both sides", [](HWND t) { SetWindowLongW(t, GWL_STYLE, GetWindowLongW(t, GWL_STYLE) | TBS_BOTH); }},
        {"narrower", [](HWND t) { SetWindowPos(t, nullptr, 0, 0, 180, 34, SWP_NOMOVE | SWP_NOZORDER); }},
    };
    BackBuffer before, repainted, fresh;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        Repaint(track);
        Snapshot(before);
        c.change(track);
        Repaint(track);
        Snapshot(repainted);
        EXPECT_GT(Differences(before, repainted, p), 0) << "the change shows";
        // Clearing both forces a repaint from scratch. It must equal the incremental repaint, so
        // no change was missed by a kept picture or cached state.
        r->picture.moved = true; // the next paint draws the picture from nothing
        r->stateKnown = false;
        Repaint(track);
        Snapshot(fresh);
        EXPECT_EQ(Differences(repainted, fresh, p), 0);
    }

    // Read again because the last change narrowed the control to 180.
    const Place now = PlaceOf(track, window);
    Repaint(track);
    Snapshot(before);
    RECT over{now.x, now.y, now.x + now.w, now.y + now.h};
    // Draws over the bar's place in the composite directly, without telling the control.
    FillRect(record->composite.Dc(), &over, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Repaint(track);
    Snapshot(repainted);
    EXPECT_EQ(Differences(before, repainted, now), 0) << "the window's image holds the bar again";
}

// A vertical pair and a horizontal one. The first button raises a vertical value and lowers a
// horizontal one.
TEST_F(SkinRangeControlsTest, UpDownButtonsLightUpAndStillChangeTheBuddy) {
    PlainGround();
    const struct {
        DWORD style;
        POINT first, second;
        int firstStep; // what a click on the first button does to the value
    } cases[] = {{0, {5, 3}, {5, 18}, +1}, {UDS_HORZ, {3, 8}, {30, 8}, -1}};
    int y = 30;
    for (const auto& c : cases) {
        HWND spin = SpinPair(window, c.style, 40, y, 5);
        y += 60;
        // UDS_HORZ is detached from its buddy and sized 40x20 beside the edit; y has already moved
        // on, hence y - 60.
        if (c.style & UDS_HORZ) {
            // A horizontal pair lies flat beside its edit.
            SendMessageW(spin, UDM_SETBUDDY, 0, 0);
            SetWindowPos(spin, nullptr, 110, y - 60, 40, 20, SWP_NOZORDER);
        }
    }
    Skin();
    ASSERT_EQ(record->upDowns.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        // Assumes the family list keeps creation order, so index i matches cases[i].
        HWND spin = record->upDowns[i].handle;
        auto* r = ControlRecordAs<UpDownRecord>(spin);
        ASSERT_NE(r, nullptr);
        const Place p = PlaceOf(spin, window);
        EXPECT_EQ(UpDownButtonAt(spin, c.first), kUpDownFirst);
        EXPECT_EQ(UpDownButtonAt(spin, c.second), kUpDownSecond);
        // A point left of the control maps to no button.
        EXPECT_EQ(UpDownButtonAt(spin, {-40, c.first.y}), 0) << "a move outside while the control holds the mouse";
        Repaint(spin);
        BackBuffer plain, hot, pressed, released;
        Snapshot(plain);
        SendMessageW(spin, WM_MOUSEMOVE, 0, MAKELPARAM(c.first.x, c.first.y));
        EXPECT_EQ(r->hotButton, kUpDownFirst);
        // 8 marks the up-down family as last under the mouse.
        EXPECT_EQ(record->controlHoverFamily, 8);
        Snapshot(hot);
        EXPECT_GT(Differences(plain, hot, p), 10) << i;

        const int value = static_cast<int>(SendMessageW(spin, UDM_GETPOS32, 0, 0));
        SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.first.x, c.first.y));
        EXPECT_EQ(r->pressedButton, kUpDownFirst);
        Snapshot(pressed);
        EXPECT_GT(Differences(hot, pressed, p), 10) << i;
        SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(c.first.x, c.first.y));
        EXPECT_EQ(r->pressedButton, 0);
        // The position changes on the sent click, by +1 for the vertical pair and -1 for the
        // horizontal one.
        EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), value + c.firstStep) << i;
        Snapshot(released);
        EXPECT_EQ(Differences(hot, released, p), 0) << "hot again, no longer pressed";

        SendMessageW(spin, WM_MOUSEMOVE, 0, MAKELPARAM(c.second.x, c.second.y));
        SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.second.x, c.second.y));
        SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(c.second.x, c.second.y));
        // The second button undoes the first, so each pair ends at its start value, 5.
        EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), value) << i;
        SendMessageW(spin, WM_MOUSELEAVE, 0, 0);
        Snapshot(released);
        EXPECT_EQ(Differences(plain, released, p), 0) << i;
    }
    // The buddy of the vertical pair shows the value the clicks left.
    wchar_t text[16] = {};
    GetWindowTextW(reinterpret_cast<HWND>(SendMessageW(record->upDowns[0].handle, UDM_GETBUDDY, 0, 0)), text, 16);
    EXPECT_STREQ(text, L"5");
}

TEST_F(SkinRangeControlsTest, ObjectsStayFlatOverRepaintsAndCreations) {
    PlainGround();
    HWND track = Child(TRACKBAR_CLASSW, TBS_AUTOTICKS | WS_BORDER, 20, 20, 220, 34);
    SendMessageW(track, TBM_SETTICFREQ, 10, 0);
    HWND bar = Child(PROGRESS_CLASSW, 0, 20, 70, 220, 18);
    HWND spin = SpinPair(window, 0, 20, 110, 5);
    Skin();
    auto* progress = ControlRecordAs<ProgressRecord>(bar);
    ASSERT_NE(progress, nullptr);
    // Painted once and pumped before the baseline counts, so objects made on a first paint are not
    // counted as growth.
    for (HWND c : {track, bar, spin})
        Repaint(c);
    Pump(20);
    const long gdi = GdiObjectsInUse(), user = UserObjectsInUse();
    // A thousand repaints, the three controls in turn; three in ten draw a new state and ask
    // for the frame too, the others show the kept pictures.
    const HWND controls[] = {track, bar, spin};
    for (int i = 0; i < 1000; ++i) {
        // Iterations with i % 10 of 0, 1 or 2 are changes: 300 of the 1000. Their RedrawWindow
        // also asks for the frame.
        const bool change = i % 10 < 3;
        if (change) {
            SendMessageW(track, TBM_SETPOS, TRUE, i % 100);
            SendMessageW(bar, PBM_SETPOS, i % 100, 0);
            AdvanceShine(*progress);
            // The client y switches between 3 and 16 every ten iterations, so the hot button
            // alternates between the two.
            SendMessageW(spin, WM_MOUSEMOVE, 0, MAKELPARAM(4, i % 20 < 10 ? 3 : 16));
        }
        RedrawWindow(controls[i % 3], nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | (change ? RDW_FRAME : 0));
    }
    SendMessageW(spin, WM_MOUSELEAVE, 0, 0);
    Pump(20);
    EXPECT_EQ(GdiObjectsInUse(), gdi) << "repaints";
    EXPECT_EQ(UserObjectsInUse(), user);

    // The three families made in the skinned window, installed as a container registration
    // installs them, painted and destroyed. The first round fills the caches that live on (the
    // buddy edit's pictures, GDI+ fonts).
    auto cycle = [&] {
        HWND made[] = {Child(TRACKBAR_CLASSW, TBS_AUTOTICKS | WS_BORDER, 260, 10, 200, 30),
                       Child(PROGRESS_CLASSW, 0, 260, 50, 200, 18), SpinPair(window, 0, 260, 80, 3), nullptr};
        made[3] = reinterpret_cast<HWND>(SendMessageW(made[2], UDM_GETBUDDY, 0, 0));
        InstallControlFamilies(*record, window);
        for (HWND c : made)
            Repaint(c);
        for (HWND c : made)
            DestroyWindow(c);
    };
    // The first cycle runs before the baseline, so caches it fills do not count as leaks.
    cycle();
    Pump(20);
    const long gdiBeforeCycles = GdiObjectsInUse();
    const size_t records = LiveControlRecords();
    for (int i = 0; i < 100; ++i)
        cycle();
    Pump(20);
    // The record count must be back to the same value after each of the 100 cycles, so every
    // registration frees its record on destroy.
    EXPECT_EQ(LiveControlRecords(), records);
    EXPECT_EQ(GdiObjectsInUse(), gdiBeforeCycles) << "the three families made and destroyed";
    EXPECT_EQ(UserObjectsInUse(), user);
}

// The families together as a window of the program would hold them, on the default picture and
// on a dark colour. Run alone with a filter to look at it.
class RangeControlsLook : public SkinRangeControlsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RangeControlsLook, EveryControlIsDrawnOverTheBackground) {
    SkinBackground ground;
    // A comma expression sets both the picture and mode 3 in one statement.
    if (GetParam()) ground.picture = LoadResourceBytes(IDR_BACKGROUND_JPG), ground.mode = 3;
    else ground.color = RGB(28, 32, 40);
    ground.theme = 0; // as the program's main window applies it
    ApplyBackground(ground);
    std::vector<HWND> controls;
    HWND horizontal = Child(TRACKBAR_CLASSW, TBS_AUTOTICKS, 30, 40, 260, 34);
    SendMessageW(horizontal, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageW(horizontal, TBM_SETPOS, TRUE, 4);
    // Ticks on both sides, in a range of 0 to 8.
    HWND vertical = Child(TRACKBAR_CLASSW, TBS_AUTOTICKS | TBS_VERT | TBS_BOTH, 400, 30, 44, 200);
    SendMessageW(vertical, TBM_SETRANGE, TRUE, MAKELPARAM(0, 8));
    SendMessageW(vertical, TBM_SETPOS, TRUE, 3);
    // Order matters: indexes 2, 3 and 4 are the bars at 0, 50 and 100, so controls[4] is the full
    // bar.
    controls = {horizontal, vertical};
    int y = 100;
    for (int position : {0, 50, 100}) {
        HWND bar = Child(PROGRESS_CLASSW, PBS_SMOOTH, 30, y, 260, 18);
        SendMessageW(bar, PBM_SETPOS, position, 0);
        controls.push_back(bar);
        y += 30;
    }
    controls.push_back(SpinPair(window, 0, 30, 200, 7));
    HWND flat = SpinPair(window, UDS_HORZ, 150, 200, 3);
    // As in the up-down test, the horizontal pair is detached and placed beside its edit.
    SendMessageW(flat, UDM_SETBUDDY, 0, 0);
    SetWindowPos(flat, nullptr, 214, 201, 40, 20, SWP_NOZORDER);
    controls.push_back(flat);
    HWND upright = Child(PROGRESS_CLASSW, PBS_SMOOTH | PBS_VERTICAL, 340, 40, 20, 240);
    SendMessageW(upright, PBM_SETPOS, 70, 0);
    SendMessageW(upright, PBM_SETBARCOLOR, 0, RGB(40, 170, 90));
    controls.push_back(upright);
    Skin();
    for (HWND c : controls)
        Repaint(c);
    Pump(400); // the highlight runs across the full bars
    BackBuffer image;
    Snapshot(image);
    for (HWND c : controls) {
        const Place p = PlaceOf(c, window);
        // More than a tenth of each client area must differ from the bare background. For a 260x18
        // bar that is over 468 pixels.
        EXPECT_GT(Differences(image, record->backgroundSnapshot, p), p.w * p.h / 10) << ClassNameOf(c).c_str();
    }
    // The full bar's highlight has moved off minus the shine length during the pump.
    EXPECT_GT(ControlRecordAs<ProgressRecord>(controls[4])->shineOffset, -kShineLength);
}

// Names the two instances by their background.
INSTANTIATE_TEST_SUITE_P(Grounds, RangeControlsLook, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "DefaultPicture" : "DarkColour"); });

} // namespace
} // namespace moban::test
