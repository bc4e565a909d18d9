/*
 * Draws skinned scroll bars by laying a disabled Static window, the cover, over each system scroll
 * bar of a control. Covers hang off the control's record in a ScrollCovers, are made on demand by
 * CreateScrollCover and follow the bar through PlaceCovers. PaintCover reads the bar's state from
 * GetScrollBarInfo, draws it into a back buffer and re-blits that buffer when nothing changed. It
 * also stores the arrow and thumb boxes, so HitCoverPart only finds parts after a cover has been
 * painted. PaintSystemScrollBarsOnly lets default frame painting reach the bar rectangles alone.
 */
#include "skin/controls/scroll_cover_win.h"

#include <memory>

#include "services/subclass_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

namespace {

// Identifies this subclass, so the RemoveSubclass in WM_NCDESTROY takes off only CoverProc.
constexpr UINT_PTR kCoverSubclassId = 0x534B4356;
// Length along the bar of each arrow button's hit box; the second button's box and drawing start
// this far before the bar's end.
constexpr int kArrowLength = 17;
constexpr int kGlyphSize = kChevronSize;
constexpr COLORREF kGlyphColor = RGB(152, 193, 214);

// Opacity runs 0..255 and is cast to BYTE. Theme reads the engine's theme colour on every call.
Gdiplus::Color White(int opacity) { return Gdiplus::Color(static_cast<BYTE>(opacity), 255, 255, 255); }
Gdiplus::Color Black(int opacity) { return Gdiplus::Color(static_cast<BYTE>(opacity), 0, 0, 0); }
Gdiplus::Color Theme(int opacity) { return Gdiplus::Color(ArgbFromColorref(Engine().globals.themeColor, opacity)); }

// Cover coordinates along and across the bar: a vertical bar runs along y.
struct Axes {
    bool vertical;
    Gdiplus::RectF Rect(float across, float along, float acrossLength, float alongLength) const {
        return vertical ? Gdiplus::RectF(across, along, acrossLength, alongLength)
                        : Gdiplus::RectF(along, across, alongLength, acrossLength);
    }
    Gdiplus::PointF Point(float across, float along) const {
        return vertical ? Gdiplus::PointF(across, along) : Gdiplus::PointF(along, across);
    }
    RECT Box(int across0, int along0, int across1, int along1) const {
        return vertical ? RECT{across0, along0, across1, along1} : RECT{along0, across0, along1, across1};
    }
};

// Returns the path so the call can be used inline.
Gdiplus::GraphicsPath* Rounded(Gdiplus::GraphicsPath& path, const Gdiplus::RectF& r, float d) {
    AddRoundRect(path, r.X, r.Y, r.Width, r.Height, d);
    return &path;
}

// A 14 x 14 chevron pointing up/left (`first`) or down/right, its box's corner at (x, y).
void DrawChevron(Gdiplus::Graphics& g, const Axes& a, bool first, float across, float along) {
    Gdiplus::Pen pen(Gdiplus::Color(ArgbFromColorref(kGlyphColor)), 2);
    // Tip and base swap with the direction: the first chevron has its tip at 5 and its base at 9,
    // so it points up or left; the second is mirrored.
    const float tip = first ? 5 : 9, base = first ? 9 : 5;
    Gdiplus::PointF points[3] = {a.Point(across + 3, along + base), a.Point(across + 7, along + tip),
                                 a.Point(across + 11, along + base)};
    g.DrawLines(&pen, points, 3);
}

// A hot button gets a white fill, a theme gradient across the bar and a darker outline. Every
// button gets the faint outline. The glyph is centred across the bar with integer division.
void DrawArrowButton(Gdiplus::Graphics& g, const Axes& a, bool first, float along, int L, bool hot) {
    Gdiplus::GraphicsPath path;
    Rounded(path, a.Rect(1, along, float(L - 3), 15), 1);
    if (hot) {
        Gdiplus::SolidBrush fill(White(180));
        g.FillPath(&fill, &path);
        Gdiplus::LinearGradientBrush tint(a.Point(1, along), a.Point(float(L - 2), along), Theme(20), Theme(80));
        g.FillPath(&tint, &path);
        Gdiplus::Pen outline(Black(80), 1);
        g.DrawPath(&outline, &path);
    }
    Gdiplus::Pen outline(Black(30), 1);
    g.DrawPath(&outline, &path);
    const float glyphAcross = float((L - kGlyphSize) / 2);
    DrawChevron(g, a, first, glyphAcross, first ? float(2 + (15 - kGlyphSize) / 2) : along + 2 + (15 - kGlyphSize) / 2);
}

// ref carries the orientation given at AddSubclass (1 for vertical). A system paint passes hot
// part 0 and the paint DC, so PaintCover always copies its image into it.
LRESULT CALLBACK CoverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    switch (msg) {
    case WM_PAINT: {
        PaintDc paint(hwnd);
        if (auto control = static_cast<HWND>(GetPropW(hwnd, kPropCoveredControl)))
            PaintCover(control, ref != 0, 0, paint.Get());
        return 0;
    }
    // The buffer copied in WM_PAINT covers the whole client area, so there is nothing to erase.
    case WM_ERASEBKGND: return 1;
    case WM_NCDESTROY:
        // Clears the properties CreateScrollCover set, and the subclass, while the window still
        // exists.
        for (const wchar_t* name : {kPropCoveredControl, kPropFuId, kPropProc})
            RemovePropW(hwnd, name);
        RemoveSubclass(hwnd, CoverProc, kCoverSubclassId);
        break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

} // namespace

// The second chevron on vertical axes, which points down.
void DrawDownChevron(Gdiplus::Graphics& g, float x, float y) { DrawChevron(g, Axes{true}, false, x, y); }

ScrollCovers* CoversOf(HWND control) {
    SkinnedControl* record = ControlRecordOf(control);
    return record ? record->covers.get() : nullptr;
}

// Gives the bar's rectangle in the parent's client coordinates. Returns false when the bar reports
// no rectangle or an empty one.
bool ScrollBarPlace(HWND control, bool vertical, RECT& place) {
    SCROLLBARINFO info{sizeof info};
    if (!GetScrollBarInfo(control, vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info)) return false;
    place = info.rcScrollBar;
    if (IsRectEmpty(&place)) return false;
    // Children are placed in their parent's client coordinates; for the frameless skinned
    // windows these are the window rectangle's too.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return true;
}

// Returns the live cover if there is one. Otherwise it makes one, hidden at a 10 x 10 placeholder
// when the control or its bar isn't showing, for PlaceCovers to move later. Returns null when the
// control has no record or creation fails.
HWND CreateScrollCover(HWND control, bool vertical) {
    SkinnedControl* record = ControlRecordOf(control);
    if (!record) return nullptr;
    std::unique_ptr<ScrollCovers>& slot = record->covers;
    if (!slot) slot = std::make_unique<ScrollCovers>();
    HWND& cover = vertical ? slot->vertical : slot->horizontal;
    if (cover && IsWindow(cover)) return cover;
    RECT place{0, 0, 10, 10};
    const bool visible = IsVisibleStyle(control) && ScrollBarPlace(control, vertical, place);
    if (!visible) place = {0, 0, 10, 10};
    HWND parent = GetParent(control);
    cover = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_CLIPCHILDREN | WS_DISABLED | (visible ? WS_VISIBLE : 0),
                            place.left, place.top, place.right - place.left, place.bottom - place.top, parent, nullptr,
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(control, GWLP_HINSTANCE)), nullptr);
    if (!cover) return nullptr;
    // Above the control it covers, which leaves the cover's rectangle out of its drawing.
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowLongW(control, GWL_STYLE, GetWindowLongW(control, GWL_STYLE) | WS_CLIPSIBLINGS);
    // The covered control lets CoverProc and PaintCover find the bar. The id and the cover's own
    // window procedure are stored under the same names the control uses.
    SetPropW(cover, kPropCoveredControl, control);
    SetPropValue(cover, kPropFuId, GetPropValue<int>(control, kPropFuId));
    SetPropW(cover, kPropProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(cover, GWLP_WNDPROC)));
    AddSubclass(cover, CoverProc, kCoverSubclassId, vertical ? 1 : 0);
    return cover;
}

// Clears both handles, so a later CreateScrollCover builds new windows instead of returning dead
// ones.
void DestroyCoverWindows(ScrollCovers& covers) {
    for (HWND cover : {covers.vertical, covers.horizontal})
        if (cover && IsWindow(cover)) DestroyWindow(cover);
    covers.vertical = covers.horizontal = nullptr;
}

void DestroyScrollCovers(HWND control) {
    SkinnedControl* record = ControlRecordOf(control);
    if (!record || !record->covers) return;
    // Out of the record first: destroying a cover sends messages that may ask for it.
    std::unique_ptr<ScrollCovers> covers = std::move(record->covers);
    DestroyCoverWindows(*covers);
}

// Moves each cover onto its bar and shows it only when the control is visible and has that scroll
// style. When the bar reports no rectangle, the cover keeps its old place.
void PlaceCovers(HWND control, std::optional<bool> show) {
    ScrollCovers* covers = CoversOf(control);
    if (!covers) return;
    // A caller inside WM_SHOWWINDOW passes the coming state: the style still has the old one.
    const bool visible = show.value_or(IsVisibleStyle(control));
    for (bool vertical : {true, false}) {
        HWND cover = vertical ? covers->vertical : covers->horizontal;
        if (!cover) continue;
        const bool styled = vertical ? HasVScroll(control) : HasHScroll(control);
        RECT place;
        if (visible && ScrollBarPlace(control, vertical, place))
            SetWindowPos(cover, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(cover, styled && visible ? SW_SHOWNA : SW_HIDE);
    }
}

// With a target the image is always redrawn and copied there. Without one it is drawn straight
// into the cover's window DC, and only while the cover is visible.
void PaintCover(HWND control, bool vertical, int hotPart, HDC target) {
    ScrollCovers* covers = CoversOf(control);
    if (!covers) return;
    HWND cover = vertical ? covers->vertical : covers->horizontal;
    if (!cover || !IsWindow(cover)) return;
    BackBuffer& image = vertical ? covers->verticalImage : covers->horizontalImage;
    auto show = [&] {
        if (!image) return;
        if (target) {
            BitBlt(target, 0, 0, image.Width(), image.Height(), image.Dc(), 0, 0, SRCCOPY);
        } else if (IsWindowVisible(cover)) {
            WindowDc dc(cover);
            BitBlt(dc.Get(), 0, 0, image.Width(), image.Height(), image.Dc(), 0, 0, SRCCOPY);
        }
    };
    SCROLLBARINFO info{sizeof info};
    // Without scroll-bar info the last image is shown unchanged.
    if (!GetScrollBarInfo(control, vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info)) return show();
    RECT client;
    GetClientRect(cover, &client);
    const int along = vertical ? client.bottom : client.right;
    const int across = vertical ? client.right : client.bottom;
    // The arrow buttons are square with the bar's thickness. Wine reports the thumb's
    // length as dxyLineButton (0 for a bar with nothing to scroll), so the thickness is
    // read from the bar itself.
    const RECT& bar = info.rcScrollBar;
    const int L = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    if (L < 1 || along < 1 || across < 1) return show();
    // A bar with nothing to scroll reports no thumb: it gets its track and arrows alone.
    const bool unavailable = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0;
    const int thumbStart = info.xyThumbTop, thumbEnd = info.xyThumbBottom;
    const bool thumb = !unavailable && thumbEnd - thumbStart >= 1;
    // Signature of what the image shows. If a thumb moves from 40..80 to 45..85 the signature
    // differs and the image is redrawn. A repeat call with the same values and no target returns
    // at once, drawing nothing.
    const std::array<int, 7> drawn = {L, along, across, thumbStart, thumbEnd, unavailable ? 1 : 0, hotPart};
    std::array<int, 7>& last = vertical ? covers->verticalDrawn : covers->horizontalDrawn;
    if (!target && image && last == drawn) return;
    last = drawn;
    const Axes a{vertical};
    CoverGeometry& parts = vertical ? covers->verticalParts : covers->horizontalParts;
    // Boxes in cover coordinates, kept for HitCoverPart. A bar without a thumb stores an empty
    // thumb box, which never hits.
    parts.firstArrow = a.Box(0, 0, across - 2, kArrowLength);
    parts.secondArrow = a.Box(0, along - kArrowLength, across - 2, along - 1);
    parts.thumb = thumb ? a.Box(0, thumbStart, L + 1, thumbEnd) : RECT{};
    (vertical ? covers->verticalHot : covers->horizontalHot) = hotPart;

    // The image is composed for the cover before drawing. If that leaves no image, nothing is
    // drawn or shown.
    ComposeControlBackground(cover, image);
    if (!image) return;
    {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(image);
        Gdiplus::Graphics g(surface.get());
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
        g.SetCompositingQuality(Gdiplus::CompositingQualityGammaCorrected);
        const VeilColor veil = ControlVeil(control, false);
        Gdiplus::SolidBrush background(Gdiplus::Color(ArgbFromColorref(veil.color, veil.opacity)));
        // The control's veil colour first, then a white gradient across the bar from 40 to 80
        // opacity.
        g.FillRectangle(&background, 0, 0, client.right, client.bottom);
        Gdiplus::LinearGradientBrush track(a.Point(0, 0), a.Point(float(across), 0), White(40), White(80));
        g.FillRectangle(&track, 0, 0, client.right, client.bottom);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        if (thumb) {
            Gdiplus::GraphicsPath path;
            const float y = float(thumbStart);
            // The thumb is centred across the bar, three pixels narrower than it, and one pixel
            // shorter than the reported span. With across 17, L 17 and a thumb at 40..80, the path
            // is x 1, width 14, y 40, height 39.
            Rounded(path, a.Rect(float((across - L) / 2 + 1), y, float(L - 3), float(thumbEnd - thumbStart - 1)), 2);
            if (hotPart == kCoverThumb) {
                Gdiplus::SolidBrush fill(White(100));
                g.FillPath(&fill, &path);
                Gdiplus::LinearGradientBrush tint(a.Point(1, y), a.Point(float(L - 2), y), Theme(20), Theme(80));
                g.FillPath(&tint, &path);
            } else {
                Gdiplus::LinearGradientBrush glass(a.Point(1, y), a.Point(float(L - 2), y), White(50), Theme(50));
                g.FillPath(&glass, &path);
                Gdiplus::LinearGradientBrush shine(a.Point(1, y), a.Point(float(L - 2), y), White(0), White(150));
                g.FillPath(&shine, &path);
            }
            Gdiplus::Pen outline(Black(60), 1);
            g.DrawPath(&outline, &path);
        }
        // Arrows of a bar with nothing to scroll are never drawn hot.
        DrawArrowButton(g, a, true, 1, L, hotPart == kCoverFirstArrow && !unavailable);
        DrawArrowButton(g, a, false, float(along - kArrowLength), L, hotPart == kCoverSecondArrow && !unavailable);
    }
    // The finished image goes to the cover's window cache before it is shown.
    CommitToWindowCache(cover, image.Dc());
    show();
}

// Only bars whose scroll style is still set are painted. An unchanged signature still skips the
// drawing.
void RepaintCovers(HWND control, int verticalHot, int horizontalHot) {
    ScrollCovers* covers = CoversOf(control);
    if (!covers) return;
    if (covers->vertical && HasVScroll(control)) PaintCover(control, true, verticalHot);
    if (covers->horizontal && HasHScroll(control)) PaintCover(control, false, horizontalHot);
}

// Converts a screen point to cover coordinates and tests the arrows before the thumb. Edges count
// as inside on all four sides. Returns 0 for no part, no covers or no cover.
int HitCoverPart(HWND control, bool vertical, POINT screen) {
    ScrollCovers* covers = CoversOf(control);
    if (!covers) return 0;
    HWND cover = vertical ? covers->vertical : covers->horizontal;
    if (!cover) return 0;
    RECT origin;
    GetWindowRect(cover, &origin);
    const POINT p{screen.x - origin.left, screen.y - origin.top};
    const CoverGeometry& parts = vertical ? covers->verticalParts : covers->horizontalParts;
    auto inside = [&](const RECT& r) {
        return !IsRectEmpty(&r) && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
    };
    if (inside(parts.firstArrow)) return kCoverFirstArrow;
    if (inside(parts.secondArrow)) return kCoverSecondArrow;
    if (inside(parts.thumb)) return kCoverThumb;
    return 0;
}

// Builds the union of the visible bars' rectangles and hands it to DefWindowProcW as the
// WM_NCPAINT region, so default painting reaches the bars alone. Returns 0 without painting when
// neither bar shows.
LRESULT PaintSystemScrollBarsOnly(HWND hwnd, WPARAM wp) {
    RegionOwner bars(CreateRectRgn(0, 0, 0, 0));
    for (LONG object : {OBJID_VSCROLL, OBJID_HSCROLL}) {
        SCROLLBARINFO info{sizeof info};
        if ((object == OBJID_VSCROLL ? HasVScroll(hwnd) : HasHScroll(hwnd)) && GetScrollBarInfo(hwnd, object, &info) &&
            !IsRectEmpty(&info.rcScrollBar)) {
            RegionOwner bar(CreateRectRgnIndirect(&info.rcScrollBar));
            CombineRgn(bars.Get(), bars.Get(), bar.Get(), RGN_OR);
        }
    }
    RECT box;
    LRESULT result = 0;
    if (GetRgnBox(bars.Get(), &box) != NULLREGION) {
        // A wParam of 1 means the whole frame. Larger values are an update region, which the bars
        // are clipped to.
        if (wp > 1) CombineRgn(bars.Get(), bars.Get(), reinterpret_cast<HRGN>(wp), RGN_AND);
        result = DefWindowProcW(hwnd, WM_NCPAINT, reinterpret_cast<WPARAM>(bars.Get()), 0);
    }
    return result;
}

} // namespace moban::skin
