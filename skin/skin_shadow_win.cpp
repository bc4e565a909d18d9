/*
 * Keeps a layered, click-through popup around a skinned window and paints a soft shadow into it.
 * AttachShadow fills the record's ShadowParams, copies them onto the popup as window properties,
 * and then creates or updates the popup. PaintShadow renders the picture through
 * RenderShadowPicture and DrawSoftShadow, which read depth, colour, sides and opacity back from
 * those properties, and hands the result to UpdateLayeredWindow. MoveShadow and MoveShadowWith
 * keep the popup grown by the depth on every side of its owner, and the popup repaints itself on
 * each size change. The owner must already have a record that RecordOf can find.
 */
#include "skin/skin_engine_win.h"

namespace moban::skin {

namespace {

// Every message, handled or not, still reaches DefWindowProcW at the end.
LRESULT CALLBACK ShadowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE: PaintShadow(hwnd); break;
    case WM_LBUTTONDOWN: {
        auto owner = GetPropValue<HWND>(hwnd, kPropShadowOwner);
        SkinWindow* w = RecordOf(owner);
        if (w && w->shadowParams.draggable) {
            // The halves are cast to short so that coordinates below zero keep their sign.
            POINT screen = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            ClientToScreen(hwnd, &screen);
            // Posing as a press on the owner's caption starts the system move loop for the owner,
            // so dragging the shadow drags the window.
            SendMessageW(owner, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
        }
        break;
    }
    case WM_NCDESTROY:
        // The properties that SetShadowProps stored are removed before the handle is gone.
        for (const wchar_t* name :
             {kPropShadowOwner, kPropShadowDepth, kPropShadowColor, kPropShadowSides, kPropShadowOpacity})
            RemovePropW(hwnd, name);
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Stores the owner as a raw handle beside the params, so the popup's procedure can reach the
// owner's record again.
void SetShadowProps(HWND shadow, HWND owner, const ShadowParams& p) {
    SetPropValue(shadow, kPropShadowDepth, p.depth);
    SetPropValue(shadow, kPropShadowColor, p.color);
    SetPropValue(shadow, kPropShadowSides, p.sides);
    SetPropValue(shadow, kPropShadowOpacity, p.opacity);
    SetPropW(shadow, kPropShadowOwner, owner);
}

// Draws the blurred shape through the clip that leaves the owner's area free.
void DrawSoftShadow(Gdiplus::Graphics& g, int W, int H, int d, COLORREF c, int a, int sides, bool square) {
    // The shape fills a bitmap the size of the whole shadow window, W by H, with the opacity a
    // folded into the brush colour.
    Gdiplus::Bitmap shape(W, H, PixelFormat32bppPARGB);
    {
        Gdiplus::Graphics sg(&shape);
        sg.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush brush(Gdiplus::Color(ArgbFromColorref(c, a)));
        FRect r = ShadowShapeRect(W, H, d, square, sides);
        // A square owner gets a sharp rectangle unless plate mode is asked for; plates and rounded
        // owners get a rounded rectangle.
        if (square && sides != static_cast<int>(ShadowSides::Plate)) {
            sg.FillRectangle(&brush, r.x, r.y, r.w, r.h);
        } else {
            Gdiplus::GraphicsPath path;
            AddRoundRect(path, r.x, r.y, r.w, r.h, 1);
            sg.FillPath(&brush, &path);
        }
    }
    // The blur comes from scaling: the sharp shape is shrunk to ShadowBlurSize and stretched back
    // with bicubic filtering, which spreads each edge over several pixels.
    ISize small = ShadowBlurSize(W, H, d);
    Gdiplus::Bitmap reduced(small.w, small.h, PixelFormat32bppPARGB);
    Gdiplus::Bitmap blurred(W, H, PixelFormat32bppPARGB);
    auto quality = [](Gdiplus::Graphics& q) {
        q.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        q.SetCompositingQuality(Gdiplus::CompositingQualityGammaCorrected);
        q.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        q.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);
    };
    {
        Gdiplus::Graphics rg(&reduced);
        quality(rg);
        rg.DrawImage(&shape, 0, 0, small.w, small.h);
    }
    {
        Gdiplus::Graphics bg(&blurred);
        quality(bg);
        bg.DrawImage(&reduced, 0, 0, W, H);
    }
    // Plate draws the whole blurred image, including the part beneath the owner.
    if (sides == static_cast<int>(ShadowSides::Plate)) {
        g.DrawImage(&blurred, 0, 0, W, H);
        return;
    }
    // For all sides the clip is the full window minus the owner's area inset by d, rounded with
    // radius 10 for framed owners, so nothing is painted where the owner sits.
    if (sides == static_cast<int>(ShadowSides::All)) {
        Gdiplus::Region clip(Gdiplus::Rect(0, 0, W, H));
        if (square) {
            clip.Xor(Gdiplus::Rect(d, d, W - 2 * d, H - 2 * d));
        } else {
            Gdiplus::GraphicsPath owner;
            AddRoundRect(owner, float(d), float(d), float(W - 2 * d), float(H - 2 * d), 10);
            clip.Xor(&owner);
        }
        g.SetClip(&clip);
        g.DrawImage(&blurred, 0, 0, W, H);
        g.ResetClip();
        return;
    }
    // Each strip copies one rectangle of the blurred image to the same place, and it skips sizes
    // that are zero or negative.
    auto strip = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0) g.DrawImage(&blurred, Gdiplus::Rect(x, y, w, h), x, y, w, h, Gdiplus::UnitPixel);
    };
    // Any other value is read as bits: 1 top, 2 bottom, 4 left, 8 right.
    const bool top = sides & 1, bottom = sides & 2, left = sides & 4, right = sides & 8;
    if (top) strip(d, 0, right ? W - d : W - 2 * d, d);
    if (bottom) strip(d, H - d, right ? W - d : W - 2 * d, d);
    // With W=120, H=80, d=10 and sides=5 (top and left), the top strip is (10,0,100,10) and the
    // left strip runs from y0=0 to y1=65 (80-10-5), so it stops 5 pixels short of the bottom
    // corner.
    const int y0 = top ? 0 : d + 5, y1 = bottom ? H : H - d - 5;
    if (left) strip(0, y0, d, y1 - y0);
    if (right) strip(W - d, y0, d, y1 - y0);
}

} // namespace

// Registering twice is harmless: when the class already exists for this module, the call returns
// true and leaves it untouched.
bool RegisterShadowClass() {
    WNDCLASSEXW wc = {sizeof wc};
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (GetClassInfoExW(instance, kShadowClass, &wc)) return true;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ShadowProc;
    wc.hInstance = instance;
    wc.hIcon = Engine().appIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kShadowClass;
    return RegisterClassExW(&wc) != 0;
}

// Returns false, drawing nothing, when the window has no area or the buffer cannot be made. The
// buffer is cleared to full transparency, so with pictureOnly the window shows nothing. A missing
// owner record draws the shadow as for a square owner.
bool RenderShadowPicture(HWND shadow, BackBuffer& dib) {
    RECT wr;
    GetWindowRect(shadow, &wr);
    const int W = wr.right - wr.left, H = wr.bottom - wr.top;
    if (W <= 0 || H <= 0 || !dib.EnsureDib(W, H)) return false;
    auto owner = GetPropValue<HWND>(shadow, kPropShadowOwner);
    SkinWindow* w = RecordOf(owner);
    const int d = GetPropValue<int>(shadow, kPropShadowDepth);
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(dib);
    Gdiplus::Graphics g(surface.get());
    g.Clear(Gdiplus::Color(0, 0, 0, 0));
    if (!w || !w->shadowParams.pictureOnly)
        DrawSoftShadow(g, W, H, d, GetPropValue<COLORREF>(shadow, kPropShadowColor),
                       GetPropValue<int>(shadow, kPropShadowOpacity), GetPropValue<int>(shadow, kPropShadowSides),
                       !w || !w->framed);
    return true;
}

// Each call renders a fresh BackBuffer and composites it with per-pixel alpha at the window's
// current screen position.
void PaintShadow(HWND shadow) {
    BackBuffer dib;
    if (!RenderShadowPicture(shadow, dib)) return;
    RECT wr;
    GetWindowRect(shadow, &wr);
    POINT position = {wr.left, wr.top}, source = {0, 0};
    SIZE size = {dib.Width(), dib.Height()};
    // Constant alpha 255 leaves the picture's own alpha as the only transparency.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(shadow, nullptr, &position, &size, dib.Dc(), &source, 0, &blend, ULW_ALPHA);
}

// Builds the owner's coming rectangle from WINDOWPOS, whose flags say whether position and size
// are valid: a pure move offsets the current rectangle, and a pure resize keeps its top-left
// corner.
void MoveShadowWith(SkinWindow& w, HWND window, const WINDOWPOS& pos) {
    const bool moves = !(pos.flags & SWP_NOMOVE), sizes = !(pos.flags & SWP_NOSIZE);
    if (!moves && !sizes) return;
    RECT to;
    if (moves && sizes) {
        to = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    } else {
        GetWindowRect(window, &to);
        if (moves) OffsetRect(&to, pos.x - to.left, pos.y - to.top);
        if (sizes) {
            to.right = to.left + pos.cx;
            to.bottom = to.top + pos.cy;
        }
    }
    // Empty rectangles are ignored, and no repaint is asked for here.
    if (to.right - to.left >= 1 && to.bottom - to.top >= 1) MoveShadow(w, false, &to);
}

void MoveShadow(SkinWindow& w, bool repaint, const RECT* rect) {
    // Nothing happens when the shadow is missing or hidden.
    if (!w.shadow || !IsWindowVisible(w.shadow)) return;
    RECT r;
    if (rect) r = *rect;
    else GetWindowRect(w.window, &r);
    const int d = w.shadowParams.depth;
    RECT now;
    GetWindowRect(w.shadow, &now);
    // The shadow is the owner's rectangle grown by d on each side: an owner at (100,100)-(500,400)
    // with depth 10 gives x=90, y=90 and a size of 420 by 320.
    const int x = r.left - d, y = r.top - d, width = r.right - r.left + 2 * d, height = r.bottom - r.top + 2 * d;
    const bool resized = now.right - now.left != width || now.bottom - now.top != height;
    if (now.left != x || now.top != y || resized)
        SetWindowPos(w.shadow, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // A layered window's picture follows it when it moves; it is drawn again only for a new size.
    if (repaint && !resized) PaintShadow(w.shadow);
}

void ShowShadow(SkinWindow& w, bool show) {
    if (!w.shadow) return;
    // SW_SHOWNA shows the popup without activating it.
    ShowWindow(w.shadow, show ? SW_SHOWNA : SW_HIDE);
}

void DestroyShadow(SkinWindow& w) {
    if (w.shadow && IsWindow(w.shadow)) DestroyWindow(w.shadow);
    // The handle is cleared even when the window is already gone, so a later AttachShadow creates
    // a new one.
    w.shadow = nullptr;
}

} // namespace moban::skin

namespace moban {

using namespace skin;

// Returns 0 when the owner has no record or the popup cannot be made, and 1 otherwise. Unset
// options fall back to depth 10, all four sides (15), colour 0, opacity 80, and neither dragging
// nor pictureOnly. An existing shadow is only updated and repainted.
int AttachShadow(HWND owner, const ShadowOptions& options) {
    SkinWindow* w = RecordOf(owner);
    if (!w) return 0;
    ShadowParams& p = w->shadowParams;
    p.depth = options.depth.value_or(10);
    p.sides = options.sides.value_or(15);
    p.color = options.color.value_or(0);
    p.opacity = options.opacity.value_or(80);
    p.draggable = options.draggable.value_or(0);
    p.pictureOnly = options.pictureOnly.value_or(0);
    if (w->shadow) {
        SetShadowProps(w->shadow, owner, p);
        MoveShadow(*w, true);
    } else {
        RECT r;
        GetWindowRect(owner, &r);
        // Made hidden and shown without activation: a top-level window made visible takes the
        // activation and the keyboard, and a box whose shadow has them answers no key.
        const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        // WS_EX_TRANSPARENT lets mouse input fall through to the windows beneath, and
        // WS_EX_TOOLWINDOW keeps the popup off the taskbar.
        const DWORD exStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
        const int d = p.depth;
        HWND shadow =
            CreateWindowExW(exStyle, kShadowClass, L"", style, r.left - d, r.top - d, r.right - r.left + 2 * d,
                            r.bottom - r.top + 2 * d, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!shadow) return 0;
        SetShadowProps(shadow, owner, p);
        PaintShadow(shadow);
        // The owner may have gone while the shadow was made (its creation sends messages).
        w = RecordOf(owner);
        if (!w) {
            DestroyWindow(shadow);
            return 0;
        }
        w->shadow = shadow;
        // The shadow stays hidden while the owner is hidden, maximized or minimized.
        if (IsWindowVisible(owner) && !w->maximized && !IsIconic(owner)) ShowShadow(*w, true);
        // The window's inner light line gives way to the shadow.
        w->dirty = 1;
        InvalidateRect(owner, nullptr, FALSE);
    }
    if (w->shadowParams.draggable)
        SetWindowLongW(w->shadow, GWL_EXSTYLE, GetWindowLongW(w->shadow, GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
    return 1;
}

HWND ShadowOf(HWND owner) {
    SkinWindow* w = RecordOf(owner);
    return w ? w->shadow : nullptr;
}

} // namespace moban
