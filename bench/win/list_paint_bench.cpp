// Figures of the skinned list-type controls over the open main window: a list box and a tree
// view of the chapter tree's size, each repainted as while the window is dragged (from the
// window's image), repainted in full (the control draws its items again), and the same
// rectangle blitted from the window image as the floor.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "bench_support.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/list_controls_win.h"
#include "skin/skin_engine_win.h"

namespace moban::bench {

namespace {

using namespace moban::skin;

HWND MakeList(HWND parent, const wchar_t* cls, DWORD style, int x, int items) {
    HWND control = CreateWindowExW(WS_EX_CLIENTEDGE, cls, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, x, 220, 170,
                                   380, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < items; ++i) {
        std::wstring text = L"第" + std::to_wstring(i + 1) + L"章 山门";
        if (std::wstring(cls) == L"ListBox") {
            SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            continue;
        }
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = text.data();
        SendMessageW(control, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
    return control;
}

void BenchOne(SkinWindow& w, HWND control, const char* name) {
    ListRecord* r = ListRecordOf(control);
    if (!r) {
        std::printf("  %s is not skinned\n", name);
        return;
    }
    RECT rc;
    GetClientRect(control, &rc);
    POINT at{0, 0};
    MapWindowPoints(control, w.window, &at, 1);
    auto blitOnce = [&] {
        WindowDc dc(control);
        BitBlt(dc.Get(), 0, 0, rc.right, rc.bottom, w.composite.Dc(), at.x, at.y, SRCCOPY);
        GdiFlush();
    };
    Timing floor = Measure(200, blitOnce);
    // Any repaint under Wine costs the invalidation and the paint cycle's round trips to the
    // window server besides its blit: the floor of a repaint, whoever paints.
    Timing cycle = Measure(200, [&] {
        InvalidateRect(control, nullptr, FALSE);
        PaintDc paint(control);
        BitBlt(paint.Get(), 0, 0, rc.right, rc.bottom, w.composite.Dc(), at.x, at.y, SRCCOPY);
        GdiFlush();
    });
    // The painter and its floor timed in turn, so that whatever the machine does meanwhile
    // weighs on both.
    const auto [painter, floorBeside] = MeasureSideBySide(
        400,
        [&] {
            WindowDc dc(control);
            PaintListFromWindowImage(control, w, dc.Get());
            GdiFlush();
        },
        blitOnce);
    Timing system = Measure(200, [&] {
        InvalidateRect(control, nullptr, FALSE);
        PaintDc paint(control);
        GdiFlush();
    });
    BackBuffer own;
    own.EnsureDib(rc.right, rc.bottom);
    Timing drawing = Measure(100, [&] {
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(own.Dc()), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
    });
    w.moving = 1;
    Timing dragged = Measure(200, [&] {
        InvalidateRect(control, nullptr, FALSE);
        SendMessageW(control, WM_PAINT, 0, 0);
        GdiFlush();
    });
    w.moving = 0;
    Timing full = Measure(100, [&] {
        InvalidateRect(control, nullptr, FALSE);
        SendMessageW(control, WM_PAINT, 0, 0);
        GdiFlush();
    });
    char line[160];
    std::printf("  %s, client %ld x %ld\n", name, rc.right, rc.bottom);
    std::snprintf(line, sizeof line, "%s rectangle blitted from the window image (floor)", name);
    PrintRow(line, floor);
    std::snprintf(line, sizeof line, "%s: invalidate, BeginPaint, that blit, EndPaint", name);
    PrintRow(line, cycle);
    std::snprintf(line, sizeof line, "%s: the control's own drawing into a memory picture", name);
    PrintRow(line, drawing);
    std::snprintf(line, sizeof line, "%s: invalidate, BeginPaint and EndPaint alone", name);
    PrintRow(line, system);
    std::snprintf(line, sizeof line, "%s clean repaint by the painter (window dragged)", name);
    PrintRow(line, painter);
    std::snprintf(line, sizeof line, "%s repainted while the window is dragged", name);
    PrintRow(line, dragged);
    std::snprintf(line, sizeof line, "%s repainted in full (its items drawn again)", name);
    PrintRow(line, full);
    std::snprintf(line, sizeof line, "%s clean repaint by the painter / blit (timed in turn)", name);
    PrintRatio(line, painter, floorBeside, 2.0);
    std::snprintf(line, sizeof line, "%s clean WM_PAINT / blit", name);
    PrintRatio(line, dragged, floor, 2.0);
    std::snprintf(line, sizeof line, "%s clean WM_PAINT / paint cycle with that blit", name);
    PrintRatio(line, dragged, cycle, 2.0);
    std::snprintf(line, sizeof line, "%s full repaint / paint cycle + own drawing", name);
    const Timing both{cycle.medianMs + drawing.medianMs, cycle.minMs + drawing.minMs};
    PrintRatio(line, full, both, 2.0);
}

} // namespace

void BenchSkinnedLists(MainWindow& m) {
    SkinWindow* w = RecordOf(m.hwnd);
    if (!w) return;
    PrintHeading("Skinned list box and tree view (main window, default picture)");
    HWND list = MakeList(m.hwnd, L"ListBox", LBS_NOINTEGRALHEIGHT, 260, 500);
    HWND tree = MakeList(m.hwnd, WC_TREEVIEWW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 440, 10000);
    InstallListControls(*w, m.hwnd);
    Pump(50);
    BenchOne(*w, list, "list box");
    BenchOne(*w, tree, "tree view, 10,000 items");
    DestroyWindow(list);
    DestroyWindow(tree);
    InvalidateRect(m.hwnd, nullptr, FALSE);
    Pump(50);
}

} // namespace moban::bench
