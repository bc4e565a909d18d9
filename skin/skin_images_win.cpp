/*
 * Builds the images of skinned windows. A background picture, either global or per window, is
 * decoded and given an edge colour, and for modes 0 and 1 its edges are faded; only then is any
 * state changed. For each picture, mode and size the picture is placed once into a cache. That
 * cache is alpha-blended under the fill, caption band, border, title and caption buttons into the
 * window's composite buffer. RenderWindow copies the composite into a background snapshot and
 * bumps its generation. When blitting, it draws through a ChildlessDc that clips the children out,
 * then marks the controls stale and invalidates them. ChildrenOf and ExcludeChildren keep a child
 * list and an outside-children region per window, both checked again on each use.
 */
#include <algorithm>
#include <random>

#include "base/files.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/picture_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

// Wraps the buffer's own pixels as a premultiplied 32-bit bitmap with stride width*4, so the
// bitmap must be destroyed before the buffer is resized or freed. It returns null when the buffer
// or its bits are missing.
std::unique_ptr<Gdiplus::Bitmap> WrapBuffer(BackBuffer& buffer) {
    if (!buffer || !buffer.Bits()) return nullptr;
    return std::make_unique<Gdiplus::Bitmap>(buffer.Width(), buffer.Height(), buffer.Width() * 4, PixelFormat32bppPARGB,
                                             static_cast<BYTE*>(buffer.Bits()));
}

namespace {

Gdiplus::Color ArgbColor(COLORREF c, int opacity = 255) { return Gdiplus::Color(ArgbFromColorref(c, opacity)); }

void DrawPlaced(Gdiplus::Graphics& g, Gdiplus::Bitmap& picture, int mode, int W, int H);

// Copies a whole back buffer into another of the same size.
void CopyBuffer(BackBuffer& to, BackBuffer& from, int width, int height) {
    // Copies nothing when the destination cannot be sized to width x height.
    if (to.EnsureDib(width, height)) BitBlt(to.Dc(), 0, 0, width, height, from.Dc(), 0, 0, SRCCOPY);
}

// The picture as placed over a W x H client area (premultiplied, transparent where it
// does not reach), drawn once per picture, mode and size: GDI+ scaling is slow, a
// blend of the result is not.
HDC PlacedPicture(PlacedPictureCache& cache, Gdiplus::Bitmap& picture, int mode, int W, int H) {
    // The cache is hit only for the same picture object (compared by pointer), the same mode and
    // the same size, so callers that store a new picture reset source to null to force a redraw.
    if (cache.source == &picture && cache.mode == mode && cache.buffer.Width() == W && cache.buffer.Height() == H)
        return cache.buffer.Dc();
    // Cleared first so that a failure below leaves the cache empty rather than claiming the old
    // picture.
    cache.source = nullptr;
    if (!cache.buffer.EnsureDib(W, H)) return nullptr;
    // Cleared to fully transparent, so whatever the picture does not cover adds nothing in the
    // later AlphaBlend.
    memset(cache.buffer.Bits(), 0, static_cast<size_t>(W) * H * 4);
    {
        // The block ends the GDI+ objects over the buffer before its DC is handed out.
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(cache.buffer);
        Gdiplus::Graphics g(surface.get());
        g.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
        DrawPlaced(g, picture, mode, W, H);
    }
    // Recorded only once the drawing has finished, which makes this picture, mode and size the
    // cache key.
    cache.source = &picture;
    cache.mode = mode;
    return cache.buffer.Dc();
}

void DrawPlaced(Gdiplus::Graphics& g, Gdiplus::Bitmap& picture, int mode, int W, int H) {
    int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
    Placement p = PlacePicture(mode, W, H, w, h);
    // Tiling draws native-size copies along the top row only. For example, w=300 on W=800 draws at
    // x=0, 300 and 600, and the last copy is clipped.
    if (p.tiled) {
        for (int x = 0; x < W; x += w)
            g.DrawImage(&picture, x, 0, w, h);
        return;
    }
    g.DrawImage(&picture, p.rect.x, p.rect.y, p.rect.w, p.rect.h);
}

// Decoded picture, edge colour and the stored bytes of a background, prepared once.
struct PreparedPicture {
    // Kept for drawing; for modes 0 and 1 it is decoded from the faded bytes, so it matches what
    // is stored.
    std::unique_ptr<Gdiplus::Bitmap> decoded;
    COLORREF edgeColor = 0;
    std::string bytes;
};

// The edge colour is the given one, or else an average taken from the picture's right edge. Modes
// 0 and 1 fade the edges (1 the left edge, 0 the right) and decode the faded PNG again. Other
// modes keep the decoded picture and store either a new PNG (reencode) or the original bytes.
PreparedPicture Prepare(std::unique_ptr<Gdiplus::Bitmap> decoded, std::string original, bool reencode, int mode,
                        std::optional<COLORREF> color) {
    PreparedPicture p;
    p.edgeColor = color ? *color : AverageEdgeColor(*decoded);
    if (mode == 0 || mode == 1) {
        // Empty when the faded bitmap cannot be made; both callers reject empty bytes.
        p.bytes = FadePictureEdges(*decoded, p.edgeColor, mode == 1);
        p.decoded = DecodePicture(p.bytes);
    } else {
        p.bytes = reencode ? EncodePng(*decoded) : std::move(original);
        p.decoded = std::move(decoded);
    }
    return p;
}

// Hidden windows are only marked dirty and get rendered when next painted. Visible ones release
// their control brushes, render without blitting, and are invalidated so the paint blits the new
// composite, with child backgrounds marked stale.
void RepaintSkinnedWindows() {
    for (auto& record : Engine().skinWindows) {
        SkinWindow& w = *record;
        if (!IsWindowVisible(w.window)) {
            w.dirty = 1;
            continue;
        }
        ReleaseControlBrushes(w.window, false);
        RenderWindow(w, nullptr, false);
        w.dirty = 0;
        InvalidateRect(w.window, nullptr, FALSE);
        MarkChildBackgroundsStale(w);
        InvalidateChildren(w.window);
    }
}

} // namespace

// Only the rightmost tenth is locked. With w=1000, left=900 and 100 columns are read. With w=5,
// w/10 is 0, so left=min(5,4)=4 and one column is read. The result is 0 when the lock fails.
COLORREF AverageEdgeColor(Gdiplus::Bitmap& picture, int samples) {
    int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
    // Only the rightmost tenth is read: the rest of a large picture is never converted.
    const int left = std::max(0, std::min(w - w / 10, w - 1));
    Gdiplus::Rect area(left, 0, w - left, h);
    Gdiplus::BitmapData data;
    if (picture.LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return 0;
    auto pixel = [&](int x, int y) -> uint32_t {
        auto* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        // x is a whole-picture column, so it must be at least left; it is made relative to the
        // locked area here.
        const BYTE* p = row + (x - left) * 4; // B G R A
        // Alpha is dropped, and red lands in the low byte, which is COLORREF order.
        return p[2] | (p[1] << 8) | (p[0] << 16);
    };
    // Seeded once for the process and shared by every call.
    static std::mt19937 random(std::random_device{}());
    COLORREF result = skin::AverageEdgeColor(w, h, pixel, samples, random);
    picture.UnlockBits(&data);
    return result;
}

// Draws the picture into a new ARGB bitmap of the same size, overlays gradients of c on a side
// band and a bottom band, and returns the PNG bytes. The result is empty when the bitmap cannot be
// created. With a depth of 0 the picture is re-encoded unchanged.
std::string FadePictureEdges(Gdiplus::Bitmap& picture, COLORREF c, bool leftEdge) {
    int W = static_cast<int>(picture.GetWidth()), H = static_cast<int>(picture.GetHeight());
    Gdiplus::Bitmap faded(W, H, PixelFormat32bppARGB);
    if (faded.GetLastStatus() != Gdiplus::Ok) return {};
    {
        // The scope ends the Graphics before the bitmap is encoded.
        Gdiplus::Graphics g(&faded);
        g.DrawImage(&picture, 0, 0, W, H);
        EdgeFade bands = EdgeFadeBands(W, H, leftEdge);
        float f = static_cast<float>(bands.depth);
        if (bands.depth > 0) {
            if (leftEdge) {
                // Left edge: opaque c at x=0, fading to transparent at x=depth.
                Gdiplus::LinearGradientBrush side(Gdiplus::PointF(0, 0), Gdiplus::PointF(f, 0), ArgbColor(c, 255),
                                                  ArgbColor(c, 0));
                g.FillRectangle(&side, bands.side.x, bands.side.y, bands.side.w, bands.side.h);
            } else {
                // Right edge: transparent at W-depth, rising to opaque c at W.
                Gdiplus::LinearGradientBrush side(Gdiplus::PointF(float(W) - f, 0), Gdiplus::PointF(float(W), 0),
                                                  Gdiplus::Color(0, 255, 255, 255), ArgbColor(c, 255));
                g.FillRectangle(&side, bands.side.x, bands.side.y, bands.side.w, bands.side.h);
            }
            // Bottom: transparent at H-depth, rising to opaque c at H.
            Gdiplus::LinearGradientBrush bottom(Gdiplus::PointF(0, float(H) - f), Gdiplus::PointF(0, float(H)),
                                                ArgbColor(c, 0), ArgbColor(c, 255));
            g.FillRectangle(&bottom, bands.bottom.x, bands.bottom.y, bands.bottom.w, bands.bottom.h);
        }
    }
    return EncodePng(faded);
}

// --- ApplyBackground, SetWindowBackground ---------------------------------------------------

} // namespace moban::skin

namespace moban {

using namespace skin;

// A theme of -1 makes the theme colour follow the background colour. A path takes precedence over
// bytes. The call counter rises on every call, including rejected ones.
BackgroundResult ApplyBackground(const SkinBackground& bg) {
    SkinEngine& e = Engine();
    SkinGlobalState& g = e.globals;
    ++g.applyBackgroundCalls;
    const bool follow = bg.theme && *bg.theme == -1;
    const bool withPath = bg.picturePath && !bg.picturePath->empty();
    const bool withBytes = bg.picture && !bg.picture->empty();
    if (withPath || withBytes) {
        // Decoded, measured and faded before anything changes: a picture that cannot be used
        // leaves the background as it was.
        std::string bytes;
        // An unreadable file becomes empty bytes, which then fail to decode and give
        // PictureUnusable.
        if (withPath) bytes = ReadFileBytes(*bg.picturePath).value_or(std::string());
        std::unique_ptr<Gdiplus::Bitmap> decoded = DecodePicture(withPath ? bytes : *bg.picture);
        if (!decoded) return BackgroundResult::PictureUnusable;
        // The default mode 4 is neither 0 nor 1, so no edges are faded.
        int mode = bg.mode.value_or(4);
        PreparedPicture p =
            Prepare(std::move(decoded), withPath ? std::string() : *bg.picture, withPath, mode, bg.color);
        if (!p.decoded || p.bytes.empty()) return BackgroundResult::PictureUnusable;
        if (!follow) g.themeColor = bg.theme ? static_cast<COLORREF>(*bg.theme) : kDefaultThemeColor;
        g.backgroundColor = p.edgeColor;
        if (follow) g.themeColor = p.edgeColor;
        g.backgroundMode = mode;
        g.backgroundPicture = std::move(p.bytes);
        e.backgroundDecoded = std::move(p.decoded);
        // The source is reset so the shared placement cache redraws the new picture even at an
        // unchanged size.
        e.placed.source = nullptr;
    } else {
        // Runs before the colour check, so a call that returns NothingGiven still changes the
        // theme colour.
        if (!follow) g.themeColor = bg.theme ? static_cast<COLORREF>(*bg.theme) : kDefaultThemeColor;
        if (!bg.color) return BackgroundResult::NothingGiven;
        g.backgroundPicture.clear();
        e.backgroundDecoded.reset();
        e.placed.source = nullptr;
        // With no picture left, the placement buffer's memory is released as well.
        e.placed.buffer.Reset();
        g.backgroundColor = *bg.color;
        if (follow) g.themeColor = *bg.color;
    }
    RepaintSkinnedWindows();
    return BackgroundResult::Applied;
}

// Returns 0 for a window with no record, or for an empty or undecodable picture. The mode defaults
// to the window's previous one. Nothing is rendered here: the window is marked dirty and
// invalidated, so its next paint renders the new image. Drop lists keep their brushes.
int SetWindowBackground(HWND window, std::string_view picture, std::optional<int> mode) {
    SkinWindow* w = RecordOf(window);
    if (!w || picture.empty()) return 0;
    std::unique_ptr<Gdiplus::Bitmap> decoded = DecodePicture(picture);
    if (!decoded) return 0;
    int placement = mode.value_or(w->ownPictureMode);
    PreparedPicture p = Prepare(std::move(decoded), std::string(picture), false, placement, std::nullopt);
    if (!p.decoded || p.bytes.empty()) return 0;
    w->ownPictureMode = placement;
    w->ownColor = p.edgeColor;
    w->ownPicture = std::move(p.bytes);
    w->ownPictureDecoded = std::move(p.decoded);
    w->ownPlaced.source = nullptr;
    ReleaseControlBrushes(window, true);
    w->dirty = 1;
    InvalidateRect(window, nullptr, FALSE);
    MarkChildBackgroundsStale(*w);
    InvalidateChildren(window);
    return 1;
}

} // namespace moban

namespace moban::skin {

// --- The window images -----------------------------------------------------------------------

void RenderWindow(SkinWindow& w, HDC target, bool blit) {
    // The target DC is used only when blit is true; without a blit only the composite, the
    // snapshot and the generation change.
    SkinEngine& e = Engine();
    // The child list is forgotten, so the next ChildrenOf walks the children again.
    w.childrenKnown = false;
    RECT client;
    GetClientRect(w.window, &client);
    const int W = client.right, H = client.bottom;
    // An empty or minimised client area renders nothing and keeps the old composite.
    if (W <= 0 || H <= 0) return;
    // The rounded region changes only with the size: setting it again costs a round trip
    // to the display for nothing.
    if (w.framed && blit && (w.regionSize.cx != W || w.regionSize.cy != H)) {
        // The region is reset only when blitting at a new size. It is W+1 by H+1 because a
        // region's right and bottom edges are excluded.
        SetWindowRgn(w.window, nullptr, FALSE);
        SetWindowPos(w.window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The system owns the region from here on.
        SetWindowRgn(w.window, CreateRoundRectRgn(0, 0, W + 1, H + 1, 5, 5), FALSE);
        w.regionSize = {W, H};
    }
    if (!w.composite.EnsureDib(W, H)) return;
    // Every frame-valid flag is cleared, since the border is drawn again below.
    w.frameValid.assign(w.frameValid.size(), false);
    {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(w.composite);
        Gdiplus::Graphics g(surface.get());
        const bool own = w.ownPictureDecoded != nullptr;
        // The fill uses the window's own colour when it has its own picture, otherwise the global
        // background colour, falling back to the system button face.
        COLORREF ground = own ? w.ownColor : e.globals.backgroundColor.value_or(GetSysColor(COLOR_BTNFACE));
        g.Clear(ArgbColor(ground));
        Gdiplus::Bitmap* picture = own ? w.ownPictureDecoded.get() : e.backgroundDecoded.get();
        if (picture) {
            // A window with its own picture uses its own cache. The others share the engine's
            // cache, so windows of different sizes redraw it in turn.
            HDC placed = PlacedPicture(own ? w.ownPlaced : e.placed, *picture,
                                       own ? w.ownPictureMode : e.globals.backgroundMode, W, H);
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            // The placed buffer is premultiplied, as AC_SRC_ALPHA requires. If it could not be
            // made, the picture is skipped.
            if (placed) AlphaBlend(w.composite.Dc(), 0, 0, W, H, placed, 0, 0, W, H, blend);
        }
        // A negative fillColor means no fill; the fill starts below the caption band when there is
        // one.
        if (w.fillColor >= 0) {
            int top = w.captionBand ? w.captionHeight : 0;
            Gdiplus::SolidBrush fill(ArgbColor(static_cast<COLORREF>(w.fillColor), w.fillAlpha));
            // An opaque fill replaces pixels outright; blending is restored right after.
            if (w.fillAlpha >= 255) g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            g.FillRectangle(&fill, 0, top, W, H - top);
            g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
        }
        if (w.captionBand) {
            // A fillColor below 1 gives a white gradient from alpha 150 to 0. Otherwise the fill
            // colour runs from fillAlpha/5 to fillAlpha; for example, 200 gives 40 to 200.
            Gdiplus::Color from = w.fillColor < 1 ? Gdiplus::Color(150, 255, 255, 255)
                                                  : ArgbColor(static_cast<COLORREF>(w.fillColor), w.fillAlpha / 5);
            Gdiplus::Color to = w.fillColor < 1 ? Gdiplus::Color(0, 255, 255, 255)
                                                : ArgbColor(static_cast<COLORREF>(w.fillColor), w.fillAlpha);
            Gdiplus::LinearGradientBrush band(Gdiplus::PointF(0, 0), Gdiplus::PointF(0, float(w.captionHeight)), from,
                                              to);
            g.FillRectangle(&band, 0, 0, W, w.captionHeight);
        }
        if (w.framed) {
            DrawBorder(w, g);
            // The snapshot holds the caption strip with its border but without the title or the
            // buttons.
            if (w.captionSnapshot.EnsureDib(W, w.captionHeight))
                BitBlt(w.captionSnapshot.Dc(), 0, 0, W, w.captionHeight, w.composite.Dc(), 0, 0, SRCCOPY);
            if (w.showTitle) DrawTitle(w, &g, false, nullptr);
            // Caption buttons are numbered from 1.
            for (size_t i = 1; i <= w.captionButtons.size(); ++i)
                DrawCaptionButton(w, static_cast<int>(i), false, false, 0, &g);
        }
    }
    CopyBuffer(w.backgroundSnapshot, w.composite, W, H);
    // The generation tells kept label replies, which compare it, that their brushes were made from
    // an older image.
    ++w.backgroundGeneration;
    SetPropW(w.window, kPropBackgroundSnapshot, w.backgroundSnapshot.Dc());
    if (!blit) return;
    {
        ChildlessDc dc(w.window, target);
        // Drawn through ChildlessDc so the children's areas are not painted over.
        BitBlt(dc.Get(), 0, 0, W, H, w.composite.Dc(), 0, 0, SRCCOPY);
    }
    auto invalidate = [&](std::vector<ControlEntry>& list, bool erase) {
        for (ControlEntry& c : list)
            if (c.handle && IsWindow(c.handle)) {
                c.backgroundStale = true;
                InvalidateRect(c.handle, nullptr, erase);
            }
    };
    // List controls are redrawn together with their own children. The other families are marked
    // stale and invalidated, and only edits are erased.
    for (ControlEntry& c : w.listControls)
        if (c.handle && IsWindow(c.handle)) RedrawWindow(c.handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    invalidate(w.comboBoxes, false);
    invalidate(w.edits, true);
    invalidate(w.buttons, false);
    invalidate(w.trackbars, false);
    invalidate(w.progressBars, false);
    invalidate(w.upDowns, false);
}

// Does nothing before the first render. The area starts as the window rectangle's size and is cut
// to the dirty rectangle, returning when they do not meet.
void BlitComposite(SkinWindow& w, HDC given, const RECT* dirty) {
    if (!w.composite) return;
    RECT wr;
    GetWindowRect(w.window, &wr);
    RECT area{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    // Only what the paint asked for: a window DC of its own is not clipped to it, and every
    // pixel written goes to the screen again (a count label's text would send the whole window).
    if (dirty && !IntersectRect(&area, &area, dirty)) return;
    // Once the show has painted, the given paint DC is ignored and a DC is obtained for the
    // window.
    ChildlessDc dc(w.window, w.shownPainted ? nullptr : given);
    BitBlt(dc.Get(), area.left, area.top, area.right - area.left, area.bottom - area.top, w.composite.Dc(), area.left,
           area.top, SRCCOPY);
}

// Direct children only, in z-order.
std::vector<HWND> DirectChildren(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// A kept list is trusted only while every handle in it is still a child of the window;
// one that is gone or was moved elsewhere sends us back to the window server.
const std::vector<HWND>& ChildrenOf(SkinWindow& w) {
    // The list is walked again when childrenKnown was cleared (by a size change, a parent
    // notification or a render) or when a kept handle fails the check.
    bool valid = w.childrenKnown;
    for (size_t i = 0; valid && i < w.knownChildren.size(); ++i)
        valid = IsWindow(w.knownChildren[i]) && GetAncestor(w.knownChildren[i], GA_PARENT) == w.window;
    if (!valid) {
        w.knownChildren = DirectChildren(w.window);
        w.childrenKnown = true;
    }
    return w.knownChildren;
}

namespace {

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const RECT& x, const RECT& y) { return EqualRect(&x, &y) != FALSE; });
}

} // namespace

// See-through children stay in unless control transparency is on. Each rectangle is clamped to 0
// and to the design size, and right and bottom are raised to left and top, so a child wholly
// outside becomes an empty rectangle. A window without a record is clipped directly each time.
void ExcludeChildren(HWND window, HDC dc) {
    SkinWindow* w = RecordOf(window);
    const int transparency = Engine().globals.controlTransparency;
    std::vector<HWND> walked;
    const std::vector<HWND>& children = w ? ChildrenOf(*w) : (walked = DirectChildren(window));
    std::vector<RECT> rects;
    rects.reserve(children.size());
    for (HWND child : children) {
        LONG style = GetWindowLongW(child, GWL_STYLE);
        if (!(style & WS_VISIBLE)) continue;
        if ((GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) && !transparency) continue;
        RECT rc;
        GetWindowRect(child, &rc);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rc), 2);
        rc.left = std::max(rc.left, 0L);
        rc.top = std::max(rc.top, 0L);
        if (w) {
            rc.right = std::min(rc.right, w->designSize.cx);
            rc.bottom = std::min(rc.bottom, w->designSize.cy);
        }
        rc.right = std::max(rc.right, rc.left);
        rc.bottom = std::max(rc.bottom, rc.top);
        rects.push_back(rc);
    }
    if (!w) {
        for (const RECT& rc : rects)
            ExcludeClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
        return;
    }
    // The region is rebuilt only when none is kept or the children's rectangles changed.
    if (!w->outsideChildren || !SameRects(rects, w->excludedRects)) {
        // Far larger than any client area: the DC's own bounds still limit the drawing.
        RegionOwner outside(CreateRectRgn(-0x4000, -0x4000, 0x4000, 0x4000));
        RegionOwner piece(CreateRectRgn(0, 0, 0, 0));
        for (const RECT& rc : rects) {
            SetRectRgn(piece.Get(), rc.left, rc.top, rc.right, rc.bottom);
            CombineRgn(outside.Get(), outside.Get(), piece.Get(), RGN_DIFF);
        }
        w->outsideChildren = std::move(outside);
        w->excludedRects = std::move(rects);
    }
    RegionOwner current(CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 1 when the DC already has a clip region, which is then intersected.
    // Either call copies the region, so the kept one stays with the record.
    if (GetClipRgn(dc, current.Get()) == 1) ExtSelectClipRgn(dc, w->outsideChildren.Get(), RGN_AND);
    else SelectClipRgn(dc, w->outsideChildren.Get());
}

// A given DC is saved here and restored in the destructor; otherwise the window's DC is obtained
// here and released there.
ChildlessDc::ChildlessDc(HWND window, HDC given) : window_(window), dc_(given), owned_(given == nullptr) {
    if (owned_) dc_ = GetDC(window);
    else saved_ = SaveDC(dc_);
    // A window that clips its children has them out of every DC it gets, see-through ones
    // too; where see-through children are to be painted under, they are left in by hand.
    // Walking the children asks the window server once per child under Wine.
    const bool clipped = (GetWindowLongW(window, GWL_STYLE) & WS_CLIPCHILDREN) != 0;
    if (dc_ && !(clipped && Engine().globals.controlTransparency)) ExcludeChildren(window, dc_);
}

ChildlessDc::~ChildlessDc() {
    // SaveDC returns 0 on failure, so only a nonzero level is restored.
    if (!dc_) return;
    if (owned_) ReleaseDC(window_, dc_);
    else if (saved_) RestoreDC(dc_, saved_);
}

// Label replies are cleared because they hold brushes. The list controls and edits of the record,
// every direct child, and unless keepDropLists the drop lists all release their brushes, after
// which the drop list is emptied.
void ReleaseControlBrushes(HWND window, bool keepDropLists) {
    auto drop = [](HWND control) { ReleaseControlBrush(control); };
    if (SkinWindow* w = RecordOf(window)) {
        w->labelReplies.clear();
        for (ControlEntry& c : w->listControls)
            drop(c.handle);
        for (ControlEntry& c : w->edits)
            drop(c.handle);
    }
    // Children answered through the colour messages hold a brush too.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        drop(child);
    if (keepDropLists) return;
    for (HWND list : Engine().dropListWindows)
        drop(list);
    Engine().dropListWindows.clear();
}

// Only flags change here. Clearing the label replies makes AnswerLabelColor build new brushes at
// the next colour message.
void MarkChildBackgroundsStale(SkinWindow& w) {
    for (auto* list : {&w.listControls, &w.toolbarItems, &w.buttons, &w.edits, &w.comboBoxes, &w.trackbars,
                       &w.progressBars, &w.upDowns})
        for (ControlEntry& c : *list)
            c.backgroundStale = true;
    for (ContainerEntry& c : w.customWindows)
        c.backgroundStale = true;
    w.labelReplies.clear();
}

// Only visible direct children are invalidated, each with an erase.
void InvalidateChildren(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) InvalidateRect(child, nullptr, TRUE);
}

} // namespace moban::skin
