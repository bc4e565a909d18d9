/*
 * Draws a skinned window's frame and caption and handles the mouse on the caption. All drawing
 * goes into the window's composite back buffer, starting each time from captionSnapshot (the
 * caption without title or buttons), and reaches the screen by BitBlt. Caption buttons fade in and
 * out on a 20 ms timer whose id is the window handle: mouse moves and leaves set fadeIn and
 * fadeOut, OnCaptionTimer draws each step, and each drawn step is kept in buttonFrames until
 * frameValid is cleared. A press is recorded in Engine().globals.hoveredCaptionButton, and the
 * release acts on that button through PressCaptionButton.
 */
#include <algorithm>
#include <cmath>

#include "skin/font_face_win.h"
#include "skin/readable_color.h"
#include "skin/skin_engine_win.h"

#include "services/window_text_win.h"

namespace moban::skin {

namespace {

Gdiplus::Color Argb(COLORREF c, int opacity) { return Gdiplus::Color(ArgbFromColorref(c, opacity)); }
// Opacity is clamped to 0..255, so callers can pass scaled values such as 0.8 * intensity without
// checking them.
Gdiplus::Color White(int opacity) {
    return Gdiplus::Color(static_cast<BYTE>(std::clamp(opacity, 0, 255)), 255, 255, 255);
}
Gdiplus::Color Black(int opacity) { return Gdiplus::Color(static_cast<BYTE>(std::clamp(opacity, 0, 255)), 0, 0, 0); }

// The bottom point is pushed to at least top + 1, so the two gradient points never coincide; a
// band from 5 to 5 becomes 5 to 6.
Gdiplus::LinearGradientBrush Vertical(float top, float bottom, Gdiplus::Color from, Gdiplus::Color to) {
    return Gdiplus::LinearGradientBrush(Gdiplus::PointF(0, top), Gdiplus::PointF(0, std::max(bottom, top + 1)), from,
                                        to);
}

// The close button's shape: square but for a rounded bottom-left corner.
void AddCloseShape(Gdiplus::GraphicsPath& path, float x, float y, float w, float h) {
    // d is the diameter of the bottom-left arc. The path runs along the top, down the right side
    // and along the bottom to x + d, then through a quarter arc. CloseFigure closes the left side
    // back to the top-left corner.
    const float d = 5;
    path.AddLine(x, y, x + w, y);
    path.AddLine(x + w, y, x + w, y + h);
    path.AddLine(x + w, y + h, x + d, y + h);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
}

// Copies one rectangle of the composite to the same place on the window. If no window DC can be
// had, nothing is copied.
void CopyToWindow(SkinWindow& w, int x, int y, int width, int height) {
    WindowDc dc(w.window);
    if (dc) BitBlt(dc.Get(), x, y, width, height, w.composite.Dc(), x, y, SRCCOPY);
}

// A zone with no cursor gives null, and callers then leave the current cursor as it is.
HCURSOR CursorFor(CursorKind kind) {
    switch (kind) {
    case CursorKind::SizeWE: return LoadCursorW(nullptr, IDC_SIZEWE);
    case CursorKind::SizeNS: return LoadCursorW(nullptr, IDC_SIZENS);
    case CursorKind::SizeNWSE: return LoadCursorW(nullptr, IDC_SIZENWSE);
    case CursorKind::SizeNESW: return LoadCursorW(nullptr, IDC_SIZENESW);
    case CursorKind::None: break;
    }
    return nullptr;
}

// Each cell holds the bw + 2 by bh + 1 area that DrawCaptionButton copies, starting one pixel left
// of the button's drawing origin.
constexpr int kFrameCellWidth = kCloseButtonWidth + 2, kFrameCellHeight = kButtonHeight + 1;
constexpr int kFrameRows = (kFadeSteps + 1) * 2; // intensities 0, 30 ... 240; restored and maximised

// Where a button's picture at an intensity is kept; -1 when that intensity is not kept.
int FrameCell(const SkinWindow& w, int index, int intensity) {
    // Only multiples of the step from 0 to the full intensity have a cell. Any other intensity is
    // drawn without the cache.
    if (intensity < 0 || intensity % kFadeStepIntensity || intensity > kFadeSteps * kFadeStepIntensity) return -1;
    // Gives a flat index whose remainder by kFrameRows is the row; the column comes from the
    // button index. With the steps named above (nine intensities, so 18 rows), button 2 at
    // intensity 60 while maximised gives 18 + 2 + 9 = 29, which is row 11.
    return (index - 1) * kFrameRows + intensity / kFadeStepIntensity + (w.maximized ? kFadeSteps + 1 : 0);
}

bool EnsureFrameCache(SkinWindow& w) {
    const int count = static_cast<int>(w.captionButtons.size());
    // When the number of buttons changes, every validity flag is reset, because the cells no
    // longer match the buttons.
    if (w.frameValid.size() != static_cast<size_t>(count * kFrameRows)) w.frameValid.assign(count * kFrameRows, false);
    // A false result means the picture could not be had, and the button is then drawn without the
    // cache.
    return w.buttonFrames.EnsureDib(kFrameCellWidth * count, kFrameCellHeight * kFrameRows);
}

// A client rectangle starts at 0,0, so its right edge is the width.
int ClientWidth(const SkinWindow& w) {
    RECT rc;
    GetClientRect(w.window, &rc);
    return rc.right;
}

// The caller's graphics when it drew the whole image, else our own over the window's
// composite image; Get() is null when neither can be had.
class GraphicsOverComposite {
public:
    // A given Graphics is used as it is. Otherwise the composite DIB is wrapped and drawn into
    // directly. If wrapping fails, Get() stays null and callers return without drawing.
    GraphicsOverComposite(SkinWindow& w, Gdiplus::Graphics* given) : g_(given) {
        if (g_) return;
        surface_ = WrapBuffer(w.composite);
        if (!surface_) return;
        own_ = std::make_unique<Gdiplus::Graphics>(surface_.get());
        g_ = own_.get();
    }
    Gdiplus::Graphics* Get() const { return g_; }
    // Our own drawing reaches the pixels before GDI reads them; the caller's is its own.
    void Finish() {
        // g_ is cleared before own_ is destroyed, so Get() never returns a deleted object. A given
        // Graphics stays available.
        if (own_) g_ = nullptr;
        own_.reset();
    }

private:
    std::unique_ptr<Gdiplus::Bitmap> surface_;
    std::unique_ptr<Gdiplus::Graphics> own_;
    Gdiplus::Graphics* g_;
};

} // namespace

void AddRoundRect(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float d) {
    // The diameter is clamped to 1..100. The arcs go clockwise from the top-right corner. The
    // bottom-right arc is one pixel larger but ends on the same right and bottom edges.
    d = std::clamp(d, 1.0f, 100.0f);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d - 1, y + h - d - 1, d + 1, d + 1, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.AddArc(x, y, d, d, 180, 90);
    path.CloseFigure();
}

// Strokes the client area's outline with a dark line of 7-pixel rounding. The inner light line is
// drawn only when the window has no drop shadow. The width and height are one less than the client
// size, so the 1-pixel pen stays inside. The caller's smoothing mode is put back at the end.
void DrawBorder(SkinWindow& w, Gdiplus::Graphics& g) {
    RECT rc;
    GetClientRect(w.window, &rc);
    const float W = float(rc.right), H = float(rc.bottom);
    Gdiplus::SmoothingMode old = g.GetSmoothingMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::GraphicsPath outer;
    AddRoundRect(outer, 0, 0, W - 1, H - 1, 7);
    Gdiplus::Pen dark(Black(155), 1);
    g.DrawPath(&dark, &outer);
    if (!w.shadow) {
        Gdiplus::GraphicsPath inner;
        AddRoundRect(inner, 1, 1, W - 3, H - 3, 6);
        Gdiplus::Pen light(White(140), 1);
        g.DrawPath(&light, &inner);
    }
    g.SetSmoothingMode(old);
}

namespace {

struct TitleInk {
    COLORREF ink;
    int outline; // -1: none
};

// The window's title colours where they read on the caption under the title; on a picture
// or colour where they do not (white on a light picture), black or white instead, with an
// outline of the other so the letters stay apart from the picture.
TitleInk ReadableTitleInk(const SkinWindow& w, Gdiplus::Graphics& g, const Gdiplus::Font& font,
                          const Gdiplus::RectF& box, const std::wstring& title) {
    // The window's own colours are kept when the title is empty or cannot be measured.
    TitleInk kept{w.titleColor, w.titleEffectColor};
    Gdiplus::RectF bounds;
    if (title.empty() ||
        g.MeasureString(title.c_str(), static_cast<int>(title.size()), &font, box, &bounds) != Gdiplus::Ok)
        return kept;
    // The measured box is clipped to captionSnapshot. The colour is read from the caption without
    // its title, so old letters never count as background.
    const int x = std::max(0, static_cast<int>(bounds.X)), y = std::max(0, static_cast<int>(bounds.Y));
    const int width = std::min(static_cast<int>(std::ceil(bounds.Width)), w.captionSnapshot.Width() - x);
    const int height = std::min(static_cast<int>(std::ceil(bounds.Height)), w.captionSnapshot.Height() - y);
    BackBuffer under;
    if (width <= 0 || height <= 0 || !under.EnsureDib(width, height) || !under.Bits()) return kept;
    BitBlt(under.Dc(), 0, 0, width, height, w.captionSnapshot.Dc(), x, y, SRCCOPY);
    // Makes the BitBlt reach the DIB's bits before they are read directly.
    GdiFlush();
    const Rgb behind = AverageBgra(static_cast<const std::uint8_t*>(under.Bits()), width, height, width * 4);
    const Rgb wanted{GetRValue(w.titleColor), GetGValue(w.titleColor), GetBValue(w.titleColor)};
    const Rgb ink = ReadableTextColor(wanted, behind);
    // When the wanted colour already reads over the average, the window's effect colour is kept as
    // the outline too.
    if (ink == wanted) return kept;
    // The outline takes the opposite extreme: dark ink gets a white outline, light ink a black
    // one.
    const bool dark = RelativeLuminance(ink) < 0.5;
    return {RGB(ink.r, ink.g, ink.b), dark ? 0xFFFFFF : 0x000000};
}

} // namespace

// Needs both composite and captionSnapshot. The text box is the composite width less the button
// strip, 10 pixels and both borders, never below 0. With a width of 400, a strip of 120 and a
// border of 3, it is 264. The box is at most 42 pixels high.
void DrawTitle(SkinWindow& w, Gdiplus::Graphics* given, bool redraw, const wchar_t* text) {
    SkinEngine& e = Engine();
    if (!w.composite || !w.captionSnapshot) return;
    const int b = e.globals.frameBorder;
    const int W = w.composite.Width();
    const int width = std::max(0, W - w.buttonStrip.w - 10 - 2 * b);
    const int boxHeight = std::min(42, w.captionHeight - b);
    // On a redraw the band is first restored from captionSnapshot, so a shorter new title leaves
    // none of the old one behind.
    if (redraw)
        BitBlt(w.composite.Dc(), b + 6, b + 1, width, std::min(42, w.captionHeight - b - 1), w.captionSnapshot.Dc(),
               b + 6, b + 1, SRCCOPY);
    // The icon is drawn with GDI straight into the composite before any GDI+ object for it exists.
    if (!w.noIcon && e.appIcon) DrawIconEx(w.composite.Dc(), b + 6, b + 1, e.appIcon, 17, 17, 0, nullptr, DI_NORMAL);
    GraphicsOverComposite over(w, given);
    Gdiplus::Graphics* g = over.Get();
    if (!g) return;
    std::wstring title;
    if (text) {
        title = text;
    } else {
        title = WindowText(w.window);
    }
    // The title face the window asks for, or one the system has: a caption is never blank.
    std::unique_ptr<Gdiplus::FontFamily> own;
    const Gdiplus::FontFamily* family = e.titleFamily.get();
    // The engine's cached family serves only the default face. Any other face is loaded again at
    // each call, and an empty name falls back to the default.
    if (!family || w.titleFont != L"宋体") {
        own = DrawableFamily(w.titleFont.empty() ? std::wstring(L"宋体") : w.titleFont);
        family = own.get();
    }
    Gdiplus::Font font(family, w.titleSize, w.titleBold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular,
                       Gdiplus::UnitPixel);
    // The title starts at b + 26 so it clears the 17-pixel icon, or at b + 3 when there is no
    // icon.
    const float x = float(w.noIcon ? b + 6 - 3 : b + 6 + 20), y = float(b + 4);
    Gdiplus::RectF box(x, y, float(width), 42);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    g->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    const int length = static_cast<int>(title.size());
    const TitleInk inks = ReadableTitleInk(w, *g, font, box, title);
    // The outline is made by drawing the text four times, moved one pixel each way at opacity 150,
    // under the main text.
    if (inks.outline >= 0) {
        Gdiplus::SolidBrush outline(Argb(static_cast<COLORREF>(inks.outline), 150));
        const float offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& o : offsets) {
            Gdiplus::RectF moved(box.X + o[0], box.Y + o[1], box.Width, box.Height);
            g->DrawString(title.c_str(), length, &font, moved, &format, &outline);
        }
    }
    Gdiplus::SolidBrush ink(Argb(inks.ink, 255));
    g->DrawString(title.c_str(), length, &font, box, &format, &ink);
    // Without redraw the caller is rendering the whole image and copies it itself.
    if (!redraw) return;
    // The drawing must reach the pixels before the BitBlt calls below read the composite.
    over.Finish();
    // The new title band is carried into backgroundSnapshot. Bumping the generation makes label
    // replies built from the old snapshot be made again.
    if (w.backgroundSnapshot) {
        BitBlt(w.backgroundSnapshot.Dc(), b + 6, b, width, boxHeight, w.composite.Dc(), b + 6, b, SRCCOPY);
        ++w.backgroundGeneration;
    }
    // The clip leaves out child windows, so a child over the caption is not painted over.
    ChildlessDc dc(w.window);
    BitBlt(dc.Get(), b + 6, b, width, boxHeight, w.composite.Dc(), b + 6, b, SRCCOPY);
}

void LayoutCaptionButtons(SkinWindow& w) {
    std::vector<CaptionKind> kinds;
    for (const CaptionButton& b : w.captionButtons)
        kinds.push_back(b.kind);
    // Buttons are placed for the current client width. With no buttons the strip is empty, so hit
    // tests of the strip fail.
    CaptionLayout layout = LayoutCaptionStrip(kinds, ClientWidth(w));
    w.buttonStrip = kinds.empty() ? IRect{} : layout.strip;
    for (size_t i = 0; i < w.captionButtons.size(); ++i) {
        CaptionButton& b = w.captionButtons[i];
        const IRect& r = layout.buttons[i];
        b.rect = {float(r.x), float(r.y), float(r.w), float(r.h)};
        RECT tool = {r.x, r.y, r.x + r.w, r.y + r.h};
        const bool restore = b.kind == CaptionKind::Maximize && w.maximized;
        // Tool numbers are the 1-based button indexes. A maximised window's maximise button gets
        // the restore text in place of its own tooltip.
        w.tooltip.SetTool(static_cast<int>(i) + 1, tool, restore ? L"还原" : b.tooltip);
    }
}

// Updates only the maximise button's tool from its present rectangle, without laying the strip out
// again.
void SetMaximizeTooltip(SkinWindow& w) {
    for (size_t i = 0; i < w.captionButtons.size(); ++i) {
        CaptionButton& b = w.captionButtons[i];
        if (b.kind != CaptionKind::Maximize) continue;
        RECT tool = {int(b.rect.x), int(b.rect.y), int(b.rect.x + b.rect.w), int(b.rect.y + b.rect.h)};
        w.tooltip.SetTool(static_cast<int>(i) + 1, tool, w.maximized ? L"还原" : b.tooltip);
    }
}

// index is 1-based and c is the hover intensity. The drawn area runs from one pixel left of x for
// bw + 2 pixels and bh + 1 rows. A press, or a full render with a given Graphics, never reads or
// fills the cache.
void DrawCaptionButton(SkinWindow& w, int index, bool pressed, bool toScreen, int c, Gdiplus::Graphics* given) {
    if (index < 1 || index > static_cast<int>(w.captionButtons.size())) return;
    if (!w.composite || !w.captionSnapshot) return;
    const CaptionButton& button = w.captionButtons[static_cast<size_t>(index - 1)];
    const bool close = button.kind == CaptionKind::Close;
    const int x = static_cast<int>(button.rect.x) - 1, y = static_cast<int>(button.rect.y);
    const int bw = button.width, bh = button.height;
    const float fx = float(x), fy = float(y), fw = float(bw), fh = float(bh);
    // Outside a full render a fade frame drawn before since the last render is copied back.
    const int cell = pressed || given ? -1 : FrameCell(w, index, c);
    const bool cached = cell >= 0 && EnsureFrameCache(w);
    const int cellX = (index - 1) * kFrameCellWidth, cellY = (cell >= 0 ? cell % kFrameRows : 0) * kFrameCellHeight;
    if (cached && w.frameValid[static_cast<size_t>(cell)]) {
        BitBlt(w.composite.Dc(), x - 1, y, bw + 2, bh + 1, w.buttonFrames.Dc(), cellX, cellY, SRCCOPY);
        if (toScreen) CopyToWindow(w, x - 1, y, bw + 2, bh + 1);
        return;
    }
    // On a cache miss the area is restored from captionSnapshot, so the layers below do not pile
    // up on the last frame.
    BitBlt(w.composite.Dc(), x - 1, y, bw + 2, bh + 1, w.captionSnapshot.Dc(), x - 1, y, SRCCOPY);
    GraphicsOverComposite over(w, given);
    Gdiplus::Graphics* g = over.Get();
    if (!g) return;
    Gdiplus::Bitmap* picture =
        button.kind == CaptionKind::Maximize && w.maximized && button.picture2 ? button.picture2 : button.picture;
    if (pressed) {
        Gdiplus::GraphicsPath shape;
        if (close) AddCloseShape(shape, fx, fy, fw, fh);
        else shape.AddRectangle(Gdiplus::RectF(fx, fy, fw, fh));
        // A pressed close button fades from opaque red to faint white inside its own shape. Other
        // buttons fade from dark to white over their rectangle, and their picture is drawn one
        // pixel narrower.
        auto fill = close ? Vertical(fy, fy + fh, Gdiplus::Color(255, 255, 0, 0), White(30))
                          : Vertical(fy, fy + fh, Black(80), White(5));
        g->FillPath(&fill, &shape);
        if (picture) g->DrawImage(picture, x, y, bw - 1, bh);
    } else {
        g->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::GraphicsPath shade;
        AddRoundRect(shade, fx, fy, fw, fh, 1);
        // At intensity 0 only the sheen, picture and separators are drawn. At 240 the shade has
        // opacity 48, the red or theme colour 240, and the gloss outline over the top 80 percent
        // 192.
        if (c > 0) {
            auto dark = Vertical(fy, fy + fh, Black(c / 5), White(0));
            g->FillPath(&dark, &shade);
            Gdiplus::GraphicsPath closeShape;
            if (close) AddCloseShape(closeShape, fx, fy, fw, fh);
            auto colour = close ? Vertical(fy, fy + fh, Gdiplus::Color(static_cast<BYTE>(c), 255, 0, 0), White(0))
                                : Vertical(fy, fy + fh, Argb(Engine().globals.themeColor, c), White(0));
            g->FillPath(&colour, close ? &closeShape : &shade);
            Gdiplus::GraphicsPath gloss;
            if (close) AddCloseShape(gloss, fx, fy, fw - 1, std::floor(0.8f * fh));
            else AddRoundRect(gloss, fx, fy, fw - 1, std::floor(0.8f * fh), 1);
            auto edge = Vertical(fy, fy + std::floor(0.8f * fh), White(static_cast<int>(0.8 * c)), White(0));
            Gdiplus::Pen pen(&edge, 1);
            g->DrawPath(&pen, &gloss);
        }
        g->SetSmoothingMode(Gdiplus::SmoothingModeNone);
        auto sheen = Vertical(fy, fy + fh - 1, White(50), Black(0));
        g->FillRectangle(&sheen, fx - 1, fy, fw + 1, fh - 1);
        if (picture) g->DrawImage(picture, x, y, bw, bh);
        const float top = float(w.buttonStrip.y + 1), bottom = float(w.buttonStrip.y + w.buttonStrip.h - 4);
        // Separators are drawn at both sides of the button; the first button's left one is darker
        // (100 against 60).
        auto separator = Vertical(top, bottom, Black(index == 1 ? 100 : 60), Black(0));
        g->FillRectangle(&separator, float(int(button.rect.x) - 2), top, 1.0f, bottom - top);
        g->FillRectangle(&separator, float(int(button.rect.x) + kButtonPitch - 2), top, 1.0f, bottom - top);
    }
    over.Finish();
    // The finished frame is stored in its cell and marked valid, so the next timer step at this
    // intensity is a single BitBlt.
    if (cached) {
        BitBlt(w.buttonFrames.Dc(), cellX, cellY, bw + 2, bh + 1, w.composite.Dc(), x - 1, y, SRCCOPY);
        w.frameValid[static_cast<size_t>(cell)] = true;
    }
    if (pressed || toScreen) CopyToWindow(w, x - 1, y, bw + 2, bh + 1);
}

// Rectangles are truncated to whole pixels, the first hit wins, and 0 means no button.
int CaptionButtonAt(const SkinWindow& w, int x, int y) {
    for (size_t i = 0; i < w.captionButtons.size(); ++i) {
        const FRect& r = w.captionButtons[i].rect;
        IRect box{int(r.x), int(r.y), int(r.w), int(r.h)};
        if (box.Contains(x, y)) return static_cast<int>(i) + 1;
    }
    return 0;
}

void PressCaptionButton(SkinWindow& w, int index) {
    if (index < 1 || index > static_cast<int>(w.captionButtons.size())) return;
    const CaptionButton& b = w.captionButtons[static_cast<size_t>(index - 1)];
    HWND hwnd = w.window;
    switch (b.kind) {
    // System commands are posted, so they run after the current mouse message has returned.
    case CaptionKind::Close: PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); return;
    case CaptionKind::Maximize:
        // The maximised flag and tooltip are switched before the posted command arrives, and dirty
        // forces a full render of the new size.
        w.dirty = 1;
        if (w.maximized) {
            w.maximized = 0;
            SetMaximizeTooltip(w);
            PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        } else {
            w.maximized = 1;
            w.minimized = 0;
            SetMaximizeTooltip(w);
            PostMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        }
        return;
    case CaptionKind::Minimize:
        w.minimized = 1;
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    // The handlers may destroy the window: nothing of the record is used after them.
    case CaptionKind::Help: InvokeCallback(w.helpHandler); return;
    case CaptionKind::Menu: InvokeCallback(w.menuHandler); return;
    case CaptionKind::Custom: InvokeCallback(b.handler); return;
    }
}

// Mouse tracking is requested once and asked for again only after a leave clears trackingMouse.
void OnCaptionMouseMove(SkinWindow& w, int x, int y) {
    if (!w.trackingMouse) {
        TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, w.window, 1};
        if (TrackMouseEvent(&track)) w.trackingMouse = true;
    }
    if (w.framed) {
        if (PointInButtonStrip(w.buttonStrip, x, y)) {
            if (!w.fadeTimer) {
                SetTimer(w.window, reinterpret_cast<UINT_PTR>(w.window), 20, nullptr);
                w.fadeTimer = 1;
            }
        } else {
            // Leaving the strip clears only the flag; the timer keeps running until OnCaptionTimer
            // sees the fade-out finished.
            w.fadeTimer = 0;
        }
    }
    const int b = CaptionButtonAt(w, x, y);
    Engine().globals.hoveredCaptionButton = b;
    const int previous = w.hoveredButton;
    // A fade-out still running for an earlier button is cut short by drawing it unlit, and the
    // button just left starts fading out from step 0.
    if (previous >= 1 && previous != b) {
        if (w.fadeOut.button >= 1 && w.fadeOut.step < kFadeSteps)
            DrawCaptionButton(w, w.fadeOut.button, false, true, 0);
        w.fadeOut = {previous, 0};
    }
    if (b >= 1 && b != previous) w.fadeIn = {b, 0};
    w.hoveredButton = b;
    // The resize cursor is shown only when the window is neither maximised nor fixed in size.
    if (!w.maximized && w.resizable) {
        RECT rc;
        GetClientRect(w.window, &rc);
        ResizeZone zone = ResizeZoneAt(rc.right, rc.bottom, x, y, Engine().globals.frameBorder);
        if (HCURSOR cursor = CursorFor(zone.cursor)) SetCursor(cursor);
    }
}

void OnCaptionTimer(SkinWindow& w) {
    for (FadeDraw d : AdvanceFades(w.fadeIn, w.fadeOut))
        DrawCaptionButton(w, d.button, false, true, d.intensity);
    // The timer is stopped, and all fade state cleared, only once the fade-out is done and either
    // the mouse is outside or it has left the strip.
    if ((!w.mouseInside || !w.fadeTimer) && FadeOutFinished(w.fadeOut)) {
        w.fadeTimer = 0;
        KillTimer(w.window, reinterpret_cast<UINT_PTR>(w.window));
        w.hoveredButton = 0;
        w.fadeIn = {};
        w.fadeOut = {};
    }
}

void OnCaptionMouseLeave(SkinWindow& w) {
    // trackingMouse is cleared so that the next move asks for tracking again.
    w.mouseInside = 0;
    w.trackingMouse = false;
    if (!w.framed || w.hoveredButton < 1) return;
    // While both fades are still running, the fading-in button is snapped to unlit before the
    // hovered button starts fading out.
    if (w.fadeIn.step <= kFadeSteps - 1 && w.fadeOut.step <= kFadeSteps - 1) {
        DrawCaptionButton(w, w.fadeIn.button, false, true, 0);
        w.fadeIn = {};
    }
    w.fadeOut = {w.hoveredButton, 0};
    w.hoveredButton = 0;
}

void OnCaptionButtonDown(SkinWindow& w, int x, int y) {
    HWND hwnd = w.window;
    // Clearing the fade-in button stops that fade from lighting the button again over its pressed
    // picture.
    w.fadeIn.button = 0;
    if (!w.maximized && !w.minimized && !PressInButtonStrip(w.buttonStrip, x, y)) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        ResizeZone zone = w.framed && w.resizable
                              ? ResizeZoneAt(rc.right, rc.bottom, x, y, Engine().globals.frameBorder)
                              : ResizeZone{};
        if (zone.command) {
            w.dirty = 1;
            if (HCURSOR cursor = CursorFor(zone.cursor)) SetCursor(cursor);
            // SendMessage runs the system's size loop and returns only when the sizing ends.
            SendMessageW(hwnd, WM_SYSCOMMAND, zone.command, 0);
        } else if (w.dragAnywhere && ChildWindowFromPoint(hwnd, POINT{x, y}) == hwnd) {
            POINT screen = {x, y};
            ClientToScreen(hwnd, &screen);
            SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
        }
        // The move or size loop may have ended with the window gone.
        if (RecordOf(hwnd) != &w) return;
    }
    const int b = CaptionButtonAt(w, x, y);
    Engine().globals.hoveredCaptionButton = b;
    // The pressed button is remembered in the globals for the release, which acts on it wherever
    // the mouse is let go.
    if (b >= 1) DrawCaptionButton(w, b, true, true, 0);
}

// Acts on the button last recorded by a move or press. It is drawn fully lit first, because the
// action may take the window away.
void OnCaptionButtonUp(SkinWindow& w) {
    const int b = Engine().globals.hoveredCaptionButton;
    if (!w.framed || b < 1 || b > static_cast<int>(w.captionButtons.size())) return;
    // Back to the lit state before the action, which may take the window away.
    DrawCaptionButton(w, b, false, true, kFadeStepIntensity * kFadeSteps);
    PressCaptionButton(w, b);
}

void OnCaptionDoubleClick(SkinWindow& w, int x, int y) {
    // A double click below the caption, or on a window that cannot be resized, does nothing. A
    // window without a maximise button also ignores it.
    if (y > w.captionHeight || !w.resizable) return;
    for (size_t i = 0; i < w.captionButtons.size(); ++i)
        if (w.captionButtons[i].kind == CaptionKind::Maximize) {
            PressCaptionButton(w, static_cast<int>(i) + 1);
            return;
        }
}

} // namespace moban::skin
