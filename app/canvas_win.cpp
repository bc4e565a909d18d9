/*
 * Implements the Canvas child control, whose window class maps each window to a Canvas that owns a
 * font, a back buffer and the kept texts. Each paint composes into the back buffer: first the
 * parent's skin background, then a shadow fading out from a rounded outline, a translucent dark
 * panel inset six pixels, and finally the texts in white. The buffer then reaches the screen in
 * one copy. Notifications and colour requests from controls on the canvas go to the parent. A file
 * drop becomes kCanvasDropMessage carrying the canvas handle.
 */
#include "app/canvas_win.h"

#include <gdiplus.h>

#include "base/codepage.h"
#include "services/app_messages_win.h"
#include "services/window_class_win.h"
#include "skin/skin_api_win.h"

namespace moban {

namespace {

constexpr wchar_t kCanvasClass[] = L"MoBanCanvas";
constexpr int kPanelInset = 6;

// Traces a rounded rectangle clockwise from the top-left; corner is the arc's bounding-box size,
// twice the radius, so 12 gives 6-pixel corner radii.
void AddRoundRect(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float corner) {
    path.AddArc(x, y, corner, corner, 180, 90);
    path.AddArc(x + w - corner, y, corner, corner, 270, 90);
    path.AddArc(x + w - corner, y + h - corner, corner, corner, 0, 90);
    path.AddArc(x, y + h - corner, corner, corner, 90, 90);
    path.CloseFigure();
}

} // namespace

// A negative height asks for a 12-pixel character height rather than cell height, in the GB2312
// character set.
Canvas::Canvas() : font_(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体")) {}

Canvas* Canvas::Create(HWND parent, int id, int x, int y, int width, int height) {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    // Returns nullptr when the class cannot be registered; otherwise the new Canvas passes to the
    // window.
    if (!RegisterObjectWindowClass<Canvas>(instance, {kCanvasClass})) return nullptr;
    HWND hwnd = CreateObjectWindow(std::make_unique<Canvas>(), WS_EX_CONTROLPARENT, kCanvasClass, L"",
                                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance);
    // The object is read back from the window, which owns it once creation succeeds.
    return hwnd ? FromHwnd(hwnd) : nullptr;
}

Canvas* Canvas::FromHwnd(HWND hwnd) { return WindowObject<Canvas>(hwnd); }

void Canvas::DrawTextAt(const std::string& textUtf8, int x, int y) {
    // Texts only accumulate, so each call adds one more string drawn at every paint.
    texts_.push_back({Utf8ToWide(textUtf8), x, y});
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Canvas::Redraw() { InvalidateRect(hwnd, nullptr, FALSE); }

void Canvas::OnPaint() {
    PaintDc paint(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    // If the back buffer cannot be had at this size, nothing more is painted.
    if (!buffer_.Ensure(paint.Get(), w, h)) return;
    HDC mem = buffer_.Dc();

    // The skin background of the parent, lined up with this control's place on it.
    PaintSkinBackground(hwnd, mem);
    {
        Gdiplus::Graphics g(mem);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::GraphicsPath outline;
        // Width and height minus one keep the outline's right and bottom edges inside the client
        // area.
        AddRoundRect(outline, 0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1), 12);
        Gdiplus::PathGradientBrush shadow(&outline);
        // The shadow's centre sits 60% down, so the darker part leans toward the bottom edge.
        shadow.SetCenterPoint(Gdiplus::PointF(w / 2.0f, h * 0.6f));
        shadow.SetCenterColor(Gdiplus::Color(255, 0, 0, 0));
        Gdiplus::Color transparent(0, 0, 0, 0);
        int count = 1;
        // One surround colour: the gradient runs from opaque black at the centre to fully
        // transparent at the outline.
        shadow.SetSurroundColors(&transparent, &count);
        // The centre colour covers all but a rim about 10 pixels wide: a 200×100 canvas gives
        // scales 0.9 and 0.8. At 20 pixels or less in either direction the gradient spans the
        // whole shape.
        if (w > 20 && h > 20) shadow.SetFocusScales((w - 20.0f) / w, (h - 20.0f) / h);
        g.FillPath(&shadow, &outline);
        Gdiplus::GraphicsPath panel;
        // Inset 6 pixels on each side so the shadow rim shows around the panel; alpha 150 lets the
        // background through.
        AddRoundRect(panel, kPanelInset, kPanelInset, static_cast<float>(w - 2 * kPanelInset - 1),
                     static_cast<float>(h - 2 * kPanelInset - 1), 6);
        Gdiplus::SolidBrush fill(Gdiplus::Color(150, 30, 34, 40));
        g.FillPath(&fill, &panel);
    }
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, RGB(255, 255, 255));
    {
        Selection font(mem, font_.Get());
        for (const TextItem& t : texts_)
            TextOutW(mem, t.x, t.y, t.text.c_str(), static_cast<int>(t.text.size()));
    }
    // The only drawing on the screen itself: one copy of the composed buffer.
    BitBlt(paint.Get(), 0, 0, w, h, mem, 0, 0, SRCCOPY);
}

LRESULT Canvas::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: OnPaint(); return 0;
    // Erasing is skipped because OnPaint covers the whole client area from the buffer.
    case WM_ERASEBKGND: return 1;
    // The controls on the canvas belong to the window that holds it.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: return SendMessageW(GetParent(hwnd), msg, wp, lp);
    // Re-sent with the canvas handle in lParam, so the parent can tell which canvas received the
    // drop; the HDROP stays in wParam.
    case WM_DROPFILES: return SendMessageW(GetParent(hwnd), kCanvasDropMessage, wp, reinterpret_cast<LPARAM>(hwnd));
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace moban
