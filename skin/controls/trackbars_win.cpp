/*
 * Skins trackbar controls through the subclass procedure TrackbarProc, which handles their paint,
 * move and mouse messages. Paint reads the bar's channel, thumb, range, position, style and ticks
 * into the record only when stateKnown is false. Around each message, TrackbarProc hands
 * stateKnown and whether the message only asks or draws to HandleForgetting. That state, the hot
 * part and the theme form the key passed to StartPicture, and a fresh picture layers the channel,
 * its travelled part, the ticks and the thumb before ShowPicture shows it. InstallTrackbars
 * registers each trackbar child and repaints it with its frame.
 */
#include "skin/controls/trackbars_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"

namespace moban::skin {

namespace {

constexpr int kTrackbarHoverFamily = 2;
// Sizes in pixels: the channel corner is 3 and the thumb corner is 5. Ticks are 4 long and 3 wide,
// with corner 1.
constexpr float kChannelCorner = 3;
constexpr float kThumbCorner = 5;
constexpr float kTickLength = 4;
constexpr float kTickWidth = 3;
constexpr float kTickCorner = 1;
constexpr COLORREF kThumbOutline = RGB(128, 128, 128);

// Messages after which the bar reports what it reported before: they only ask or draw. Any
// other message may move the thumb, change the range, the ticks, the style or the size.
bool LeavesStateAlone(UINT msg) {
    // OnlyAsksOrDraws covers the general messages; the list below adds the trackbar's own queries.
    if (OnlyAsksOrDraws(msg)) return true;
    switch (msg) {
    case TBM_GETPOS:
    case TBM_GETRANGEMIN:
    case TBM_GETRANGEMAX:
    case TBM_GETTIC:
    case TBM_GETTICPOS:
    case TBM_GETPTICS:
    case TBM_GETNUMTICS:
    case TBM_GETSELSTART:
    case TBM_GETSELEND:
    case TBM_GETPAGESIZE:
    case TBM_GETLINESIZE:
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
    case TBM_GETTHUMBLENGTH:
    case TBM_GETTOOLTIPS:
    case TBM_GETBUDDY:
    case TBM_GETUNICODEFORMAT: return true;
    }
    return false;
}

TrackbarState ReadState(HWND bar) {
    TrackbarState s;
    SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&s.channel));
    SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&s.thumb));
    s.low = static_cast<long>(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0));
    s.high = static_cast<long>(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0));
    s.position = static_cast<long>(SendMessageW(bar, TBM_GETPOS, 0, 0));
    s.style = GetWindowLongW(bar, GWL_STYLE);
    s.vertical = (s.style & TBS_VERT) != 0;
    s.enabled = IsWindowEnabled(bar) != FALSE;
    // Windows reports a vertical bar's channel as if the bar lay flat.
    if (s.vertical && s.channel.right - s.channel.left > s.channel.bottom - s.channel.top)
        s.channel = {s.channel.top, s.channel.left, s.channel.bottom, s.channel.right};
    if (!(s.style & TBS_NOTICKS)) {
        // One message for all the interior ticks: a message per tick made a repaint of an unchanged
        // bar cost more than twice the copy of its picture.
        const int count = static_cast<int>(SendMessageW(bar, TBM_GETNUMTICS, 0, 0));
        const auto* interior = reinterpret_cast<const DWORD*>(SendMessageW(bar, TBM_GETPTICS, 0, 0));
        // TBM_GETNUMTICS counts the first and last ticks, but the TBM_GETPTICS array holds only
        // the count-2 interior ones. With a count of 5, three interior values are read, then low
        // and high are appended.
        for (int i = 0; interior && i + 2 < count; ++i)
            s.tickValues.push_back(static_cast<long>(interior[i]));
        if (count >= 2) {
            s.tickValues.push_back(s.low);
            s.tickValues.push_back(s.high);
        }
    }
    return s;
}

std::vector<long> StateKey(const TrackbarState& s, int hotPart) {
    // Sixteen fixed values followed by the tick values. StartPicture compares this key with the
    // one the picture was last drawn from.
    std::vector<long> key = {s.channel.left,
                             s.channel.top,
                             s.channel.right,
                             s.channel.bottom,
                             s.thumb.left,
                             s.thumb.top,
                             s.thumb.right,
                             s.thumb.bottom,
                             s.low,
                             s.high,
                             s.position,
                             s.style,
                             s.enabled,
                             hotPart,
                             static_cast<long>(GlassTheme()),
                             Engine().globals.trackbarStyle};
    key.insert(key.end(), s.tickValues.begin(), s.tickValues.end());
    return key;
}

// Rectangles given along and across the bar: a vertical bar runs along y.
Gdiplus::RectF AlongAcross(bool vertical, float along, float across, float alongLength, float acrossLength) {
    // A vertical bar swaps the axes, so along becomes y and across becomes x.
    return vertical ? Gdiplus::RectF(across, along, acrossLength, alongLength)
                    : Gdiplus::RectF(along, across, alongLength, acrossLength);
}

void RoundedRect(Gdiplus::GraphicsPath& path, const Gdiplus::RectF& r, float corner) {
    AddRoundRect(path, r.X, r.Y, r.Width, r.Height, corner);
}

Gdiplus::RectF Inside(const RECT& r) {
    // One pixel less each way keeps a 1-pixel outline inside the rect.
    return Gdiplus::RectF(float(r.left), float(r.top), float(r.right - r.left - 1), float(r.bottom - r.top - 1));
}

void DrawChannel(Gdiplus::Graphics& g, const TrackbarState& s) {
    Gdiplus::GraphicsPath channel;
    RoundedRect(channel, Inside(s.channel), kChannelCorner);
    Gdiplus::SolidBrush track(GlassArgb(kGlassWhite, 160));
    g.FillPath(&track, &channel);
    if (s.enabled) {
        // The channel up to the thumb's middle is the part already travelled.
        const float start = float(s.vertical ? s.channel.top : s.channel.left);
        const float middle = s.vertical ? (s.thumb.top + s.thumb.bottom) / 2.0f : (s.thumb.left + s.thumb.right) / 2.0f;
        const float across = float(s.vertical ? s.channel.left : s.channel.top);
        const float thickness = float(s.vertical ? s.channel.right - s.channel.left : s.channel.bottom - s.channel.top);
        g.SetClip(&channel);
        Gdiplus::SolidBrush travelled(GlassArgb(GlassTheme(), 200));
        // The fill is clipped to the rounded channel so its ends stay round. With a channel
        // starting at 10 and a thumb spanning 50..60, it covers 10 to 55, a length of 45.
        g.FillRectangle(&travelled, AlongAcross(s.vertical, start, across, middle - start, thickness));
        g.ResetClip();
    }
    Gdiplus::Pen edge(GlassArgb(kGlassBlack, 80), 1);
    g.DrawPath(&edge, &channel);
}

// The thumb's middle for a value, on the line the thumb's middle travels.
float TickPlace(const TrackbarState& s, long value) {
    // The thumb's middle travels from half a thumb past the channel's start to half a thumb before
    // its end. With a channel of 10..110, a 10-wide thumb, a range of 0..100 and a value of 50,
    // that gives 15 + 90 × 0.5 = 60.
    const float thumbLength = float(s.vertical ? s.thumb.bottom - s.thumb.top : s.thumb.right - s.thumb.left);
    const float start = float(s.vertical ? s.channel.top : s.channel.left) + thumbLength / 2;
    const float end = float(s.vertical ? s.channel.bottom : s.channel.right) - thumbLength / 2;
    // An empty or inverted range puts every tick at the start and avoids a division by zero.
    if (s.high <= s.low) return start;
    return start + (end - start) * float(value - s.low) / float(s.high - s.low);
}

void DrawTicks(Gdiplus::Graphics& g, const TrackbarState& s) {
    if (s.tickValues.empty()) return;
    // Ticks sit beside the thumb on the side the style names: below or right by default,
    // above or left with TBS_TOP (TBS_LEFT), on both sides with TBS_BOTH.
    const bool both = (s.style & TBS_BOTH) != 0;
    const bool before = both || (s.style & TBS_TOP);
    const bool after = both || !(s.style & TBS_TOP);
    const float thumbStart = float(s.vertical ? s.thumb.left : s.thumb.top);
    const float thumbEnd = float(s.vertical ? s.thumb.right : s.thumb.bottom);
    Gdiplus::SolidBrush fill(GlassArgb(kGlassWhite, 200));
    Gdiplus::Pen edge(GlassArgb(kGlassBlack, 80), 1);
    for (long value : s.tickValues) {
        // floor(place − 1.5) + 0.5 puts the tick on a half pixel so its 1-pixel edge stays sharp.
        // A place of 60 gives 58.5.
        const float along = std::floor(TickPlace(s, value) - kTickWidth / 2) + 0.5f;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0 && !before) || (side == 1 && !after)) continue;
            // A tick before the thumb spans thumbStart−6 to thumbStart−3, leaving a 2-pixel gap. A
            // tick after it starts one pixel past the thumb's end.
            const float across = side == 0 ? thumbStart - kTickLength - 2 : thumbEnd + 1;
            Gdiplus::GraphicsPath tick;
            RoundedRect(tick, AlongAcross(s.vertical, along, across, kTickWidth - 1, kTickLength - 1), kTickCorner);
            g.FillPath(&fill, &tick);
            g.DrawPath(&edge, &tick);
        }
    }
}

void DrawThumb(Gdiplus::Graphics& g, const TrackbarState& s, bool hot) {
    const Gdiplus::RectF r = Inside(s.thumb);
    Gdiplus::GraphicsPath shadow;
    // A shadow one pixel down and right at opacity 30, filled before the thumb covers most of it.
    RoundedRect(shadow, Gdiplus::RectF(r.X + 1, r.Y + 1, r.Width, r.Height), kThumbCorner);
    Gdiplus::SolidBrush shade(GlassArgb(kGlassBlack, 30));
    g.FillPath(&shade, &shadow);
    Gdiplus::GraphicsPath thumb;
    RoundedRect(thumb, r, kThumbCorner);
    // A trackbarStyle of 0 gives a white gradient; any other value gives a flat fill.
    if (Engine().globals.trackbarStyle == 0) {
        Gdiplus::LinearGradientBrush glass(Gdiplus::PointF(0, r.Y), Gdiplus::PointF(0, r.Y + r.Height + 1),
                                           GlassArgb(kGlassWhite, 255), GlassArgb(kGlassWhite, 150));
        g.FillPath(&glass, &thumb);
    } else {
        Gdiplus::SolidBrush flat(GlassArgb(kGlassWhite, 200));
        g.FillPath(&flat, &thumb);
    }
    if (s.enabled) {
        Gdiplus::SolidBrush tint(GlassArgb(GlassTheme(), hot ? 80 : 60));
        g.FillPath(&tint, &thumb);
    }
    // The outline takes the theme colour only when the thumb is hot and the bar is enabled;
    // otherwise it is grey.
    Gdiplus::Pen outline(hot && s.enabled ? GlassArgb(GlassTheme(), 100) : GlassArgb(kThumbOutline, 100), 1);
    g.DrawPath(&outline, &thumb);
}

void Paint(TrackbarRecord& r, HDC dc) {
    // Asked again only after a message that may have changed it: a clean repaint (the window
    // dragged over, an exposure) then costs little more than the copy of the picture.
    if (!r.stateKnown) {
        r.state = ReadState(r.handle);
        r.stateKnown = true;
    }
    const TrackbarState& s = r.state;
    // StartPicture says whether the picture must be drawn again for this key. When there is no
    // image the drawing is skipped, but ShowPicture is still called.
    const bool fresh = StartPicture(r, r.picture, StateKey(s, r.hotPart));
    if (fresh && r.picture.image) {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(r.picture.image);
        Gdiplus::Graphics g(surface.get());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        DrawChannel(g, s);
        DrawTicks(g, s);
        if (!(s.style & TBS_NOTHUMB)) DrawThumb(g, s, r.hotPart == kTrackbarThumb);
    }
    ShowPicture(r, r.picture.image, dc);
}

LRESULT OnPaint(TrackbarRecord& r, WPARAM wp) {
    return AnswerGlassPaint(r, wp, [](auto& rec, HDC dc) { Paint(rec, dc); });
}

LRESULT OnNcPaint(TrackbarRecord& r) {
    return AnswerGlassNcPaint(r, [](auto& rec, HDC dc) { Paint(rec, dc); });
}

void OnMove(TrackbarRecord& r) {
    // A move marks the picture moved, then paints with a null DC, as the mouse handlers do.
    r.picture.moved = true;
    Paint(r, nullptr);
}

int HotPartAt(HWND bar, LPARAM lp) {
    RECT thumb{};
    SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    // Any point outside the thumb counts as the channel.
    return PtInRect(&thumb, at) ? kTrackbarThumb : kTrackbarChannel;
}

void OnMouseMove(TrackbarRecord& r, LPARAM lp) {
    TrackLeave(r.handle);
    SetHoverFamily(r, kTrackbarHoverFamily);
    const int part = HotPartAt(r.handle, lp);
    // The bar repaints only when the hot part changes.
    if (part == r.hotPart) return;
    r.hotPart = part;
    Paint(r, nullptr);
}

void OnMouseLeave(TrackbarRecord& r) {
    ClearPaintedHot(r);
    // A hot part of 0 means neither the thumb nor the channel is hot.
    r.hotPart = 0;
    Paint(r, nullptr);
}

LRESULT TrackbarMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR ref) {
    TrackbarRecord& r = *RecordFromRef<TrackbarRecord>(ref);
    switch (msg) {
    case WM_PAINT: return OnPaint(r, wp);
    case WM_NCPAINT: return OnNcPaint(r);
    // Erasing is reported as done without filling anything, since the picture covers the bar.
    case WM_ERASEBKGND: SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT); return 1;
    case WM_MOVE: OnMove(r); break;
    case WM_MOUSEMOVE: OnMouseMove(r, lp); break;
    case WM_MOUSELEAVE: OnMouseLeave(r); break;
    }
    // Moves and mouse messages also reach the default processing after being handled; paint and
    // erase return early.
    return ControlSubclassDefault(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    // WM_NCDESTROY goes straight to TrackbarMessage, without HandleForgetting touching stateKnown.
    if (msg == WM_NCDESTROY) return TrackbarMessage(hwnd, msg, wp, lp, ref);
    return HandleForgetting(RecordFromRef<TrackbarRecord>(ref)->stateKnown, LeavesStateAlone(msg),
                            [&] { return TrackbarMessage(hwnd, msg, wp, lp, ref); });
}

} // namespace

TrackbarRecord* TrackbarAt(int windowIndex, int entryIndex) {
    return GlassRecordAt<TrackbarRecord>(windowIndex, &SkinWindow::trackbars, entryIndex);
}

void PaintTrackbar(int windowIndex, int entryIndex, HDC dc) {
    // Nothing is painted when no record is found at these indexes.
    if (TrackbarRecord* r = TrackbarAt(windowIndex, entryIndex)) Paint(*r, dc);
}

void InstallTrackbars(SkinWindow&, HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassNameOf(child) != TRACKBAR_CLASSW) continue;
        if (!RegisterControl<TrackbarRecord>(child, ControlFamily::Trackbars, TrackbarProc)) continue;
        // RDW_FRAME repaints the non-client area as well, so OnNcPaint runs too.
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    }
}

} // namespace moban::skin
