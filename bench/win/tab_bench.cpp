// A clean repaint of a skinned tab control with its page, against blitting the control's
// rectangle from the window image, which is all a clean repaint has to do.
#include <windows.h>
#include <commctrl.h>

#include "bench_support.h"
#include "skin/controls/container_win.h"
#include "skin/skin_engine_win.h"

namespace moban::bench {

namespace {

constexpr wchar_t kBenchClass[] = L"MoBanTabBenchWindow";

HWND MakeTabWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {sizeof wc};
    if (!GetClassInfoExW(instance, kBenchClass, &wc)) {
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kBenchClass;
        RegisterClassExW(&wc);
    }
    return CreateWindowExW(0, kBenchClass, L"选择夹", WS_POPUP, 60, 60, 420, 480, nullptr, nullptr, instance, nullptr);
}

} // namespace

void BenchTabRepaint() {
    using namespace moban::skin;
    HWND window = MakeTabWindow();
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 8, 32, 208, 416, window,
                               nullptr, nullptr, nullptr);
    SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    const wchar_t* names[] = {L"人物", L"道具", L"备注"};
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(names[i]);
        SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    HWND page = CreateWindowExW(0, L"MoBanTabBenchWindow", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 24, 208,
                                392, tab, nullptr, nullptr, nullptr);
    CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 1, 0, 203, 389, page,
                    nullptr, nullptr, nullptr);
    ApplySkin(window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    RegisterTabControl(tab);
    UpdateWindow(window);
    Pump(100);
    SkinWindow* w = RecordOf(window);
    if (!w || !w->composite) {
        std::printf("the tab window is not skinned\n");
        DestroyWindow(window);
        return;
    }
    RECT rc;
    GetClientRect(tab, &rc);
    POINT origin = {0, 0};
    MapWindowPoints(tab, window, &origin, 1);
    PrintHeading("Tab control (208 x 416, three tabs, a page with a list)");
    auto blitOnce = [&] {
        WindowDc dc(tab);
        BitBlt(dc.Get(), 0, 0, rc.right, rc.bottom, w->composite.Dc(), origin.x, origin.y, SRCCOPY);
        GdiFlush();
    };
    Timing blit = Measure(300, blitOnce);
    Timing clean = Measure(300, [&] {
        InvalidateRect(tab, nullptr, FALSE);
        SendMessageW(tab, WM_PAINT, 0, 0);
        GdiFlush();
    });
    Timing cycle = Measure(300, [&] {
        InvalidateRect(tab, nullptr, FALSE);
        PaintDc dc(tab);
    });
    // The painter and its floor timed in turn, so that whatever the machine does meanwhile
    // weighs on both.
    const auto [painter, blitBeside] = MeasureSideBySide(
        600,
        [&] {
            WindowDc dc(tab);
            PaintContainerFromWindowImage(tab, *w, dc.Get());
            GdiFlush();
        },
        blitOnce);
    int next = 0;
    Timing change = Measure(60, [&] {
        SendMessageW(tab, TCM_SETCURFOCUS, static_cast<WPARAM>(++next % 3), 0);
        UpdateWindow(tab);
        UpdateWindow(page);
        GdiFlush();
    });
    PrintRow("tab control's rectangle blitted from the window image (floor)", blit);
    PrintRow("clean repaint by the painter (the page left out)", painter);
    PrintRow("clean repaint through WM_PAINT", clean);
    PrintRow("  part: invalidate, BeginPaint and EndPaint alone", cycle);
    PrintRow("tab change: tabs and page drawn again", change);
    PrintRatio("clean repaint by the painter / blit (timed in turn)", painter, blitBeside, 2.0);
    PrintRatio("clean WM_PAINT / blit", clean, blit, 2.0);
    // Invalidating and the paint cycle are round trips to the window server under Wine, for
    // any window whoever paints it: they are held apart from the painter's own work.
    const Timing systemAndBlit = {cycle.medianMs + blit.medianMs, cycle.minMs + blit.minMs};
    PrintRatio("clean WM_PAINT / (the system's part and the blit)", clean, systemAndBlit, 2.0);
    DestroyWindow(window);
    Pump(20);
}

} // namespace moban::bench
