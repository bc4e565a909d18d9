// Figures of the skinned control families the other benchmarks leave out: push buttons, check
// boxes, edit boxes, headers, toolbars and list views. A clean repaint of each (nothing changed
// since its last paint) against blitting its rectangle from the window image; through
// WM_PAINT against the system's part of any paint with that blit, since under Wine that part
// alone (invalidating, BeginPaint, EndPaint) costs many times the blit whoever paints.
#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "bench_support.h"
#include "skin/controls/buttons_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/headers_win.h"
#include "skin/controls/list_controls_win.h"
#include "skin/controls/toolbars_win.h"
#include "skin/skin_engine_win.h"

namespace moban::bench {

namespace {

using namespace moban::skin;

// Every control gets WS_CHILD and WS_VISIBLE on top of the given style, with no control id, and is
// owned by this module's instance.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h,
           DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// One row of MeasureFamily. The families below fill it by position, so the field order is fixed:
// name, control, painter, dragged, ownDc, seeThrough.
struct Family {
    const char* name;
    HWND control;
    // The family's painter for a clean repaint into the control's own DC; empty when the
    // family paints only through WM_PAINT.
    std::function<void(HDC)> painter;
    // A list draws its items again at every paint but while its window is dragged, when
    // nothing in it can change: its clean repaint is the one during a drag.
    bool dragged = false;
    // The painter takes the control's DC itself (and is handed none).
    bool ownDc = false;
    // A label has no record of its own: the window answers its colour reply.
    bool seeThrough = false;
};

// A control with no record is skipped unless it is a see-through label. at is the control's origin
// in the window's client coordinates, which is where its rectangle sits in the composite image.
void MeasureFamily(SkinWindow& w, const Family& f) {
    if (!ControlRecordOf(f.control) && !f.seeThrough) {
        std::printf("  %s: not skinned\n", f.name);
        return;
    }
    RECT rc;
    GetClientRect(f.control, &rc);
    POINT at{0, 0};
    MapWindowPoints(f.control, w.window, &at, 1);
    std::printf("  %s, %ld x %ld\n", f.name, rc.right, rc.bottom);
    // Paints anything still pending first, so every timing below starts from a clean control.
    UpdateWindow(f.control);
    // Set only for the dragged families and put back to 0 at the end, so the setting never leaks
    // into the next family.
    w.moving = f.dragged ? 1 : 0;
    auto blit = [&] {
        WindowDc dc(f.control);
        BitBlt(dc.Get(), 0, 0, rc.right, rc.bottom, w.composite.Dc(), at.x, at.y, SRCCOPY);
        GdiFlush();
    };
    const Timing floor = Measure(300, blit);
    const Timing paint = Measure(300, [&] {
        // FALSE asks for no background erase. UpdateWindow then sends WM_PAINT straight away, so
        // the run covers the whole paint.
        InvalidateRect(f.control, nullptr, FALSE);
        UpdateWindow(f.control);
        GdiFlush();
    });
    // Nothing is drawn while the PaintDc exists, so only the system's part of a paint is timed.
    const Timing system = Measure(300, [&] {
        InvalidateRect(f.control, nullptr, FALSE);
        PaintDc dc(f.control);
        GdiFlush();
    });
    PrintRow("    its rectangle blitted from the window image (floor)", floor);
    if (f.painter) {
        // The painter and the blit are timed in turn over 600 runs, so both see the same
        // conditions. The ratio is taken against this blit, not the earlier floor.
        const auto [painter, besideBlit] = MeasureSideBySide(
            600,
            [&] {
                // A painter that takes its own DC is handed nullptr.
                if (f.ownDc) {
                    f.painter(nullptr);
                } else {
                    WindowDc dc(f.control);
                    f.painter(dc.Get());
                }
                GdiFlush();
            },
            blit);
        PrintRow("    clean repaint by the painter (its DC included)", painter);
        PrintRow("    the blit, timed in turn with it", besideBlit);
        PrintRatio("    clean repaint by the painter / blit", painter, besideBlit, 2.0);
    }
    PrintRow("    clean repaint through WM_PAINT", paint);
    PrintRow("      part: invalidate, BeginPaint and EndPaint alone", system);
    // The sum of the system's part and the blit, median with median and minimum with minimum, is
    // the least a WM_PAINT repaint could cost.
    const Timing systemAndBlit = {system.medianMs + floor.medianMs, system.minMs + floor.minMs};
    PrintRatio("    clean WM_PAINT / (the system's part and the blit)", paint, systemAndBlit, 2.0);
    w.moving = 0;
}

} // namespace

void BenchControlFamilies() {
    // WS_CLIPCHILDREN keeps the host's own paints out of the children's rectangles.
    HWND window = CreateWindowExW(0, L"STATIC", L"控件", WS_POPUP | WS_CLIPCHILDREN, 120, 120, 520, 360, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    HWND button = Child(window, L"Button", L"保存", BS_PUSHBUTTON, 20, 20, 90, 28);
    HWND check = Child(window, L"Button", L"自动保存", BS_AUTOCHECKBOX, 130, 24, 100, 20);
    HWND edit = Child(window, L"Edit", L"还差2000字", ES_AUTOHSCROLL, 250, 22, 120, 24, WS_EX_CLIENTEDGE);
    HWND header = Child(window, WC_HEADERW, L"", HDS_BUTTONS, 20, 70, 300, 24);
    for (const wchar_t* title : {L"书名", L"章节", L"字数"}) {
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.cxy = 100;
        item.pszText = const_cast<wchar_t*>(title);
        // Each title is inserted at the current item count, so the three are appended in order at
        // 0, 1 and 2.
        SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)),
                     reinterpret_cast<LPARAM>(&item));
    }
    HWND list = Child(window, WC_LISTVIEWW, L"", LVS_REPORT, 20, 110, 300, 200, WS_EX_CLIENTEDGE);
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 140;
        column.pszText = const_cast<wchar_t*>(c ? L"字数" : L"章节");
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    for (int i = 0; i < 30; ++i) {
        std::wstring text = L"第" + std::to_wstring(i + 1) + L"章";
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        // text lives until the end of the iteration, and the send is synchronous; the list view
        // copies the string.
        item.pszText = text.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    HWND toolbar = Child(window, TOOLBARCLASSNAMEW, L"", TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NOPARENTALIGN | CCS_NORESIZE,
                         340, 70, 170, 28);
    // The toolbar must be told the TBBUTTON size before buttons are added.
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    {
        TBBUTTON buttons[3] = {};
        const wchar_t* texts[3] = {L"加粗", L"倾斜", L"居中"};
        for (int i = 0; i < 3; ++i) {
            buttons[i].iBitmap = I_IMAGENONE;
            buttons[i].idCommand = 100 + i;
            buttons[i].fsState = TBSTATE_ENABLED;
            buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
            buttons[i].iString = reinterpret_cast<INT_PTR>(texts[i]);
        }
        SendMessageW(toolbar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
    }
    HWND label = Child(window, L"Static", L"今日码字：6 字", SS_LEFT, 20, 320, 160, 16);
    // The date and IP-address classes must be registered before the two controls below are
    // created.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_DATE_CLASSES | ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&icc);
    HWND date = Child(window, DATETIMEPICK_CLASSW, L"", DTS_SHORTDATEFORMAT, 340, 110, 150, 24);
    HWND address = Child(window, WC_IPADDRESSW, L"", 0, 340, 150, 150, 24);
    // Only these seven get the font; the date picker and the address control keep their own.
    for (HWND c : {button, check, edit, header, list, toolbar, label})
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The skin is applied after every child exists. The window is then shown without taking focus,
    // and the queue is pumped before the skin record is read.
    ApplySkin(window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    Pump(150);
    SkinWindow* w = RecordOf(window);
    // Without the window record or its composite image there is nothing to blit from, so no family
    // is measured.
    if (!w || !w->composite) {
        std::printf("the control families' window is not skinned\n");
    } else {
        PrintHeading("Skinned buttons, check boxes, edit boxes, headers, toolbars and list views (clean repaint)");
        RECT buttonClient;
        GetClientRect(button, &buttonClient);
        // The check box painter ignores the DC it is handed (ownDc). The edit box and the label
        // have no painter, so they get only the WM_PAINT rows.
        const Family families[] = {
            {"push button", button, [&](HDC dc) { PaintPushButton(button, dc, 0, buttonClient); }},
            {"check box", check, [&](HDC) { PaintCheckBox(check, 0, false, 0); }, false, true},
            {"edit box", edit, {}},
            {"header", header, [&](HDC dc) { PaintHeader(header, dc); }},
            {"toolbar, 3 buttons", toolbar,
             [&](HDC dc) {
                 // If the toolbar has no record of this type, the painter draws nothing.
                 if (auto* r = ControlRecordAs<TabControlRecord>(toolbar)) PaintToolbar(toolbar, *r, dc);
             }},
            {"list view (report, 30 items), window dragged", list,
             [&](HDC dc) { PaintListFromWindowImage(list, *w, dc); }, true},
            {"date-time picker, window dragged", date, [&](HDC dc) { PaintListFromWindowImage(date, *w, dc); }, true},
            {"IP-address control, window dragged", address, [&](HDC dc) { PaintListFromWindowImage(address, *w, dc); },
             true},
            {"label (see-through static)", label, {}, false, false, true},
        };
        for (const Family& f : families)
            MeasureFamily(*w, f);
    }
    // The controls are destroyed before the font is deleted, since they still hold it.
    DestroyWindow(window);
    DeleteObject(font);
    Pump(50);
}

} // namespace moban::bench
