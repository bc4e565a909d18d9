// Figures of the skinned trackbars, progress bars and up-down controls: a clean repaint of each
// (nothing changed since its last paint) against blitting its rectangle from the window image,
// a repaint after a change, and one step of the progress highlight.
#include <windows.h>
#include <commctrl.h>

#include "bench_support.h"
#include "services/resource_ids.h"
#include "skin/controls/progress_bars_win.h"
#include "skin/controls/trackbars_win.h"
#include "skin/controls/up_downs_win.h"
#include "skin/resources_win.h"
#include "skin/skin_engine_win.h"

namespace moban::bench {

namespace {

using namespace moban::skin;

HWND Child(HWND parent, const wchar_t* cls, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

struct Family {
    const char* name;
    HWND control;
    void (*paint)(int windowIndex, int entryIndex, HDC dc);
    // A change the next paint must draw anew.
    void (*change)(HWND control, int step);
};

void MeasureFamily(SkinWindow& w, int windowIndex, const Family& f) {
    RECT rc;
    GetClientRect(f.control, &rc);
    POINT at{0, 0};
    MapWindowPoints(f.control, w.window, &at, 1);
    std::printf("  %s, %ld x %ld\n", f.name, rc.right, rc.bottom);
    // The painter and its floor timed in turn, so that whatever the machine does meanwhile
    // weighs on both.
    const auto [painter, floor] = MeasureSideBySide(
        600,
        [&] {
            f.paint(windowIndex, 1, nullptr);
            GdiFlush();
        },
        [&] {
            WindowDc dc(f.control);
            BitBlt(dc.Get(), 0, 0, rc.right, rc.bottom, w.composite.Dc(), at.x, at.y, SRCCOPY);
            GdiFlush();
        });
    Timing paint = Measure(300, [&] {
        InvalidateRect(f.control, nullptr, FALSE);
        UpdateWindow(f.control);
        GdiFlush();
    });
    // The system's part of any WM_PAINT (invalidating, BeginPaint, EndPaint), each a round trip
    // to the window server under Wine, costs far more than the blit it is held against.
    Timing system = Measure(300, [&] {
        InvalidateRect(f.control, nullptr, FALSE);
        PaintDc dc(f.control);
        GdiFlush();
    });
    int step = 0;
    Timing changed = Measure(100, [&] {
        f.change(f.control, ++step);
        InvalidateRect(f.control, nullptr, FALSE);
        UpdateWindow(f.control);
        GdiFlush();
    });
    PrintRow("    its rectangle blitted from the window image (floor)", floor);
    PrintRow("    clean repaint by the painter", painter);
    PrintRow("    clean repaint through WM_PAINT", paint);
    PrintRow("      part: invalidate, BeginPaint and EndPaint alone", system);
    PrintRow("    repaint after a change of state", changed);
    PrintRatio("    clean repaint by the painter / blit", painter, floor, 2.0);
    PrintRatio("    clean WM_PAINT / blit", paint, floor, 2.0);
    const Timing systemAndBlit = {system.medianMs + floor.medianMs, system.minMs + floor.minMs};
    PrintRatio("    clean WM_PAINT / (the system's part and the blit)", paint, systemAndBlit, 2.0);
}

} // namespace

void BenchRangeControls() {
    HWND window = CreateWindowExW(0, L"STATIC", L"滑块进度", WS_POPUP | WS_CLIPCHILDREN, 120, 120, 480, 300, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND track = Child(window, TRACKBAR_CLASSW, TBS_AUTOTICKS, 30, 40, 260, 34);
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageW(track, TBM_SETTICFREQ, 10, 0);
    HWND bar = Child(window, PROGRESS_CLASSW, PBS_SMOOTH, 30, 100, 260, 18);
    SendMessageW(bar, PBM_SETPOS, 60, 0);
    HWND edit = Child(window, L"Edit", ES_NUMBER | WS_BORDER, 30, 150, 60, 22);
    HWND spin = Child(window, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 0, 0);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageW(spin, UDM_SETRANGE32, 0, 100);
    ApplySkin(window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    Pump(100);
    SkinWindow* w = RecordOf(window);
    auto* progress = ControlRecordAs<ProgressRecord>(bar);
    if (!w || !progress || !w->composite) {
        std::printf("the range controls' window is not skinned\n");
        DestroyWindow(window);
        return;
    }
    const int windowIndex = IndexOf(*w);
    // The highlight stands still while the clean repaints are measured.
    KillTimer(bar, progress->shineTimer);
    progress->shineOffset = -progress->shineLength;
    PrintHeading("Skinned trackbar, progress bar and up-down control (clean repaint within 2x its blit)");
    const Family families[] = {
        {"trackbar", track, PaintTrackbar, [](HWND c, int step) { SendMessageW(c, TBM_SETPOS, TRUE, step % 100); }},
        {"progress bar", bar, PaintProgressBar, [](HWND c, int step) { SendMessageW(c, PBM_SETPOS, step % 100, 0); }},
        {"up-down control", spin, PaintUpDown,
         [](HWND c, int step) { SendMessageW(c, WM_MOUSEMOVE, 0, MAKELPARAM(4, step % 2 ? 3 : 16)); }},
    };
    for (const Family& f : families)
        MeasureFamily(*w, windowIndex, f);
    SendMessageW(bar, PBM_SETPOS, 100, 0);
    UpdateWindow(bar);
    Timing shine = Measure(200, [&] {
        AdvanceShine(*progress);
        UpdateWindow(bar);
        GdiFlush();
    });
    PrintRow("  one step of the progress highlight over a full bar", shine);
    DestroyWindow(window);
    Pump(50);
}

} // namespace moban::bench
