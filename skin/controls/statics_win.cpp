#include "skin/controls/statics_win.h"

#include <algorithm>
#include <unordered_map>

#include "services/window_text_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/glow_text_win.h"

namespace moban::skin {

namespace {

constexpr UINT_PTR kStaticSubclassId = 0x534B4354; // the id RegisterSkinnedControl subclasses with

// The static list's own fields beside the shared entry: kind, image placement and font.
struct StaticInfo {
    StaticKind kind = StaticKind::Text;
    int placement = 0; // 2 centred, 3 stretched, 1 right-aligned, 0 at the origin
    std::wstring face = L"宋体";
    int size = 12;
    int style = Gdiplus::FontStyleRegular;
};

// Statics live on the UI thread only, as their windows do.
std::unordered_map<HWND, StaticInfo>& Infos() {
    static std::unordered_map<HWND, StaticInfo> infos;
    return infos;
}

StaticKind KindFromStyle(LONG style) {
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

void ReadFont(HWND control, StaticInfo& info) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW lf = {};
    if (!font || !GetObjectW(font, sizeof lf, &lf)) return;
    info.face = lf.lfFaceName;
    if (lf.lfHeight != 0) info.size = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    info.style = (lf.lfWeight >= FW_BOLD ? Gdiplus::FontStyleBold : 0) | (lf.lfItalic ? Gdiplus::FontStyleItalic : 0);
}

bool BlankText(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c == L' '; });
}

bool HasPicture(HWND control, StaticKind kind) {
    if (kind == StaticKind::Icon) return SendMessageW(control, STM_GETICON, 0, 0) != 0;
    return SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0) || SendMessageW(control, STM_GETIMAGE, IMAGE_ICON, 0);
}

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

void OnPaint(HWND control) {
    auto it = Infos().find(control);
    const StaticKind kind = it == Infos().end() ? StaticKind::Text : it->second.kind;
    const bool nothing = kind == StaticKind::Text ? BlankText(WindowText(control)) : !HasPicture(control, kind);
    if (nothing) {
        PaintThroughOldProc(control);
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    PaintStatic(control, dc);
    EndPaint(control, &ps);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    switch (msg) {
    case WM_DESTROY:
        if (auto brush = static_cast<HBRUSH>(RemovePropW(hwnd, kPropBrush))) DeleteObject(brush);
        if (auto bitmap = static_cast<HBITMAP>(RemovePropW(hwnd, kPropBrushBitmap))) DeleteObject(bitmap);
        break;
    case WM_MOVE: InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_SETTEXT: {
        // The old procedure draws the new text at once in its own way: ours goes over it.
        LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        PaintStatic(hwnd, nullptr);
        return result;
    }
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(wp);
        SetBkMode(dc, TRANSPARENT);
        COLORREF color = IsWindowEnabled(hwnd) ? GetPropValue<COLORREF>(hwnd, kPropTextColor)
                                               : GetPropValue<COLORREF>(hwnd, kPropDisabledTextColor);
        return static_cast<LRESULT>(SetTextColor(dc, color));
    }
    case WM_NCDESTROY:
        Infos().erase(hwnd);
        RemoveSubclass(hwnd, StaticProc, kStaticSubclassId);
        for (const wchar_t* name : {kPropFuId, kPropLbId, kPropProc, kPropTextColor, kPropDisabledTextColor})
            RemovePropW(hwnd, name);
        return CallNextSubclass(hwnd, msg, wp, lp);
    }
    return ControlSubclassDefault(hwnd, msg, wp, lp);
}

} // namespace

void InstallStatics(SkinWindow& w, HWND parent, int extraWidth, int extraHeight) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassNameOf(child) != L"Static") continue;
        if (std::any_of(w.statics.begin(), w.statics.end(),
                        [child](const ControlEntry& e) { return e.handle == child; }))
            continue;
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        StaticInfo info;
        info.kind = KindFromStyle(style);
        info.placement = PlacementFromStyle(style);
        ReadFont(child, info);
        if (info.kind == StaticKind::Text) {
            RECT rc;
            GetWindowRect(child, &rc);
            SetWindowPos(child, nullptr, 0, 0, rc.right - rc.left + extraWidth, rc.bottom - rc.top + extraHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (RegisterSkinnedControl(child, ControlFamily::Statics, StaticProc)) Infos()[child] = info;
    }
}

int StaticKindOf(HWND control) {
    auto it = Infos().find(control);
    return it == Infos().end() ? 0 : static_cast<int>(it->second.kind);
}

void PaintStaticPicture(HWND control, BackBuffer& out) {
    auto it = Infos().find(control);
    if (it == Infos().end()) return;
    const StaticInfo& info = it->second;
    ComposeControlBackground(control, out);
    if (!out) return;
    const int W = out.Width(), H = out.Height();
    if (info.kind == StaticKind::Icon) {
        if (auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0))) {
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
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at))
        text.erase(at, 1);
    DrawGlowText(g, text, Gdiplus::Rect(-2, 0, W, H), style);
}

} // namespace moban::skin
