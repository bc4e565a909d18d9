#pragma once
// Text that stays readable over any picture: a soft blurred copy of the glyphs in a light
// colour lies behind the text. Statics of skinned dialogs and message-box titles use it.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>

namespace moban::skin {

struct GlowTextStyle {
    COLORREF textColor = 0;
    COLORREF glowColor = 0xFFFFFF;
    int blur = 4; // the glow is the text shrunk by this factor and scaled back up
    std::wstring face = L"宋体";
    int fontStyle = Gdiplus::FontStyleRegular;
    float size = 12;
    Gdiplus::StringAlignment horizontal = Gdiplus::StringAlignmentNear;
    Gdiplus::StringAlignment vertical = Gdiplus::StringAlignmentNear;
};

// One line per line of the text, cut with an ellipsis where it does not fit the rectangle;
// the glow and the text are drawn into `g` at the rectangle.
void DrawGlowText(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Rect& layout,
                  const GlowTextStyle& style = {});

// The message-box title: outlined glyphs blurred into a halo, then the text stroked and filled
// over it. Face "宋体" and size 13 unless given.
struct HaloTextStyle {
    COLORREF textColor = 0;
    COLORREF glowColor = 0xFFFFFF;
    int blur = 4;
    std::wstring face = L"宋体";
    int fontStyle = Gdiplus::FontStyleRegular;
    float size = 13;
    Gdiplus::StringAlignment horizontal = Gdiplus::StringAlignmentNear;
    Gdiplus::StringAlignment vertical = Gdiplus::StringAlignmentNear;
};
void DrawHaloText(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Rect& layout,
                  const HaloTextStyle& style = {});

} // namespace moban::skin
