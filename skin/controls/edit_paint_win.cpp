// The edit box's frame, its veiled background and the brush of its colour reply.
#include <vector>

#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"

namespace moban::skin {

namespace {

// Line wins over Edge: BorderOf checks WS_BORDER first, so an edit with both WS_BORDER and an edge
// extended style counts as Line and never gets the hot two-ring look, which only Edge borders
// have.
enum class Border { None, Line, Edge };

Border BorderOf(HWND edit) {
    if (GetWindowLongW(edit, GWL_STYLE) & WS_BORDER) return Border::Line;
    if (GetWindowLongW(edit, GWL_EXSTYLE) & (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME))
        return Border::Edge;
    return Border::None;
}

// Every veil fill and theme pen in this file turns a COLORREF and an opacity into a GDI+ colour
// through ArgbFromColorref here.
Gdiplus::Color Argb(COLORREF c, int opacity) { return Gdiplus::Color(ArgbFromColorref(c, opacity)); }

// The edit's window rectangle in its skinned window's client coordinates.
RECT PlaceIn(const SkinWindow& w, HWND edit) {
    // The count of 2 makes MapWindowPoints treat the RECT as its two corner points; a null source
    // means they start in screen coordinates.
    RECT rc;
    GetWindowRect(edit, &rc);
    MapWindowPoints(nullptr, w.window, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// The client area inside the window rectangle: where the system put it, scroll bars and
// borders of whatever width this system draws included.
RECT ClientInWindow(HWND edit) {
    // The client rectangle goes to screen coordinates and is then shifted by the window's corner.
    // For example, a window at (100, 200) whose client area sits at screen (102, 202)-(198, 222)
    // gives (2, 2)-(98, 22).
    RECT window, client;
    GetWindowRect(edit, &window);
    GetClientRect(edit, &client);
    MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -window.left, -window.top);
    return client;
}

// A changed window background reaches the edit through its list entry.
void DropStaleImages(EditRecord& e) {
    // listIndex is 1-based into the window's edit list; 0 or an index past the end leaves the kept
    // images alone.
    SkinWindow* w = WindowOf(e);
    const int index = e.listIndex;
    if (!w || index < 1 || index > static_cast<int>(w->edits.size())) return;
    ControlEntry& entry = w->edits[static_cast<size_t>(index - 1)];
    if (!entry.backgroundStale) return;
    // The flag is cleared here so one background change costs one rebuild. -1 is the unset look a
    // record starts with, which sends both the veil and the frame back to be redrawn.
    entry.backgroundStale = false;
    e.veilOpacity = -1;
    e.frameLook = -1;
}

// EqualRect returns a BOOL, and this turns it into a bool for the cache comparisons.
bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// The client background with the veil, for this edit's client size and place.
BackBuffer* VeiledBackground(HWND control, EditRecord* e, std::optional<int> opacity, BackBuffer& scratch) {
    // The place is the client rectangle in screen coordinates, so moving the whole window also
    // counts as a new place. Without a record, the image is composed into the caller's scratch on
    // every call, and the pointer returned is only good while that scratch lives.
    const VeilColor veil = ControlVeil(control, true, opacity);
    RECT place{};
    GetClientRect(control, &place);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&place), 2);
    BackBuffer* target = &scratch;
    if (e) {
        DropStaleImages(*e);
        // The opacity and colour together name the look; a place change means other pixels behind.
        const int look = (veil.opacity & 0xFF) | static_cast<int>(veil.color << 8);
        // This returns the kept veil without composing again when the buffer exists and both the
        // look and the place are unchanged. For example, colour 0x0000FF with opacity 128 gives
        // the look 0xFF00 | 0x80 = 0xFF80.
        if (e->veil && e->veilOpacity == look && SameRect(e->veilPlace, place)) return &e->veil;
        e->veilOpacity = look;
        e->veilPlace = place;
        // The version tells EditColorBrush that a new veil was composed, so its pattern brush must
        // be made again.
        ++e->veilVersion;
        target = &e->veil;
    }
    ComposeControlBackground(control, *target);
    // A composition that left the buffer empty returns null, and callers then draw nothing.
    if (!*target) return nullptr;
    // An opacity of zero or less leaves the plain skin background with no veil laid over it.
    if (veil.opacity > 0) {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(*target);
        Gdiplus::Graphics g(surface.get());
        Gdiplus::SolidBrush fill(Argb(veil.color, veil.opacity));
        g.FillRectangle(&fill, 0, 0, target->Width(), target->Height());
    }
    return target;
}

// Hot counts only for Edge borders, so the order is hot edge, then focused, then plain. Rectangles
// use W - 1 and H - 1 because a GDI+ pen rectangle covers one pixel more than its size.
void DrawFrameLine(Gdiplus::Graphics& g, Border border, bool focused, bool hot, int W, int H) {
    if (border == Border::None) return;
    const COLORREF theme = Engine().globals.themeColor;
    if (hot && border == Border::Edge) {
        // The faint white and the light theme pen share the outer pixel line; the stronger theme
        // pen sits one pixel inside it.
        Gdiplus::Pen white(Gdiplus::Color(60, 255, 255, 255), 1);
        g.DrawRectangle(&white, 0, 0, W - 1, H - 1);
        Gdiplus::Pen outer(Argb(theme, 90), 1);
        g.DrawRectangle(&outer, 0, 0, W - 1, H - 1);
        Gdiplus::Pen inner(Argb(theme, 180), 1);
        g.DrawRectangle(&inner, 1, 1, W - 3, H - 3);
    } else if (focused) {
        Gdiplus::Pen pen(Argb(theme, 180), 1);
        g.DrawRectangle(&pen, 0, 0, W - 1, H - 1);
    } else {
        Gdiplus::Pen pen(Gdiplus::Color(80, 0, 0, 0), 1);
        g.DrawRectangle(&pen, 0, 0, W - 1, H - 1);
    }
}

// Leaves the client area and each shown scroll bar (window coordinates, offset by `at`) out.
void ExcludeInside(HDC dc, HWND edit, const RECT& client, POINT at) {
    // The clip regions added here stay on the DC, so the caller must reset them. Scroll bars are
    // reported in screen coordinates and are moved by the window corner and then by `at`.
    ExcludeClipRect(dc, at.x + client.left, at.y + client.top, at.x + client.right, at.y + client.bottom);
    RECT window;
    GetWindowRect(edit, &window);
    for (LONG object : {OBJID_VSCROLL, OBJID_HSCROLL}) {
        SCROLLBARINFO info{sizeof info};
        if (!GetScrollBarInfo(edit, object, &info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) ||
            IsRectEmpty(&info.rcScrollBar))
            continue;
        RECT bar = info.rcScrollBar;
        OffsetRect(&bar, at.x - window.left, at.y - window.top);
        ExcludeClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
    }
}

} // namespace

// A record's colour pair comes before the window properties. The override pair is read only for
// controls with no record. A zero override pair stays zero, because the white default applies only
// on the else branch. Any given opacity replaces the one found.
VeilColor ControlVeil(HWND control, bool useOverride, std::optional<int> opacity) {
    const SkinnedControl* r = ControlRecordOf(control);
    VeilColor v =
        r ? VeilColor{r->backColor, r->backOpacity}
          : VeilColor{GetPropValue<COLORREF>(control, kPropBackColor), GetPropValue<int>(control, kPropBackOpacity)};
    if (!r && useOverride && GetPropValue<int>(control, kPropOverrideOn) == 1)
        v = {GetPropValue<COLORREF>(control, kPropOverrideColor), GetPropValue<int>(control, kPropOverrideOpacity)};
    else if (v.color == 0 && v.opacity == 0) v = {RGB(255, 255, 255), Engine().globals.controlAlpha};
    if (opacity) v.opacity = *opacity;
    return v;
}

void PaintEditFrame(HWND edit, std::optional<bool> focused, std::optional<bool> hot, bool onlyWhenStale) {
    if (EditRecord* e = EditRecordOf(edit)) PaintEditFrame(*e, focused, hot, onlyWhenStale);
}

// Nothing is drawn for an edit whose skinned window is gone, or whose window rectangle is empty.
void PaintEditFrame(EditRecord& record, std::optional<bool> focused, std::optional<bool> hot, bool onlyWhenStale) {
    EditRecord* e = &record;
    HWND edit = record.handle;
    SkinWindow* w = WindowOf(record);
    if (!w) return;
    const bool f = focused.value_or(e->focused), h = hot.value_or(e->hot);
    const Border border = BorderOf(edit);
    const bool switchOn = Engine().globals.controlTransparency != 0;
    const RECT place = PlaceIn(*w, edit);
    const int W = place.right - place.left, H = place.bottom - place.top;
    const RECT client = ClientInWindow(edit);
    if (W < 1 || H < 1) return;
    DropStaleImages(*e);
    // The bits are: 1 for focus, 2 for hot, the border value shifted left by 2, and 16 for
    // transparency. For example, a focused Edge border with transparency on gives 1 | 8 | 16 = 25.
    const int look = (f ? 1 : 0) | (h ? 2 : 0) | (static_cast<int>(border) << 2) | (switchOn ? 16 : 0);
    // With onlyWhenStale set, the frame is drawn only when the one on screen is not the kept one
    // or the kept one no longer matches.
    if (onlyWhenStale && e->frameShown && e->frame && e->frameLook == look && SameRect(e->framePlace, place)) return;
    if (!e->frame || e->frameLook != look || !SameRect(e->framePlace, place)) {
        if (!e->frame.EnsureDib(W, H)) return;
        // The size is 4 bytes per pixel of the 32-bit DIB. The snapshot copied next shows the skin
        // through the translucent veil fill; without a snapshot, the fill lies over zeroed pixels.
        memset(e->frame.Bits(), 0, static_cast<size_t>(W) * H * 4);
        if (w->backgroundSnapshot)
            BitBlt(e->frame.Dc(), 0, 0, W, H, w->backgroundSnapshot.Dc(), place.left, place.top, SRCCOPY);
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(e->frame);
        Gdiplus::Graphics g(surface.get());
        g.SetClip(Gdiplus::Rect(0, 0, W, H));
        // The client area is clipped out, so the fill and the lines land only on the ring and the
        // scroll-bar area.
        g.ExcludeClip(Gdiplus::Rect(client.left, client.top, client.right - client.left, client.bottom - client.top));
        if (switchOn) {
            const VeilColor veil = ControlVeil(edit, true);
            Gdiplus::SolidBrush fill(Argb(veil.color, veil.opacity));
            g.FillRectangle(&fill, 0, 0, W, H);
        } else {
            // With transparency off, the ring is opaque white under the frame line.
            g.Clear(Gdiplus::Color(255, 255, 255, 255));
        }
        DrawFrameLine(g, border, f, h, W, H);
        e->frameLook = look;
        e->framePlace = place;
    }
    {
        WindowDc dc(edit, true);
        ExcludeInside(dc.Get(), edit, client, {0, 0});
        // The blit starts at the edit's window corner; the client area and any shown scroll bar
        // are clipped out so the text and the bars stay as the box drew them.
        BitBlt(dc.Get(), 0, 0, W, H, e->frame.Dc(), 0, 0, SRCCOPY);
    }
    // Only the ring enters the window's image: the client area is the text's own.
    if (w->composite) {
        HDC composite = w->composite.Dc();
        ExcludeInside(composite, edit, client, {place.left, place.top});
        BitBlt(composite, place.left, place.top, W, H, e->frame.Dc(), 0, 0, SRCCOPY);
        // The clip is cleared so later copies into the window's composite image are not cut by
        // this edit's holes.
        SelectClipRgn(composite, nullptr);
    }
    // Setting this lets the next stale-only paint with the same look return at once, until a
    // message in EditProc clears it.
    e->frameShown = true;
}

namespace {

void EraseWith(HWND control, EditRecord* e, HDC dc, std::optional<int> opacity) {
    // The scratch buffer is declared here so it outlives the copy whenever the edit has no record.
    BackBuffer scratch;
    BackBuffer* image = VeiledBackground(control, e, opacity, scratch);
    if (!image) return;
    if (dc) {
        // The copy always goes to (0, 0) and spans the image's full size, whichever DC receives
        // it.
        BitBlt(dc, 0, 0, image->Width(), image->Height(), image->Dc(), 0, 0, SRCCOPY);
    } else {
        WindowDc own(control);
        BitBlt(own.Get(), 0, 0, image->Width(), image->Height(), image->Dc(), 0, 0, SRCCOPY);
    }
}

} // namespace

void EraseEditBackground(HWND control, HDC dc, std::optional<int> opacity) {
    EraseWith(control, EditRecordOf(control), dc, opacity);
}

void EraseEditBackground(EditRecord& edit, HDC dc, std::optional<int> opacity) {
    EraseWith(edit.handle, &edit, dc, opacity);
}

HBRUSH EditColorBrush(HWND edit, HDC dc) {
    EditRecord* e = EditRecordOf(edit);
    // A control with no edit record gets the stock null brush, and its DC is left untouched.
    if (!e) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    const COLORREF text = IsWindowEnabled(edit) ? e->textColor : e->disabledTextColor;
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    // The box asks at every paint; its brush holds a copy of the whole veil, so it is kept
    // while the veil is the same one.
    BackBuffer scratch;
    // The veil uses the global controlAlpha, the same opacity the skinned edit's erase handler
    // passes, so the brush and the erased background match.
    BackBuffer* image = VeiledBackground(edit, e, Engine().globals.controlAlpha, scratch);
    // A brush is reused only when it was made from this same kept veil composition.
    if (image == &e->veil && e->brushVersion == e->veilVersion && e->Brush()) return e->Brush();
    // What the eraser lays down, so text drawn with the brush sits on the same veil.
    HBRUSH brush = image && image->Bits() ? PatternBrushOf(*image) : nullptr;
    // KeepBrush replaces the brush the record held before; a failed brush is stored too, so it
    // leaves the record holding none.
    e->KeepBrush(brush);
    if (!brush) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    // A brush made from scratch leaves the version unmatched, so the next call builds the brush
    // again.
    if (image == &e->veil) e->brushVersion = e->veilVersion;
    return brush;
}

} // namespace moban::skin
