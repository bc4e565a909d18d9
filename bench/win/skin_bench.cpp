// Figures of the skin engine over the open main window: a paint of a clean window, a full
// render, one hover-fade frame of a caption button, ApplyBackground with a large JPEG,
// and the GDI and USER object levels after long runs of each.
#include <windows.h>
#include <psapi.h>

#include "services/resource_ids.h"
#include "skin/resources_win.h"
#include "bench_support.h"
#include "editor/format_bar_win.h"
#include "skin/controls/combos_win.h"
#include "skin/controls/menu_items_win.h"
#include "skin/picture_win.h"
#include "skin/skin_engine_win.h"
#include "win/gui_counts.h"

namespace moban::bench {

namespace {

using namespace moban::skin;

std::string LargeJpeg(int width, int height) {
    Gdiplus::Bitmap bitmap(width, height, PixelFormat24bppRGB);
    {
        Gdiplus::Graphics g(&bitmap);
        Gdiplus::LinearGradientBrush sky(Gdiplus::Point(0, 0), Gdiplus::Point(width, height),
                                         Gdiplus::Color(255, 200, 220, 240), Gdiplus::Color(255, 40, 60, 90));
        g.FillRectangle(&sky, 0, 0, width, height);
        Gdiplus::SolidBrush hill(Gdiplus::Color(255, 70, 90, 80));
        for (int i = 0; i < 40; ++i)
            g.FillEllipse(&hill, i * width / 40, height / 2 + (i * 37) % 300, 400, 900);
    }
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (lstrcmpiW(codecs[i].MimeType, L"image/jpeg") != 0) continue;
        IStream* stream = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        bitmap.Save(stream, &codecs[i].Clsid, nullptr);
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        stream->Release();
        return bytes;
    }
    return {};
}

double PeakPrivateMb() {
    PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PeakPagefileUsage) / (1024.0 * 1024.0);
}

double PrivateMb() {
    PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PagefileUsage) / (1024.0 * 1024.0);
}

// Counted once the window has handled its repaints: the colour messages' brushes are let go
// by a background change and made again by the next paint of each control.
long GdiLevel() {
    Pump(100);
    return test::GdiObjectsInUse();
}

void PrintLevel(const char* what, long before, long after) {
    std::printf("  %-58s before %ld, after %ld: %s\n", what, before, after,
                before == after ? "back to its level" : "LEAKED");
}

} // namespace

void BenchSkin(MainWindow& m) {
    SkinWindow* w = RecordOf(m.hwnd);
    if (!w) {
        std::printf("the main window is not skinned\n");
        return;
    }
    HWND hwnd = m.hwnd;
    SkinBackground standard;
    standard.picture = LoadResourceBytes(IDR_BACKGROUND_JPG);
    standard.theme = 0;
    standard.mode = 3;
    ApplyBackground(standard);
    Pump(50);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int W = rc.right, H = rc.bottom;
    PrintHeading("Skin engine (main window, default picture, mode 3)");
    std::printf("  client area %d x %d\n", W, H);

    // A paint of a clean window against a bare blit of the same area from a memory DC.
    Timing floor = Measure(200, [&] {
        WindowDc dc(hwnd);
        BitBlt(dc.Get(), 0, 0, W, H, w->composite.Dc(), 0, 0, SRCCOPY);
        GdiFlush();
    });
    Timing paint = Measure(200, [&] {
        w->dirty = 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        SendMessageW(hwnd, WM_PAINT, 0, 0);
        GdiFlush();
    });
    Timing cycle = Measure(200, [&] {
        InvalidateRect(hwnd, nullptr, FALSE);
        PaintDc dc(hwnd);
    });
    Timing clipped = Measure(200, [&] {
        ChildlessDc dc(hwnd);
        BitBlt(dc.Get(), 0, 0, W, H, w->composite.Dc(), 0, 0, SRCCOPY);
        GdiFlush();
    });
    PrintRow("bare BitBlt of the client area (floor)", floor);
    PrintRow("WM_PAINT of a clean window", paint);
    PrintRow("  part: invalidate, BeginPaint and EndPaint alone", cycle);
    PrintRow("  part: the blit with the children left out of the clip", clipped);
    PrintRatio("clean paint / bare blit", paint, floor, 1.5);
    // Under Wine the system's part of any WM_PAINT (update region, visible region and
    // validation, each a round trip to the window server) costs more than the floor alone,
    // and as much for a window without the skin: the skin's part is held against the blit,
    // and the whole paint against the system's part with the blit.
    PrintRatio("the engine's blit alone / bare blit", clipped, floor, 1.5);
    Timing systemAndBlit;
    systemAndBlit.medianMs = cycle.medianMs + floor.medianMs;
    PrintRatio("clean paint / (the system's part and the bare blit)", paint, systemAndBlit, 1.5);

    // A full render against one GDI+ DrawImage of the picture scaled to the client size.
    std::unique_ptr<Gdiplus::Bitmap> picture = DecodePicture(standard.picture.value());
    BackBuffer target;
    target.EnsureDib(W, H);
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(target);
    Timing draw = Measure(30, [&] {
        Gdiplus::Graphics g(surface.get());
        g.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
        g.DrawImage(picture.get(), 0, 0, W, H);
    });
    Timing render = Measure(30, [&] {
        RenderWindow(*w, nullptr, true);
        GdiFlush();
    });
    PrintRow("GDI+ DrawImage of the picture scaled to the client (floor)", draw);
    PrintRow("full render of the window", render);
    PrintRatio("full render / DrawImage", render, draw, 3.0);

    // One hover-fade frame of the close button against restoring and blitting its rectangle.
    const int close = static_cast<int>(w->captionButtons.size());
    const CaptionButton& b = w->captionButtons.back();
    const int x = static_cast<int>(b.rect.x) - 2, y = static_cast<int>(b.rect.y), bw = b.width + 2, bh = b.height + 1;
    Timing copy = Measure(300, [&] {
        BitBlt(w->composite.Dc(), x, y, bw, bh, w->captionSnapshot.Dc(), x, y, SRCCOPY);
        WindowDc dc(hwnd);
        BitBlt(dc.Get(), x, y, bw, bh, w->composite.Dc(), x, y, SRCCOPY);
        GdiFlush();
    });
    int step = 0;
    Timing frame = Measure(300, [&] {
        DrawCaptionButton(*w, close, false, true, 30 * (1 + step++ % 8));
        GdiFlush();
    });
    DrawCaptionButton(*w, close, false, true, 0);
    PrintRow("button rectangle from the caption snapshot, blitted (floor)", copy);
    PrintRow("hover-fade frame of the close button", frame);
    PrintRatio("fade frame / snapshot copy", frame, copy, 2.0);

    // One row of the main menu painted by the skin (as each opening of the menu and each move
    // of the highlight asks) against blitting the row's rectangle from the window image.
    {
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemID = GetMenuItemID(m.菜单, 0);
        measure.itemData = reinterpret_cast<ULONG_PTR>(m.菜单);
        SendMessageW(hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
        const int rw = static_cast<int>(measure.itemWidth), rh = static_cast<int>(measure.itemHeight);
        BackBuffer row;
        row.EnsureDib(rw, rh);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_MENU;
        item.itemID = measure.itemID;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = reinterpret_cast<HWND>(m.菜单);
        item.hDC = row.Dc();
        item.rcItem = {0, 0, rw, rh};
        // The painter alone, as the other families' painters are timed, and through the
        // owner's WM_DRAWITEM as the menu asks for it. A row takes about a microsecond, near
        // the clock's step: each sample times ten rows and ten blits, figures per row.
        int hot = 0;
        constexpr int kRowsPerSample = 10;
        auto [rowPaint, blit] = MeasureSideBySide(
            300,
            [&] {
                for (int i = 0; i < kRowsPerSample; ++i) {
                    item.itemState = hot++ % 2 ? ODS_SELECTED : 0;
                    PaintSkinnedMenuItem(hwnd, item);
                }
                GdiFlush();
            },
            [&] {
                for (int i = 0; i < kRowsPerSample; ++i)
                    BitBlt(row.Dc(), 0, 0, rw, rh, w->composite.Dc(), 40, 40, SRCCOPY);
                GdiFlush();
            });
        for (Timing* t : {&rowPaint, &blit}) {
            t->medianMs /= kRowsPerSample;
            t->minMs /= kRowsPerSample;
        }
        Timing rowMessage = Measure(300, [&] {
            item.itemState = hot++ % 2 ? ODS_SELECTED : 0;
            SendMessageW(hwnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
            GdiFlush();
        });
        Timing rowMeasure =
            Measure(300, [&] { SendMessageW(hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)); });
        std::printf("  menu row %d x %d\n", rw, rh);
        PrintRow("row rectangle blitted from the window image (floor)", blit);
        PrintRow("skinned menu row painted (plain and hot in turn)", rowPaint);
        PrintRow("the same through the owner's WM_DRAWITEM", rowMessage);
        PrintRow("skinned menu row measured", rowMeasure);
        PrintRatio("menu row paint / row blit", rowPaint, blit, 2.0);
    }
    BenchTabRepaint();

    BenchSkinnedLists(m);
    // A clean repaint of the font combo box on the formatting strip (its picture unchanged, as
    // a move, a focus change or a repaint of the strip asks) against blitting its rectangle
    // from the window image to the screen.
    if (m.format && m.format->组合框字体) {
        HWND combo = m.format->组合框字体;
        RECT client, at;
        GetClientRect(combo, &client);
        at = client;
        MapWindowPoints(combo, hwnd, reinterpret_cast<POINT*>(&at), 2);
        PaintCombo(combo);
        const auto [repaint, blit] = MeasureSideBySide(
            600,
            [&] {
                PaintCombo(combo);
                GdiFlush();
            },
            [&] {
                WindowDc dc(combo);
                BitBlt(dc.Get(), 0, 0, client.right, client.bottom, w->composite.Dc(), at.left, at.top, SRCCOPY);
                GdiFlush();
            });
        int hot = 0;
        Timing hover = Measure(300, [&] {
            PaintCombo(combo, hot++ % 2 == 0);
            GdiFlush();
        });
        PaintCombo(combo, false);
        std::printf("  combo box %ld x %ld\n", client.right, client.bottom);
        PrintRow("combo rectangle blitted from the window image (floor)", blit);
        PrintRow("clean repaint of the combo", repaint);
        PrintRow("combo drawn plain and hot in turn", hover);
        PrintRatio("combo repaint / rectangle blit", repaint, blit, 2.0);
    }

    // ApplyBackground with a 4000 x 3000 JPEG.
    std::string jpeg = LargeJpeg(4000, 3000);
    std::printf("  4000 x 3000 JPEG of %.1f MB made\n", static_cast<double>(jpeg.size()) / (1024.0 * 1024.0));
    for (int mode : {3, 0}) {
        const double privateBefore = PrivateMb(), peakBefore = PeakPrivateMb();
        SkinBackground big;
        big.picture = jpeg;
        big.theme = 0;
        big.mode = mode;
        const double start = NowMs();
        BackgroundResult result = ApplyBackground(big);
        const double ms = NowMs() - start;
        std::printf("  ApplyBackground 4000 x 3000 JPEG, mode %d: %.0f ms, %s; private memory %.0f MB before, peak "
                    "%.0f MB (was %.0f), %.0f MB after\n",
                    mode, ms, result == BackgroundResult::Applied ? "applied" : "refused", privateBefore,
                    PeakPrivateMb(), peakBefore, PrivateMb());
        Timing repaint = Measure(10, [&] {
            w->dirty = 1;
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
        });
        PrintRow(mode == 0 ? "  full repaint afterwards (mode 0, faded once)" : "  full repaint afterwards (mode 3)",
                 repaint);
    }
    ApplyBackground(standard);
    Pump(50);

    // Object levels after long runs.
    PrintHeading("GDI and USER objects (Wine: GDI level is minus the free handle slots)");
    // Counted each time after one full render: a render makes the objects the current
    // background lends its controls (let go at the next background change) if they are not
    // made yet, and those are no leak.
    auto settledLevel = [&] {
        RenderWindow(*w, nullptr, true);
        return GdiLevel();
    };
    long gdi = settledLevel(), user = test::UserObjectsInUse();
    for (int i = 0; i < 1000; ++i)
        RenderWindow(*w, nullptr, true);
    long after = settledLevel();
    PrintLevel("GDI after 1000 full renders", gdi, after);
    gdi = after;
    std::string small = standard.picture.value();
    for (int i = 0; i < 200; ++i) {
        SkinBackground bg;
        if (i % 2) bg.color = RGB(i, 255 - i, 128);
        else bg.picture = small;
        bg.mode = i % 4 == 0 ? 0 : 3;
        ApplyBackground(bg);
    }
    ApplyBackground(standard);
    after = settledLevel();
    PrintLevel("GDI after 200 ApplyBackground (colour and picture)", gdi, after);
    gdi = after;
    for (int i = 0; i < 1000; ++i) {
        const int button = 1 + i % static_cast<int>(w->captionButtons.size());
        SendMessageW(hwnd, WM_MOUSEMOVE, 0,
                     MAKELPARAM(static_cast<int>(w->captionButtons[size_t(button - 1)].rect.x) + 3, 5));
        SendMessageW(hwnd, WM_MOUSEHOVER, 0, 0);
        for (int t = 0; t < 8; ++t)
            SendMessageW(hwnd, WM_TIMER, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    for (int t = 0; t < 10; ++t)
        SendMessageW(hwnd, WM_TIMER, reinterpret_cast<WPARAM>(hwnd), 0);
    after = GdiLevel();
    PrintLevel("GDI after 1000 hover fades (8 frames each)", gdi, after);
    PrintLevel("USER after the fades", user, test::UserObjectsInUse());
    gdi = after;
    const double start = NowMs();
    for (int i = 0; i < 100; ++i) {
        HWND other = CreateWindowExW(0, L"STATIC", L"阴影窗口", WS_POPUP | WS_MINIMIZEBOX, 200, 150, 300, 200, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
        ApplySkin(other);
        ShowWindow(other, SW_SHOWNOACTIVATE);
        UpdateWindow(other);
        AttachShadow(other);
        SetWindowPos(other, nullptr, 220, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        DestroyWindow(other);
    }
    Pump(50);
    after = GdiLevel();
    PrintLevel("GDI after 100 skinned windows with shadows made and destroyed", gdi, after);
    PrintLevel("USER after them", user, test::UserObjectsInUse());
    std::printf("  (100 windows with shadows in %.0f ms)\n", NowMs() - start);
}

} // namespace moban::bench
