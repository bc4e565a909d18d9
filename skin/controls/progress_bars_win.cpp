#include "skin/controls/progress_bars_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"

namespace moban::skin {

namespace {

constexpr float kTrackCorner = 5;
constexpr float kInnerCorner = 3;
constexpr double kPi = 3.14159265358979323846;
// The highlight's brightest opacity in its upper half; the lower half is dimmer, like glass.
constexpr double kShinePeak = 150;
constexpr double kShineLowerHalf = 0.55;

struct ProgressState {
    long low = 0, high = 0, position = 0;
    bool vertical = false;
    bool enabled = true;
};

ProgressState ReadState(HWND bar) {
    ProgressState s;
    PBRANGE range{};
    SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    s.low = range.iLow;
    s.high = range.iHigh;
    s.position = static_cast<long>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    s.vertical = (GetWindowLongW(bar, GWL_STYLE) & PBS_VERTICAL) != 0;
    s.enabled = IsWindowEnabled(bar) != FALSE;
    return s;
}

// The filled part's far end along the bar, counted from the bar's start edge.
int FillEnd(const ProgressState& s, int length) {
    const int inner = std::max(0, length - 2 * kProgressInset);
    if (s.high <= s.low) return kProgressInset;
    const double share = std::clamp(double(s.position - s.low) / double(s.high - s.low), 0.0, 1.0);
    return kProgressInset + static_cast<int>(std::lround(share * inner));
}

// The highlight for a bar of that client size: shineLength along the bar, the bar's thickness
// across it.
bool ShineImageFits(const ProgressRecord& r, bool vertical, int width, int height) {
    return r.shineImage && r.shineImage.Width() == (vertical ? width : r.shineLength) &&
           r.shineImage.Height() == (vertical ? r.shineLength : height);
}

// A white glow along the bar, strongest in the middle of its length, premultiplied for
// AlphaBlend. The first half across the bar (the top of a horizontal bar, the left of a
// vertical one) is brighter, like glass.
void MakeShineImage(ProgressRecord& r, bool vertical, int width, int height) {
    const int thickness = vertical ? width : height;
    const int w = vertical ? thickness : r.shineLength, h = vertical ? r.shineLength : thickness;
    if (thickness <= 0 || !r.shineImage.EnsureDib(w, h)) return;
    auto* pixels = static_cast<uint32_t*>(r.shineImage.Bits());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int along = vertical ? y : x, across = vertical ? x : y;
            const double wave = std::sin(kPi * (along + 0.5) / r.shineLength);
            const double a = kShinePeak * wave * wave * (across < thickness / 2 ? 1.0 : kShineLowerHalf);
            const auto v = static_cast<uint32_t>(std::lround(a));
            pixels[static_cast<size_t>(y) * w + x] = v << 24 | v << 16 | v << 8 | v;
        }
}

void DrawTrack(ProgressRecord& r, const ProgressState& s) {
    BackBuffer& image = r.track.image;
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(image);
    if (!surface) return;
    const float W = float(image.Width()), H = float(image.Height());
    Gdiplus::Graphics g(surface.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Pixel x covers [x, x + 1): the filled part's edges fall on whole pixels.
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Gdiplus::GraphicsPath outer;
    if (r.squareCorners) outer.AddRectangle(Gdiplus::RectF(0.5f, 0.5f, W - 1, H - 1));
    else AddRoundRect(outer, 0.5f, 0.5f, W - 1, H - 1, kTrackCorner);
    Gdiplus::Pen light(GlassArgb(kGlassWhite, 160), 1);
    g.DrawPath(&light, &outer);
    Gdiplus::Pen tinted(GlassArgb(r.barColor, 120), 1);
    g.DrawPath(&tinted, &outer);

    Gdiplus::GraphicsPath inner;
    AddRoundRect(inner, 1, 1, W - 2, H - 2, kInnerCorner);
    Gdiplus::LinearGradientBrush glass(Gdiplus::PointF(0, 1), Gdiplus::PointF(0, H - 1), GlassArgb(kGlassWhite, 160),
                                       r.squareCorners ? GlassArgb(kGlassWhite, 160) : GlassArgb(kGlassBlack, 30));
    g.FillPath(&glass, &inner);

    const int end = FillEnd(s, s.vertical ? image.Height() : image.Width());
    if (end <= kProgressInset) return;
    const float reach = float(end - kProgressInset);
    const float inset = float(kProgressInset);
    const Gdiplus::RectF filled = s.vertical ? Gdiplus::RectF(inset, H - float(end), W - 2 * inset, reach)
                                             : Gdiplus::RectF(inset, inset, reach, H - 2 * inset);
    Gdiplus::GraphicsPath part;
    AddRoundRect(part, filled.X, filled.Y, filled.Width, filled.Height, kInnerCorner);
    g.SetClip(&inner);
    Gdiplus::SolidBrush bar(GlassArgb(s.enabled ? r.barColor : RGB(160, 160, 160)));
    g.FillPath(&bar, &part);
    Gdiplus::SolidBrush veil(GlassArgb(kGlassWhite, 100));
    g.FillPath(&veil, &part);
    g.ResetClip();
}

// The part of the highlight on the filled part, counted along the bar from its start edge (the
// left, or the bottom of a vertical bar); empty (first >= second) when none.
std::pair<int, int> ShineSpan(const ProgressRecord& r, const ProgressState& s, int length) {
    return {std::max(r.shineOffset, kProgressInset), std::min(r.shineOffset + r.shineLength, FillEnd(s, length))};
}

void DrawShine(ProgressRecord& r, const ProgressState& s, BackBuffer& picture, int from, int to) {
    const int W = picture.Width(), H = picture.Height();
    if (!ShineImageFits(r, s.vertical, W, H)) MakeShineImage(r, s.vertical, W, H);
    const int thickness = (s.vertical ? W : H) - 2 * kProgressInset;
    if (!r.shineImage || thickness <= 0) return;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (!s.vertical) {
        AlphaBlend(picture.Dc(), from, kProgressInset, to - from, thickness, r.shineImage.Dc(), from - r.shineOffset,
                   kProgressInset, to - from, thickness, blend);
        return;
    }
    // Upwards from the bottom edge; the glow is the same read either way along its length.
    AlphaBlend(picture.Dc(), kProgressInset, H - to, thickness, to - from, r.shineImage.Dc(), kProgressInset,
               r.shineOffset + r.shineLength - to, thickness, to - from, blend);
}

void Paint(ProgressRecord& r, HDC dc) {
    const ProgressState s = ReadState(r.handle);
    const bool trackFresh = StartPicture(
        r, r.track, {s.low, s.high, s.position, s.vertical, s.enabled, static_cast<long>(r.barColor), r.squareCorners});
    if (trackFresh) DrawTrack(r, s);
    const BackBuffer& track = r.track.image;
    if (!track) return;
    const auto [from, to] = ShineSpan(r, s, s.vertical ? track.Height() : track.Width());
    const std::vector<long> shown = to > from ? std::vector<long>{from, to} : std::vector<long>{};
    BackBuffer& picture = r.picture.image;
    const bool fresh = trackFresh || !picture || picture.Width() != track.Width() ||
                       picture.Height() != track.Height() || r.picture.drawnFrom != shown;
    if (fresh && picture.EnsureDib(track.Width(), track.Height())) {
        BitBlt(picture.Dc(), 0, 0, track.Width(), track.Height(), track.Dc(), 0, 0, SRCCOPY);
        if (to > from) DrawShine(r, s, picture, from, to);
        r.picture.drawnFrom = shown;
    }
    ShowPicture(r, picture, dc);
}

LRESULT OnPaint(ProgressRecord& r, WPARAM wp) {
    return AnswerGlassPaint(r, wp, [](auto& rec, HDC dc) { Paint(rec, dc); });
}

LRESULT OnNcPaint(ProgressRecord& r) {
    return AnswerGlassNcPaint(r, [](auto& rec, HDC dc) { Paint(rec, dc); });
}

void OnMove(ProgressRecord& r) {
    r.track.moved = true;
    Paint(r, nullptr);
}

// The control's own marquee timer may share the identifier: a marquee bar still gets its ticks.
bool OnTimer(ProgressRecord& r, WPARAM id) {
    if (!r.shineTimer || id != r.shineTimer) return false;
    AdvanceShine(r);
    return !(GetWindowLongW(r.handle, GWL_STYLE) & PBS_MARQUEE);
}

// The bar takes the colour asked for; CLR_DEFAULT gives it the skin's colour again. The control
// keeps the colour too and answers with the one before.
LRESULT OnSetBarColor(ProgressRecord& r, WPARAM wp, LPARAM lp) {
    HWND hwnd = r.handle;
    const LRESULT previous = ControlSubclassDefault(hwnd, PBM_SETBARCOLOR, wp, lp);
    const auto asked = static_cast<COLORREF>(lp);
    r.barColor = asked == CLR_DEFAULT ? GlassTheme() : asked;
    InvalidateRect(hwnd, nullptr, FALSE);
    return previous;
}

void OnDestroy(ProgressRecord& r) {
    if (r.shineTimer) KillTimer(r.handle, r.shineTimer);
    r.shineTimer = 0;
    r.shineImage.Reset();
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    ProgressRecord& r = *RecordFromRef<ProgressRecord>(ref);
    switch (msg) {
    case WM_PAINT: return OnPaint(r, wp);
    case WM_NCPAINT: return OnNcPaint(r);
    case WM_ERASEBKGND: SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT); return 1;
    case WM_MOVE: OnMove(r); break;
    case WM_TIMER:
        if (OnTimer(r, wp)) return 0;
        break;
    case PBM_SETBARCOLOR: return OnSetBarColor(r, wp, lp);
    case WM_DESTROY: OnDestroy(r); break;
    }
    return ControlSubclassDefault(hwnd, msg, wp, lp);
}

void StartShine(ProgressRecord& r) {
    RECT client;
    GetClientRect(r.handle, &client);
    r.shineOffset = -r.shineLength;
    MakeShineImage(r, ReadState(r.handle).vertical, client.right, client.bottom);
    const auto id = static_cast<UINT_PTR>(r.listIndex);
    r.shineTimer = SetTimer(r.handle, id, kShinePeriodMs, nullptr) ? id : 0;
}

} // namespace

ProgressRecord::~ProgressRecord() {
    if (shineTimer && handle && IsWindow(handle)) KillTimer(handle, shineTimer);
}

ProgressRecord* ProgressBarAt(int windowIndex, int entryIndex) {
    return GlassRecordAt<ProgressRecord>(windowIndex, &SkinWindow::progressBars, entryIndex);
}

void PaintProgressBar(int windowIndex, int entryIndex, HDC dc) {
    if (ProgressRecord* r = ProgressBarAt(windowIndex, entryIndex)) Paint(*r, dc);
}

int ProgressFillEnd(HWND bar, int length) { return FillEnd(ReadState(bar), length); }

void AdvanceShine(ProgressRecord& r) {
    RECT client;
    GetClientRect(r.handle, &client);
    const ProgressState s = ReadState(r.handle);
    const int length = s.vertical ? client.bottom : client.right;
    const int before = r.shineOffset;
    r.shineOffset += kShineStep;
    if (r.shineOffset >= length) r.shineOffset = -r.shineLength;
    if (!IsWindowVisible(r.handle)) return;
    // Most ticks of a bar that is nearly empty move the highlight where nothing shows it.
    const int end = FillEnd(s, length);
    auto shows = [&](int offset) { return offset + r.shineLength > kProgressInset && offset < end; };
    if (shows(before) || shows(r.shineOffset)) InvalidateRect(r.handle, nullptr, FALSE);
}

void InstallProgressBars(SkinWindow&, HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassNameOf(child) != PROGRESS_CLASSW || ControlRecordOf(child)) continue;
        ProgressRecord* r = RegisterControl<ProgressRecord>(child, ControlFamily::ProgressBars, ProgressProc);
        if (!r) continue;
        // A colour the program gave the bar before the skin came stays.
        const auto given = static_cast<COLORREF>(SendMessageW(child, PBM_GETBARCOLOR, 0, 0));
        r->barColor = given == CLR_DEFAULT ? GlassTheme() : given;
        StartShine(*r);
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    }
}

} // namespace moban::skin
