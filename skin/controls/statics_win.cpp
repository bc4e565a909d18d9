/*
 * Subclasses the plain "Static" children of a skinned dialog and draws them over the skin: text
 * with a glow, bitmaps at one of four placements, and icons. InstallStatics reads each static's
 * kind, placement and font into its record once. Each WM_PAINT then calls PaintStaticPicture,
 * which composes the control's background and draws the content over it. PaintStatic copies that
 * picture onto the window. A static with blank text or no picture is painted by its old procedure
 * onto the composed background instead.
 */
#include "skin/controls/statics_win.h"

#include <algorithm>

#include "services/window_text_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/glow_text_win.h"

namespace moban::skin {

namespace {

// A static's record: what it is drawn as, where its picture goes and its font.
struct StaticRecord : SkinnedControl {
    StaticKind kind = StaticKind::Text;
    // The order of the tests in PlacementFromStyle decides ties: a style with both SS_CENTERIMAGE
    // and SS_REALSIZECONTROL counts as centred.
    int placement = 0; // 2 centred, 3 stretched, 1 right-aligned, 0 at the origin
    std::wstring face = L"宋体";
    int size = 12;
    int style = Gdiplus::FontStyleRegular;
};

StaticRecord* StaticRecordOf(HWND control) { return ControlRecordAs<StaticRecord>(control); }

StaticKind KindFromStyle(LONG style) {
    // The icon test comes first. Any style whose bits under 0xE are all set counts as a bitmap,
    // and every other style counts as text.
    if ((style & SS_TYPEMASK) == SS_ICON) return StaticKind::Icon;
    if ((style & 0xE) == 0xE) return StaticKind::Bitmap;
    return StaticKind::Text;
}

int PlacementFromStyle(LONG style) {
    if (style & SS_CENTERIMAGE) return 2;
    if (style & SS_REALSIZECONTROL) return 3;
    if (style & SS_RIGHTJUST) return 1;
    return 0;
}

// Leaves the defaults in place when the control has no font or GetObjectW fails. A zero height
// keeps the previous size, and a negative character height is taken by its magnitude, so -16 gives
// 16. Bold means a weight of FW_BOLD or more.
void ReadFont(HWND control, StaticRecord& info) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW lf = {};
    if (!font || !GetObjectW(font, sizeof lf, &lf)) return;
    info.face = lf.lfFaceName;
    if (lf.lfHeight != 0) info.size = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    info.style = (lf.lfWeight >= FW_BOLD ? Gdiplus::FontStyleBold : 0) | (lf.lfItalic ? Gdiplus::FontStyleItalic : 0);
}

// True for text of spaces only and for empty text, since all_of holds on an empty range.
bool BlankText(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c == L' '; });
}

// An icon static is asked for its icon only. Any other kind counts as having a picture when it
// holds either a bitmap image or an icon image.
bool HasPicture(HWND control, StaticKind kind) {
    if (kind == StaticKind::Icon) return SendMessageW(control, STM_GETICON, 0, 0) != 0;
    return SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0) || SendMessageW(control, STM_GETIMAGE, IMAGE_ICON, 0);
}

// A bitmap image wins over an icon image. With W=100, H=40 and a 20x10 picture, centred draws at
// (40,15), right-aligned draws at (80,0), stretched fills 100x40, and any other placement draws at
// (0,0).
void DrawBitmapStatic(Gdiplus::Graphics& g, HWND control, int placement, int W, int H) {
    std::unique_ptr<Gdiplus::Bitmap> picture;
    if (auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0)))
        picture.reset(Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr));
    else if (auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETIMAGE, IMAGE_ICON, 0)))
        picture.reset(Gdiplus::Bitmap::FromHICON(icon));
    if (!picture || picture->GetLastStatus() != Gdiplus::Ok) return;
    const int w = static_cast<int>(picture->GetWidth()), h = static_cast<int>(picture->GetHeight());
    switch (placement) {
    case 2: g.DrawImage(picture.get(), (W - w) / 2, (H - h) / 2, w, h); break;
    case 3: g.DrawImage(picture.get(), 0, 0, W, H); break;
    case 1: g.DrawImage(picture.get(), W - w, 0, w, h); break;
    default: g.DrawImage(picture.get(), 0, 0, w, h); break;
    }
}

// With no target it draws through the control's own window DC, as used after WM_SETTEXT outside a
// paint. The DC is saved before ExcludeChildren clips out the children and restored afterwards, so
// the clip does not outlive the copy.
void PaintStatic(HWND control, HDC target) {
    BackBuffer picture;
    PaintStaticPicture(control, picture);
    if (!picture) return;
    WindowDc own(target ? nullptr : control);
    HDC dc = target ? target : own.Get();
    if (!dc) return;
    const int saved = SaveDC(dc);
    ExcludeChildren(control, dc);
    BitBlt(dc, 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
    RestoreDC(dc, saved);
}

// A static with nothing of its own to draw lets its old procedure paint over the skin.
void PaintThroughOldProc(HWND control) {
    // The old procedure draws into the composed background through the HDC passed in wParam, and
    // the result is then copied to the screen. BeginPaint and EndPaint run even when no background
    // could be made, so the update region is still validated.
    BackBuffer ground;
    ComposeControlBackground(control, ground);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    if (ground) {
        CallNextSubclass(control, WM_PAINT, reinterpret_cast<WPARAM>(ground.Dc()), 0);
        BitBlt(dc, 0, 0, ground.Width(), ground.Height(), ground.Dc(), 0, 0, SRCCOPY);
    }
    EndPaint(control, &ps);
}

void OnPaint(const StaticRecord& r) {
    HWND control = r.handle;
    const bool nothing = r.kind == StaticKind::Text ? BlankText(WindowText(control)) : !HasPicture(control, r.kind);
    if (nothing) {
        PaintThroughOldProc(control);
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    PaintStatic(control, dc);
    EndPaint(control, &ps);
}

// The old procedure draws the new text at once in its own way: ours goes over it.
LRESULT OnSetText(HWND hwnd, WPARAM wp, LPARAM lp) {
    // The old procedure is called first, so the window's text is already the new one when
    // PaintStatic reads it.
    LRESULT result = CallNextSubclass(hwnd, WM_SETTEXT, wp, lp);
    PaintStatic(hwnd, nullptr);
    return result;
}

LRESULT OnEraseBackground(HWND hwnd, HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    COLORREF color = ControlTextColorNow(hwnd);
    return static_cast<LRESULT>(SetTextColor(dc, color));
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    StaticRecord* r = RecordFromRef<StaticRecord>(ref);
    if (!r) return ControlSubclassDefault(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_DESTROY: r->KeepBrush(nullptr); break;
    // Each move invalidates the whole static with erase, so the next WM_PAINT composes its picture
    // again.
    case WM_MOVE: InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_SETTEXT: return OnSetText(hwnd, wp, lp);
    case WM_PAINT: OnPaint(*r); return 0;
    case WM_ERASEBKGND: return OnEraseBackground(hwnd, reinterpret_cast<HDC>(wp));
    }
    return ControlSubclassDefault(hwnd, msg, wp, lp);
}

} // namespace

void InstallStatics(SkinWindow& w, HWND parent, int extraWidth, int extraHeight) {
    // Only direct children are walked. A static whose handle is already in w.statics is skipped,
    // so calling this again does not grow text statics twice.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassNameOf(child) != L"Static") continue;
        if (std::any_of(w.statics.begin(), w.statics.end(),
                        [child](const ControlEntry& e) { return e.handle == child; }))
            continue;
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        const StaticKind kind = KindFromStyle(style);
        if (kind == StaticKind::Text) {
            RECT rc;
            GetWindowRect(child, &rc);
            // Only the size is taken from the screen rectangle. SWP_NOMOVE keeps the position, so
            // a 100x20 static with extras of 4 and 2 becomes 104x22.
            SetWindowPos(child, nullptr, 0, 0, rc.right - rc.left + extraWidth, rc.bottom - rc.top + extraHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        StaticRecord* r = RegisterControl<StaticRecord>(child, ControlFamily::Statics, StaticProc);
        if (!r) continue;
        r->kind = kind;
        r->placement = PlacementFromStyle(style);
        ReadFont(child, *r);
    }
}

int StaticKindOf(HWND control) {
    const StaticRecord* r = StaticRecordOf(control);
    // Returns the StaticKind value: 1 for text, 2 for bitmap, 3 for icon.
    return r ? static_cast<int>(r->kind) : 0;
}

void PaintStaticPicture(HWND control, BackBuffer& out) {
    const StaticRecord* found = StaticRecordOf(control);
    if (!found) return;
    const StaticRecord& info = *found;
    ComposeControlBackground(control, out);
    if (!out) return;
    const int W = out.Width(), H = out.Height();
    if (info.kind == StaticKind::Icon) {
        if (auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0))) {
            // Icons are drawn with GDI straight onto the buffer: stretched to the whole static
            // when the placement is 3, and at natural size at the origin otherwise.
            if (info.placement == 3) DrawIconEx(out.Dc(), 0, 0, icon, W, H, 0, nullptr, DI_NORMAL);
            else DrawIcon(out.Dc(), 0, 0, icon);
        }
        return;
    }
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(out);
    if (!surface) return;
    Gdiplus::Graphics g(surface.get());
    if (info.kind == StaticKind::Bitmap) {
        DrawBitmapStatic(g, control, info.placement, W, H);
        return;
    }
    GlowTextStyle style;
    style.face = info.face;
    style.size = float(info.size);
    style.fontStyle = info.style;
    // A line break is one character to the text painter, two in the window's text.
    std::wstring text = WindowText(control);
    // Each search resumes at the kept '\n' after the '\r' is erased, so "a\r\nb" becomes "a\nb".
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at))
        text.erase(at, 1);
    DrawGlowText(g, text, Gdiplus::Rect(-2, 0, W, H), style);
}

} // namespace moban::skin
