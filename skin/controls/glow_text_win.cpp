/*
 * Draws one line of text with a soft light blur behind it, in two styles. DrawGlowText renders the
 * glyphs into a bitmap, shrinks it by the blur factor and scales it back up one pixel lower and to
 * the right, so the smoothing spreads each glyph into a haze. It then draws four faint copies
 * around the text and the text itself on top. DrawHaloText makes the same kind of blur from
 * outlined path glyphs in one reused bitmap, strokes and fills the text over it, and copies that
 * bitmap to the target in one step.
 */
#include "skin/controls/glow_text_win.h"

#include <algorithm>
#include <memory>

#include "skin/skin_geometry.h"
#include "skin/font_face_win.h"

namespace moban::skin {

namespace {

Gdiplus::Color Argb(COLORREF c, int opacity) { return Gdiplus::Color(ArgbFromColorref(c, opacity)); }

// The high-quality bicubic interpolation is what smears each glyph over its neighbouring pixels
// when a bitmap is shrunk and enlarged again; that smear is the blur.
void Smooth(Gdiplus::Graphics& g) {
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetCompositingQuality(Gdiplus::CompositingQualityGammaCorrected);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);
}

std::unique_ptr<Gdiplus::FontFamily> FamilyOf(const std::wstring& face) { return DrawableFamily(face); }

// No wrapping and a one-line limit: text longer than the rectangle ends in an ellipsis and never
// runs onto a second line.
void OneLineFormat(Gdiplus::StringFormat& format, Gdiplus::StringAlignment horizontal,
                   Gdiplus::StringAlignment vertical) {
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsLineLimit);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    format.SetAlignment(horizontal);
    format.SetLineAlignment(vertical);
}

// A float rectangle of r's size with its corner at (x, y); r's own position is dropped.
Gdiplus::RectF Moved(const Gdiplus::Rect& r, int x, int y) {
    return Gdiplus::RectF(float(x), float(y), float(r.Width), float(r.Height));
}

} // namespace

void DrawGlowText(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Rect& layout,
                  const GlowTextStyle& style) {
    // b is at least 1, so the divisions below never divide by zero; a blur of 0 or less acts as 1,
    // and the glow is then not shrunk at all.
    const int W = layout.Width, H = layout.Height, b = std::max(style.blur, 1);
    if (W <= 0 || H <= 0 || text.empty()) return;
    std::unique_ptr<Gdiplus::FontFamily> family = FamilyOf(style.face);
    Gdiplus::Font font(family.get(), style.size, style.fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    OneLineFormat(format, style.horizontal, style.vertical);
    const INT length = static_cast<INT>(text.size());

    // The glow: the glyphs shrunk by the blur factor and scaled back up, one pixel off.
    Gdiplus::Bitmap sharp(W, H, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics sg(&sharp);
        Gdiplus::SolidBrush glow(Argb(style.glowColor, 255));
        sg.DrawString(text.c_str(), length, &font, Gdiplus::RectF(0, 0, float(W), float(H)), &format, &glow);
    }
    // Each reduced side is at least one pixel. With W = 100, H = 14 and blur 4 the reduced bitmap
    // is 25 by 3; a 3-pixel-high layout would give 1.
    const int smallW = std::max(W / b, 1), smallH = std::max(H / b, 1);
    Gdiplus::Bitmap reduced(smallW, smallH, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics rg(&reduced);
        Smooth(rg);
        rg.DrawImage(&sharp, 0, 0, smallW, smallH);
    }
    Gdiplus::Bitmap halo(W, H, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics hg(&halo);
        Smooth(hg);
        // The enlarged copy is placed one pixel right and down, matching the (1,1) offset of the
        // text drawn below, so the haze lies under the glyphs.
        hg.DrawImage(&reduced, 1, 1, W, H);
    }
    g.DrawImage(&halo, layout.X, layout.Y, W, H);

    // The caller's rendering hint is kept and restored at the end, so only this text is drawn
    // grid-fitted.
    const Gdiplus::TextRenderingHint hint = g.GetTextRenderingHint();
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    Gdiplus::SolidBrush rim(Argb(style.glowColor, 60));
    const int x = layout.X, y = layout.Y;
    // Four copies at opacity 60 sit one pixel left, right, above and below the text's own place,
    // which is the layout moved by (1,1). They thicken the rim with the glow colour.
    const int offsets[4][2] = {{0, 1}, {2, 1}, {1, 0}, {1, 2}};
    for (const auto& o : offsets) {
        Gdiplus::RectF box = Moved(layout, x + o[0], y + o[1]);
        g.DrawString(text.c_str(), length, &font, box, &format, &rim);
    }
    Gdiplus::SolidBrush ink(Argb(style.textColor, 254));
    Gdiplus::RectF box = Moved(layout, x + 1, y + 1);
    g.DrawString(text.c_str(), length, &font, box, &format, &ink);
    g.SetTextRenderingHint(hint);
}

void DrawHaloText(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Rect& layout,
                  const HaloTextStyle& style) {
    // As in DrawGlowText, c is at least 1 so the reduced size never divides by zero.
    const int W = layout.Width, H = layout.Height, c = std::max(style.blur, 1);
    if (W <= 0 || H <= 0 || text.empty()) return;
    std::unique_ptr<Gdiplus::FontFamily> family = FamilyOf(style.face);
    Gdiplus::StringFormat format;
    format.SetAlignment(style.horizontal);
    format.SetLineAlignment(style.vertical);
    const INT length = static_cast<INT>(text.size());
    // Builds the text as a path at `top` in the bitmap's own coordinates; the path takes the
    // family and size directly, so no Font object is needed.
    auto textPath = [&](Gdiplus::GraphicsPath& path, float top) {
        path.AddString(text.c_str(), length, family.get(), style.fontStyle, style.size,
                       Gdiplus::RectF(0, top, float(W), float(H)), &format);
    };

    // One bitmap serves both passes: first it holds the sharp source glyphs, then, after the
    // Clear, the enlarged halo and the final text.
    Gdiplus::Bitmap a(W, H, PixelFormat32bppARGB);
    Gdiplus::Graphics ag(&a);
    Smooth(ag);
    {
        Gdiplus::GraphicsPath path;
        // The source glyphs sit c/2 pixels down, which is 2 for blur 4 and 0 for blur 1.
        textPath(path, float(c / 2));
        Gdiplus::Pen pen(Argb(style.glowColor, 255), 1);
        Gdiplus::SolidBrush fill(Argb(style.glowColor, 255));
        ag.DrawPath(&pen, &path);
        ag.FillPath(&fill, &path);
    }
    const int smallW = std::max(W / c, 1), smallH = std::max(H / c, 1);
    Gdiplus::Bitmap reduced(smallW, smallH, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics rg(&reduced);
        Smooth(rg);
        rg.DrawImage(&a, 0, 0, smallW, smallH);
    }
    // Cleared to transparent before enlarging, so the sharp source glyphs do not stay under the
    // halo.
    ag.Clear(Gdiplus::Color(0, 0, 0, 0));
    ag.DrawImage(&reduced, 0, 0, W, H);
    {
        Gdiplus::GraphicsPath path;
        // The visible text is one pixel higher than the glyphs the halo was made from (c/2 - 1),
        // so the halo lies slightly below it.
        textPath(path, float(c / 2 - 1));
        // A 2-pixel glow-coloured stroke comes first, then a 1-pixel text-coloured stroke and the
        // fill, so a light outline stays around the dark glyphs.
        Gdiplus::Pen glowPen(Argb(style.glowColor, 200), 2), inkPen(Argb(style.textColor, 254), 1);
        Gdiplus::SolidBrush fill(Argb(style.textColor, 255));
        ag.DrawPath(&glowPen, &path);
        ag.DrawPath(&inkPen, &path);
        ag.FillPath(&fill, &path);
    }
    g.DrawImage(&a, layout.X, layout.Y, W, H);
}

} // namespace moban::skin
