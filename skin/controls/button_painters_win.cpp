/*
 * Paints skinned push buttons, check boxes and radio buttons with GDI+ into back buffers, keeps
 * each finished picture together with everything it was drawn from, and draws again only when one
 * of those values changes. A push button's look (state, place in its window, background
 * generation, colours, caption, font) picks a kept picture or draws a new one through
 * DrawPushButton and DrawPushPlate. Check boxes and radio buttons compare a BoxLook with
 * StartPicture and draw their box and tick from cells of the engine's control image strip, which
 * StripCells copies once per strip. Each picture is committed to the window's image, then shown, a
 * hot push button by fading in.
 */
#include <algorithm>
#include <functional>
#include <vector>

#include "skin/font_face_win.h"
#include "skin/controls/buttons_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/glass_controls_win.h"

namespace moban::skin {

namespace {

// Opacity runs from 0 to 255 and defaults to opaque.
Gdiplus::Color Argb(COLORREF color, int opacity = 255) { return Gdiplus::Color(ArgbFromColorref(color, opacity)); }
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDisabledPlate = RGB(192, 192, 192);
constexpr COLORREF kDisabledText = RGB(96, 96, 96);

// Read at each paint, and part of every look, so a new theme colour makes the next paint draw
// again.
COLORREF ThemeColor() { return Engine().globals.themeColor; }

// The record's font; the family is kept with it because the font was made from it.
struct EntryFont {
    // family is declared before font, so it is built first and is already there when font is made
    // from it.
    EntryFont(const ButtonRecord& e, Gdiplus::Unit unit)
        : family(DrawableFamily(e.fontFace)), font(family.get(), e.fontSize, e.fontStyle, unit) {}
    std::unique_ptr<Gdiplus::FontFamily> family;
    Gdiplus::Font font;
};

void Outline(Gdiplus::Graphics& g, Gdiplus::GraphicsPath& path, COLORREF color, int opacity) {
    Gdiplus::Pen pen(Argb(color, opacity), 1);
    g.DrawPath(&pen, &path);
}

void FillVertical(Gdiplus::Graphics& g, Gdiplus::GraphicsPath& path, float x, float top, float bottom,
                  Gdiplus::Color from, Gdiplus::Color to) {
    // Both gradient points share x, so the colour changes only from top to bottom.
    Gdiplus::LinearGradientBrush brush(Gdiplus::PointF(x, top), Gdiplus::PointF(x, bottom), from, to);
    g.FillPath(&brush, &path);
}

void FillSolid(Gdiplus::Graphics& g, Gdiplus::GraphicsPath& path, Gdiplus::Color color) {
    Gdiplus::SolidBrush brush(color);
    g.FillPath(&brush, &path);
}

void FillRadial(Gdiplus::Graphics& g, Gdiplus::GraphicsPath& path, Gdiplus::Color centre, Gdiplus::Color rim,
                float focus = 0) {
    // One surround colour is given for the whole rim; a focus scale such as 0.4 keeps the centre
    // colour over the middle 40 percent of the path before it starts to fade.
    Gdiplus::PathGradientBrush brush(&path);
    brush.SetCenterColor(centre);
    INT count = 1;
    brush.SetSurroundColors(&rim, &count);
    if (focus > 0) brush.SetFocusScales(focus, focus);
    g.FillPath(&brush, &path);
}

// Shows a finished picture in the button's own DC.
// A window's DC or a memory DC, not a metafile's or a printer's. Asked of the DC's type
// rather than of its device: asking the device's size is a round trip to the display server
// under Wine, at every paint of every button.
bool ShowsOnDisplay(HDC dc) {
    if (!dc) return false;
    const DWORD type = GetObjectType(dc);
    // WindowFromDC gives null for a plain DC that belongs to no window, so such a DC counts as no
    // display.
    return type == OBJ_MEMDC || (type == OBJ_DC && WindowFromDC(dc) != nullptr);
}

void CopyToButton(HWND button, const BackBuffer& picture) {
    WindowDc dc(button);
    if (dc) BitBlt(dc.Get(), 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
}

// A memory DC with its own copy of the picture, for a fade that deletes both when it ends.
HDC DetachedCopy(const BackBuffer& picture) {
    BITMAPINFO info = TopDownBitmapInfo(picture.Width(), picture.Height());
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    // When either the DC or the bitmap cannot be made, the DC is deleted and null comes back, and
    // the caller starts no fade.
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap) {
        if (dc) DeleteDC(dc);
        return nullptr;
    }
    SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
    return dc;
}

// The cells of the control picture strip as premultiplied pixels, read once per strip.
struct StripCell {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

const std::vector<StripCell>& StripCells() {
    // The cells are read again only when the engine's strip handle differs from the one last read.
    static HIMAGELIST readFrom = nullptr;
    static std::vector<StripCell> cells;
    HIMAGELIST list = Engine().controlImageStrip;
    if (list == readFrom) return cells;
    readFrom = list;
    cells.clear();
    // Without a list, or with an empty list, the cell list stays empty, so DrawStripPicture draws
    // nothing and StripPictureSize gives its fallback size.
    const int count = list ? ImageList_GetImageCount(list) : 0;
    int width = 0, height = 0;
    if (!count || !ImageList_GetIconSize(list, &width, &height) || width <= 0 || height <= 0) return cells;
    for (int i = 0; i < count; ++i) {
        // Drawn over transparent black, a cell's pixels come out premultiplied as GDI+ wants them.
        BackBuffer buffer;
        // A buffer that cannot be made ends the reading, so the list can hold fewer cells than the
        // image list, and numbers past its end draw nothing.
        if (!buffer.EnsureDib(width, height)) break;
        memset(buffer.Bits(), 0, static_cast<size_t>(width) * height * 4);
        ImageList_Draw(list, i, buffer.Dc(), 0, 0, ILD_NORMAL);
        // Pending GDI drawing is flushed so the bits read next hold what ImageList_Draw drew.
        GdiFlush();
        StripCell cell;
        cell.width = width;
        cell.height = height;
        const auto* bits = static_cast<const uint32_t*>(buffer.Bits());
        cell.pixels.assign(bits, bits + static_cast<size_t>(width) * height);
        cells.push_back(std::move(cell));
    }
    return cells;
}

// Draws picture `number` (1-based) of the strip into the rectangle.
void DrawStripPicture(Gdiplus::Graphics& g, int number, const Gdiplus::RectF& where) {
    const std::vector<StripCell>& cells = StripCells();
    if (number < 1 || number > static_cast<int>(cells.size())) return;
    const StripCell& cell = cells[static_cast<size_t>(number - 1)];
    // The bitmap uses the cell's pixels in place, 4 bytes a pixel; the const_cast only satisfies
    // the constructor, as the pixels are only read for drawing.
    Gdiplus::Bitmap picture(cell.width, cell.height, cell.width * 4, PixelFormat32bppPARGB,
                            reinterpret_cast<BYTE*>(const_cast<uint32_t*>(cell.pixels.data())));
    // The whole cell is scaled into the given rectangle.
    g.DrawImage(&picture, where, 0, 0, float(cell.width), float(cell.height), Gdiplus::UnitPixel);
}

Gdiplus::SizeF StripPictureSize(int number) {
    const std::vector<StripCell>& cells = StripCells();
    // A picture the strip lacks still has a size, 21 by 16, so layouts built on it keep working.
    if (number < 1 || number > static_cast<int>(cells.size())) return {21, 16};
    const StripCell& cell = cells[static_cast<size_t>(number - 1)];
    return {float(cell.width), float(cell.height)};
}

// GDI+ draws a carriage return as a glyph of its own; a caption's CR LF is one line break.
std::wstring DrawnCaption(const std::wstring& caption) {
    std::wstring text;
    text.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i)
        if (!(caption[i] == L'\r' && i + 1 < caption.size() && caption[i + 1] == L'\n')) text += caption[i];
    return text;
}

void DrawCaption(Gdiplus::Graphics& g, const std::wstring& caption, const Gdiplus::Font& font,
                 const Gdiplus::RectF& layout, const Gdiplus::StringFormat& format, const Gdiplus::Brush& brush) {
    const std::wstring text = DrawnCaption(caption);
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, layout, &format, &brush);
}

// An indeterminate check box counts as unchecked here.
bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Check boxes and radio buttons paint themselves at every state change: the focus is read
// from their record, whatever state the caller passed.
bool HasFocusMark(const ButtonRecord& e, UINT state) { return e.focused && !(state & kButtonDisabled); }

// A ring just outside the box picture's own border (the box sits 2 pixels into its cell).
void DrawBoxFocusMark(Gdiplus::Graphics& g, const Gdiplus::RectF& cell) {
    Gdiplus::GraphicsPath ring;
    // A 16 by 16 ring with corners of radius 4, starting half a pixel into the cell.
    AddRoundRect(ring, cell.X + 0.5f, cell.Y + 0.5f, 16, 16, 4);
    Gdiplus::Pen pen(Argb(kFocusMarkColor, 230), 1.5f);
    // The caller's smoothing mode is put back, so the box and tick that follow are drawn as
    // before.
    const Gdiplus::SmoothingMode was = g.GetSmoothingMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.DrawPath(&pen, &ring);
    g.SetSmoothingMode(was);
}

void DrawPushPlate(Gdiplus::Graphics& g, UINT state, float w, float h) {
    const COLORREF theme = ThemeColor();
    Gdiplus::GraphicsPath plate;
    // One pixel less than the buffer each way, so the outline stays inside it.
    AddRoundRect(plate, 0, 0, w - 1, h - 1, 5);
    // A translucent white base goes first; the later translucent layers are mixed over it.
    FillSolid(g, plate, Argb(kWhite, 160));
    // A disabled plate shows no hot, focus or pressed layers.
    if (state & kButtonDisabled) {
        FillSolid(g, plate, Argb(kDisabledPlate));
        FillVertical(g, plate, 0, 0, h, Argb(kWhite, 10), Argb(kWhite, 50));
        Outline(g, plate, kBlack, 80);
        return;
    }
    FillVertical(g, plate, 0, 0, h - 1, Argb(kWhite, 30), Argb(RGB(128, 128, 128), 60));
    // Hot wins over focus; the pressed layer below is added on top in either case.
    if (state & kButtonHot) {
        FillVertical(g, plate, 0, 0, h - 1, Argb(theme, 60), Argb(kWhite, 80));
        FillVertical(g, plate, 0, 0, h - 1, Argb(kWhite, 100), Argb(theme, 30));
        Outline(g, plate, kBlack, 150);
        Outline(g, plate, theme, 100);
    } else if (state & kButtonFocus) {
        InnerGlow(g, plate, 3, kFocusMarkColor, 120);
        Outline(g, plate, kBlack, 80);
    } else {
        Outline(g, plate, kBlack, 120);
    }
    if (state & kButtonPressed) {
        Gdiplus::GraphicsPath sunk;
        // The sunk area is inset 2 pixels from the plate's edge.
        AddRoundRect(sunk, 2, 2, w - 3, h - 3, 5);
        FillVertical(g, sunk, 0, 2, h - 2, Argb(theme, 60), Argb(kWhite, 100));
    }
}

} // namespace

namespace {

void DrawPushButton(HWND button, ButtonRecord& e, BackBuffer& picture, UINT state, const RECT& client) {
    // The surroundings are composed first, so they show around the plate's rounded corners.
    ComposeControlBackground(button, picture);
    if (!picture) return;
    const float w = float(client.right - client.left), h = float(client.bottom - client.top);
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(picture);
    Gdiplus::Graphics g(surface.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
    DrawPushPlate(g, state, w, h);
    const COLORREF textColor = ControlTextColor(button, (state & kButtonDisabled) != 0);
    Gdiplus::SolidBrush brush(Argb(textColor));
    EntryFont font(e, Gdiplus::UnitWorld);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // An "&" in the caption underlines the next character instead of being drawn.
    format.SetHotkeyPrefix(Gdiplus::HotkeyPrefixShow);
    // The layout starts 2 pixels down, which moves the centred caption a little lower.
    DrawCaption(g, e.caption, font.font, Gdiplus::RectF(0, 2, w, h), format, brush);
}

// The picture for this look: a kept one, or the older one drawn again for it. Null when none
// could be made (no skinned window holds the button, or no memory).
const BackBuffer* PushPictureFor(HWND button, ButtonRecord& e, UINT state, const RECT& client) {
    // Null when the button's window is not one the skin keeps, and then nothing is painted.
    SkinWindow* w = RecordAt(e.windowIndex);
    if (!w) return nullptr;
    ButtonRecord::PushLook look;
    look.state = state;
    POINT at{client.left, client.top};
    // The button's place in its window is part of the look, so a moved button is drawn again over
    // what now lies under it.
    MapWindowPoints(button, w->window, &at, 1);
    look.x = at.x;
    look.y = at.y;
    look.w = client.right - client.left;
    look.h = client.bottom - client.top;
    look.background = w->backgroundGeneration;
    look.ink = ControlTextColor(button, (state & kButtonDisabled) != 0);
    look.theme = Engine().globals.themeColor;
    look.caption = e.caption;
    look.face = e.fontFace;
    look.size = e.fontSize;
    look.style = e.fontStyle;
    look.effect = e.textEffect;
    // The stale flag is cleared once the kept pictures are forgotten, so the next paint can reuse
    // the one drawn now.
    if (ControlEntry* entry = EntryOfRecord(e); entry && entry->backgroundStale) {
        // The background under the button changed (a container's panel, the window's size).
        e.pushPictures.Forget();
        entry->backgroundStale = false;
    }
    // For returns the kept picture matching the look, or has the lambda draw one; the lambda draws
    // from the captured state and client, not from its look argument.
    auto* chosen = e.pushPictures.For(std::move(look), [&](BackBuffer& image, const ButtonRecord::PushLook&) {
        DrawPushButton(button, e, image, state, client);
    });
    return chosen ? &chosen->image : nullptr;
}

} // namespace

void PaintPushButton(HWND button, HDC dc, UINT state, const RECT& client) {
    ButtonRecord* e = ButtonRecordOf(button);
    if (!e) return;
    const BackBuffer* kept = PushPictureFor(button, *e, state, client);
    if (!kept) return;
    const BackBuffer& picture = *kept;
    CommitUnlessHeld(*e, picture);
    // Fades still running are stopped first, so none can later cover the picture shown now.
    CancelFades();
    if (state & kButtonHot) {
        // A hot button's picture only fades in from a copy the fade owns; when that copy cannot be
        // made, nothing is shown on this paint.
        if (HDC source = DetachedCopy(picture))
            StartFadeIn(button, 0, 0, picture.Width(), picture.Height(), source, 0, 0);
        return;
    }
    // A DC that is no display's (a metafile or printer asked for the item) gets nothing:
    // the button's own DC shows the picture.
    if (ShowsOnDisplay(dc)) BitBlt(dc, 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
    else CopyToButton(button, picture);
}

namespace {

// Everything a check box's or radio button's picture is drawn from.
std::vector<long> BoxLook(HWND button, const ButtonRecord& e, UINT state, bool checked) {
    // StartPicture compares these values with the kept picture's. The font size is kept in
    // sixteenths, so 10.5 becomes 168, and the face and caption count by their hashes.
    const PlaceInImage place = PlaceInImageOf(e);
    const std::hash<std::wstring> hash;
    return {static_cast<long>(state),
            checked,
            HasFocusMark(e, state),
            place.at.x,
            place.at.y,
            place.background,
            static_cast<long>(ControlTextColor(button)),
            static_cast<long>(ThemeColor()),
            static_cast<long>(e.fontSize * 16),
            e.fontStyle,
            e.textEffect,
            static_cast<long>(hash(e.fontFace)),
            static_cast<long>(hash(e.caption))};
}

// Onto the screen, and into the window's image where that does not hold the picture already.
void ShowBoxPicture(const ButtonRecord& e, const BackBuffer& picture) {
    // An empty buffer is neither committed nor shown.
    if (!picture) return;
    CommitUnlessHeld(e, picture);
    CopyToButton(e.handle, picture);
}

} // namespace

void PaintCheckBox(HWND button, UINT state, bool animating, int frame) {
    ButtonRecord* e = ButtonRecordOf(button);
    if (!e) return;
    const bool checked = IsChecked(button);
    // A frame of the tick's animation is drawn and shown once; any other look is kept.
    BackBuffer frameOnly;
    // An animation frame goes into a local buffer dropped on return, so the kept picture stays the
    // resting look.
    BackBuffer& picture = animating ? frameOnly : e->boxPicture.image;
    if (animating) ComposeControlBackground(button, picture);
    else if (!StartPicture(*e, e->boxPicture, BoxLook(button, *e, state, checked))) return ShowBoxPicture(*e, picture);
    if (!picture) return;
    const float w = float(picture.Width()), h = float(picture.Height());
    {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(picture);
        Gdiplus::Graphics g(surface.get());
        g.SetClip(Gdiplus::RectF(0, 0, w, h));
        // Box and tick numbers are 1-based strip cells: box 5 normally, 2 when hot and 6 when
        // disabled, with tick 3 when checked and none otherwise; while animating, the tick is the
        // caller's frame.
        int box = 5, tick = 0;
        if (animating) tick = frame;
        else if (state & kButtonDisabled) box = 6, tick = checked ? 3 : 0;
        else if (state & kButtonHot) box = 2, tick = checked ? 3 : 0;
        else tick = checked ? 3 : 0;
        const Gdiplus::SizeF boxSize = StripPictureSize(box);
        // The box sits at the left edge, centred up and down.
        const Gdiplus::RectF boxRect(0, (h - boxSize.Height) / 2, boxSize.Width, boxSize.Height);
        DrawStripPicture(g, box, boxRect);
        if (HasFocusMark(*e, state)) DrawBoxFocusMark(g, boxRect);
        // The shrunk tick is centred on the box: at scale 0.6 a 21 by 16 cell becomes 12.6 by 9.6.
        if (tick == kShrunkTickPicture && animating) {
            const Gdiplus::SizeF tickSize = StripPictureSize(tick);
            const float scale = ShrunkTickScale(checked);
            const float tw = tickSize.Width * scale, th = tickSize.Height * scale;
            DrawStripPicture(
                g, tick,
                Gdiplus::RectF(boxRect.X + (boxRect.Width - tw) / 2, boxRect.Y + (boxRect.Height - th) / 2, tw, th));
        } else if (tick) {
            const Gdiplus::SizeF tickSize = StripPictureSize(tick);
            // A full-size tick is placed at the left edge, centred up and down, like the box.
            DrawStripPicture(g, tick, Gdiplus::RectF(0, (h - tickSize.Height) / 2, tickSize.Width, tickSize.Height));
        }
        Gdiplus::SolidBrush brush(Argb(ControlTextColor(button), 254));
        EntryFont font(*e, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap);
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        // The caption begins 4 pixels before the box picture's right edge; it does not wrap, and
        // what runs past the buffer is clipped.
        DrawCaption(g, e->caption, font.font, Gdiplus::RectF(boxSize.Width - 4, 2, w, h + 1), format, brush);
    }
    ShowBoxPicture(*e, picture);
}

void PaintRadioButton(HWND button, UINT state) {
    ButtonRecord* e = ButtonRecordOf(button);
    if (!e) return;
    BackBuffer& picture = e->boxPicture.image;
    // As with the check box, a matching kept picture is only shown again.
    if (!StartPicture(*e, e->boxPicture, BoxLook(button, *e, state, IsChecked(button))))
        return ShowBoxPicture(*e, picture);
    if (!picture) return;
    const int w = picture.Width(), h = picture.Height();
    // Centres the 12-pixel circle: a buffer 20 high gives y0 = 4.
    const int y0 = (h - 12) / 2;
    const COLORREF theme = ThemeColor();
    const bool disabled = (state & kButtonDisabled) != 0;
    {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(picture);
        Gdiplus::Graphics g(surface.get());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::GraphicsPath circle;
        circle.AddEllipse(2, y0, 12, 12);
        FillSolid(g, circle, Argb(kWhite, 254));
        {
            Gdiplus::LinearGradientBrush shade(Gdiplus::Point(3, y0 + 1), Gdiplus::Point(10, y0 + 11),
                                               Argb(kBlack, 100), Argb(kBlack, 0));
            g.FillPath(&shade, &circle);
        }
        // The glow ellipse is larger than the circle, so it is clipped to the circle and the clip
        // is reset to the whole buffer afterwards.
        if ((state & kButtonHot) && !disabled) {
            g.SetClip(&circle);
            Gdiplus::GraphicsPath glow;
            glow.AddEllipse(-1, y0 - 3, 18, 18);
            FillRadial(g, glow, Argb(kWhite, 254), Argb(kWhite, 0), 0.4f);
            FillRadial(g, glow, Argb(theme), Argb(kWhite, 0), 0.3f);
            Gdiplus::LinearGradientBrush tint(Gdiplus::Point(3, y0 + 1), Gdiplus::Point(11, y0 + 12), Argb(theme, 100),
                                              Argb(kBlack, 0));
            g.FillPath(&tint, &circle);
            g.SetClip(Gdiplus::Rect(0, 0, w, h));
        }
        Outline(g, circle, kBlack, 200);
        if (HasFocusMark(*e, state)) {
            Gdiplus::GraphicsPath ring;
            // A 15-pixel ring just outside the 12-pixel circle.
            ring.AddEllipse(0.5f, float(y0) - 1.5f, 15.0f, 15.0f);
            Gdiplus::Pen pen(Argb(kFocusMarkColor, 230), 1.5f);
            g.DrawPath(&pen, &ring);
        }
        Gdiplus::GraphicsPath inner;
        inner.AddEllipse(3, (h - 11) / 2 + 1, 9, 9);
        Outline(g, inner, kWhite, 254);
        if (IsChecked(button)) {
            Gdiplus::GraphicsPath dot;
            // The 6-pixel dot shares the circle's centre: the circle spans x 2 to 14 and the dot 5
            // to 11, both centred at 8.
            dot.AddEllipse(5, y0 + 3, 6, 6);
            Outline(g, dot, kBlack, 150);
            Outline(g, dot, theme, 150);
            // A disabled button's dot takes the grey of disabled text instead of the theme colour.
            FillRadial(g, dot, Argb(kWhite, 80), Argb(disabled ? kDisabledText : theme, 254));
        }
        const COLORREF textColor = disabled ? kDisabledText : ControlTextColor(button);
        Gdiplus::SolidBrush brush(Argb(textColor, 254));
        EntryFont font(*e, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap);
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        // The caption starts at x 15, just right of the circle, which ends at 14.
        DrawCaption(g, e->caption, font.font, Gdiplus::RectF(15, 2, float(w), float(h)), format, brush);
    }
    ShowBoxPicture(*e, picture);
}

} // namespace moban::skin
