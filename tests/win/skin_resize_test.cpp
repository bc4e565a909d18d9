// After a size change a skinned window shows its new image everywhere: the caption buttons
// at their new places, the picture at the new size, every child over the new background.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "main_window_fixture.h"
#include "services/app_messages_win.h"
#include "services/gdi_win.h"
#include "skin/skin_api_win.h"
#include "skin/skin_engine_win.h"
#include "tools/research_window_win.h"

namespace moban::test {
namespace {

// What the screen shows of the window, frame included.
bool ScreenOf(HWND window, BackBuffer& shot) {
    RECT r;
    GetWindowRect(window, &r);
    if (!shot.EnsureDib(r.right - r.left, r.bottom - r.top)) return false;
    HDC screen = GetDC(nullptr);
    BitBlt(shot.Dc(), 0, 0, shot.Width(), shot.Height(), screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return true;
}

// The window and all its children drawn again from a new render of its image.
void PaintAfresh(HWND window) {
    if (skin::SkinWindow* w = skin::RecordOf(window)) w->dirty = 1;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(100);
}

struct Difference {
    int pixels = 0;
    RECT bounds = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

// Pixels that differ by more than a rounding step.
Difference Compare(const BackBuffer& a, const BackBuffer& b) {
    Difference d;
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        d.pixels = -1;
        return d;
    }
    auto* pa = static_cast<const BYTE*>(a.Bits());
    auto* pb = static_cast<const BYTE*>(b.Bits());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const size_t i = (static_cast<size_t>(y) * a.Width() + x) * 4;
            if (abs(pa[i] - pb[i]) > 8 || abs(pa[i + 1] - pb[i + 1]) > 8 || abs(pa[i + 2] - pb[i + 2]) > 8) {
                ++d.pixels;
                d.bounds = {std::min<LONG>(d.bounds.left, x), std::min<LONG>(d.bounds.top, y),
                            std::max<LONG>(d.bounds.right, x + 1), std::max<LONG>(d.bounds.bottom, y + 1)};
            }
        }
    return d;
}

std::string Describe(const Difference& d) {
    if (d.pixels <= 0) return "sizes differ or nothing differs";
    return std::to_string(d.pixels) + " pixels in (" + std::to_string(d.bounds.left) + "," +
           std::to_string(d.bounds.top) + ")-(" + std::to_string(d.bounds.right) + "," +
           std::to_string(d.bounds.bottom) + ")";
}

class SkinResizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SkinInitGlobals();
        SkinInit();
        window = OpenResearchWindow(nullptr, L"about:blank");
        ASSERT_NE(window, nullptr);
        // The clock changes its text every second; it stays still while the screen is compared.
        KillTimer(window, kResearchClockTimer);
        Pump(200);
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        Pump();
    }
    // The screen against a fresh paint of the window, after the window has settled.
    void ExpectScreenIsTheFreshImage(const char* after) {
        SCOPED_TRACE(after);
        Pump(300);
        BackBuffer seen, fresh;
        ASSERT_TRUE(ScreenOf(window, seen));
        PaintAfresh(window);
        ASSERT_TRUE(ScreenOf(window, fresh));
        Difference d = Compare(seen, fresh);
        EXPECT_EQ(d.pixels, 0) << Describe(d);
    }
    // A press on the skinned maximise button, as the author's click does.
    void PressMaximiseButton() {
        skin::SkinWindow* w = skin::RecordOf(window);
        ASSERT_NE(w, nullptr);
        for (size_t i = 0; i < w->captionButtons.size(); ++i)
            if (w->captionButtons[i].kind == skin::CaptionKind::Maximize) {
                skin::PressCaptionButton(*w, static_cast<int>(i) + 1);
                return;
            }
        FAIL() << "no maximise button";
    }
    HWND window = nullptr;
};

TEST_F(SkinResizeTest, MaximiseRestoreAndADraggedBorderLeaveNothingOfTheOldImage) {
    ExpectScreenIsTheFreshImage("opened");
    PressMaximiseButton();
    Pump(200);
    ASSERT_TRUE(IsZoomed(window));
    ExpectScreenIsTheFreshImage("maximised by the caption button");
    PressMaximiseButton();
    Pump(200);
    ASSERT_FALSE(IsZoomed(window));
    ExpectScreenIsTheFreshImage("restored by the caption button");
    SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ExpectScreenIsTheFreshImage("maximised by the system menu");
    SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    ExpectScreenIsTheFreshImage("restored by the system menu");
    // A border drag: the sizing loop's steps, each a new size.
    RECT r;
    GetWindowRect(window, &r);
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    for (int step = 1; step <= 3; ++step) {
        RECT next = {r.left, r.top, r.right + 40 * step, r.bottom + 25 * step};
        SendMessageW(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&next));
        SetWindowPos(window, nullptr, next.left, next.top, next.right - next.left, next.bottom - next.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Pump(30);
    }
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
    ExpectScreenIsTheFreshImage("a border dragged");
}

} // namespace
} // namespace moban::test
