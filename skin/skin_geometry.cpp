/*
 * Computes the skin's window-free geometry and text rules. Caption flags become an ordered button
 * list, the strip is sized and laid out at the right of the client area, and points are hit-tested
 * against buttons, strip and resize edges. Other functions step hover fades per tick, place and
 * fade background pictures, sample an edge colour, shape the drop shadow, and measure and parse
 * popup menu items. No function keeps state; the caption path calls CaptionButtonKinds, then
 * LayoutCaptionStrip, then CaptionButtonAt on that layout.
 */
#include "skin/skin_geometry.h"

#include <algorithm>
#include <cmath>

namespace moban::skin {

uint32_t ArgbFromColorref(uint32_t colorref, int opacity) {
    // COLORREF keeps red in the low byte, so red and blue swap places; clamping keeps an
    // out-of-range opacity out of the colour bits. Example: 0x0000FF with 128 gives 0x80FF0000.
    uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
    auto a = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::vector<CaptionKind> CaptionButtonKinds(const CaptionFlags& flags) {
    std::vector<CaptionKind> kinds;
    // The push order fixes left-to-right order, so close, when set, is always the rightmost
    // button.
    if (flags.help) kinds.push_back(CaptionKind::Help);
    if (flags.menu) kinds.push_back(CaptionKind::Menu);
    if (flags.minimize) kinds.push_back(CaptionKind::Minimize);
    if (flags.maximize) kinds.push_back(CaptionKind::Maximize);
    if (flags.close) kinds.push_back(CaptionKind::Close);
    return kinds;
}

int CaptionButtonWidth(CaptionKind kind) { return kind == CaptionKind::Close ? kCloseButtonWidth : kButtonWidth; }

int CaptionStripWidth(const std::vector<CaptionKind>& kinds) {
    if (kinds.empty()) return 0;
    int sum = 0;
    for (CaptionKind k : kinds)
        sum += CaptionButtonWidth(k);
    // Example: minimize, maximize, close give 26+26+38 = 90, plus 2 gaps and 3 margin = 95.
    return sum + static_cast<int>(kinds.size()) - 1 + 3;
}

CaptionLayout LayoutCaptionStrip(const std::vector<CaptionKind>& kinds, int clientWidth) {
    CaptionLayout layout;
    int width = CaptionStripWidth(kinds);
    // Example: width 95 in a 500-wide client puts the strip at x 406, reaching to 501.
    layout.strip = {clientWidth - width + 1, 0, width, kStripHeight};
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Buttons sit at a fixed 27 pitch from strip.x + 2, one pixel down, so position depends
        // only on index; close alone gets the wider hit rectangle.
        int w = kinds[i] == CaptionKind::Close ? kCloseButtonHitWidth : kButtonWidth;
        layout.buttons.push_back(
            {layout.strip.x + 2 + kButtonPitch * static_cast<int>(i), layout.strip.y + 1, w, kButtonHeight});
    }
    return layout;
}

int CaptionButtonAt(const CaptionLayout& layout, int x, int y) {
    for (size_t i = 0; i < layout.buttons.size(); ++i)
        if (layout.buttons[i].Contains(x, y)) return static_cast<int>(i) + 1;
    return 0;
}

bool PointInButtonStrip(const IRect& strip, int x, int y) {
    // Right and bottom edges are inclusive and the band reaches 2 pixels left of the strip; a
    // zero-width strip never matches.
    return strip.w > 0 && x >= strip.x - 2 && x <= strip.x + strip.w && y >= 0 && y <= strip.h;
}

bool PressInButtonStrip(const IRect& strip, int x, int y) {
    // Rows above y 3 are left to the frame.
    return strip.w > 0 && x >= strip.x && x <= strip.x + strip.w && y >= 3 && y <= strip.h;
}

ResizeZone ResizeZoneAt(int W, int H, int x, int y, int b) {
    // Side zones exclude about 10 pixels at each corner. Example in 400 x 300: (2,150) gives
    // 0xF001 SizeWE; (5,5) misses both middles and falls to the top-left corner 0xF004; (5,150)
    // matches nothing.
    const bool middleY = y >= 11 && y < H - 10;
    const bool middleX = x >= 11 && x < W - 10;
    if (x <= b && middleY) return {0xF001, CursorKind::SizeWE};
    if (x >= W - b && middleY) return {0xF002, CursorKind::SizeWE};
    if (middleX && y <= b) return {0xF003, CursorKind::SizeNS};
    if (middleX && y >= H - b) return {0xF006, CursorKind::SizeNS};
    if (x <= 10 && y <= 10) return {0xF004, CursorKind::SizeNWSE};
    if (x >= W - 10 && y <= 10) return {0xF005, CursorKind::SizeNESW};
    if (x <= 10 && y >= H - 10) return {0xF007, CursorKind::SizeNESW};
    if (x >= W - 10 && y >= H - 10) return {0xF008, CursorKind::SizeNWSE};
    return {};
}

std::vector<FadeDraw> AdvanceFades(HoverFade& in, HoverFade& out) {
    std::vector<FadeDraw> draws;
    // A button of 0 means no fade; step stops at 8, so fade-in climbs 30..240 and fade-out falls
    // 210..0.
    if (in.button >= 1 && in.step <= kFadeSteps - 1) {
        ++in.step;
        draws.push_back({in.button, kFadeStepIntensity * in.step});
    }
    if (out.button >= 1 && out.step <= kFadeSteps - 1) {
        ++out.step;
        draws.push_back({out.button, kFadeStepIntensity * kFadeSteps - kFadeStepIntensity * out.step});
    }
    return draws;
}

Placement PlacePicture(int mode, int W, int H, int w, int h) {
    switch (mode) {
    // Centred modes divide by 2 with truncation; unknown modes fall back to mode 0's top-left
    // placement.
    case 0: return {{0, 0, w, h}};
    case 1: return {{W - w, 0, w, h}};
    case 2: return {{(W - w) / 2, (H - h) / 2, w, h}};
    case 3: return {{0, 0, W, H}};
    case 4: return {{0, 0, W, h}, true};
    case 5: return {{0, H - h, w, h}};
    case 6: return {{W - w, H - h, w, h}};
    case 7: return {{(W - w) / 2, H - h, w, h}};
    case 8: return {{W - w, (H - h) / 2, w, h}};
    case 9: return {{(W - w) / 2, 0, w, h}};
    case 10: return {{0, (H - h) / 2, w, h}};
    default: return {{0, 0, w, h}};
    }
}

EdgeFade EdgeFadeBands(int W, int H, bool left) {
    EdgeFade fade;
    // Example: W 200, H 100 give depth 60, side x 141 and bottom y 41.
    fade.depth = static_cast<int>(std::floor(0.3 * W));
    int f = fade.depth;
    fade.side = left ? IRect{0, 0, f, H} : IRect{W - f + 1, 0, f, H};
    fade.bottom = {0, H - f + 1, W, f};
    return fade;
}

uint32_t AverageEdgeColor(int width, int height, const std::function<uint32_t(int, int)>& pixel, int samples,
                          std::mt19937& random) {
    // Returns black for an empty picture or no samples, which also avoids dividing by zero.
    if (width <= 0 || height <= 0 || samples <= 0) return 0;
    // The bounds reach one past the last column and row; those points read the edge pixel.
    std::uniform_int_distribution<int> xs(width - width / 10, width);
    // Rows start at 1, so the top row is never sampled.
    std::uniform_int_distribution<int> ys(1, height);
    uint64_t r = 0, g = 0, b = 0;
    for (int i = 0; i < samples; ++i) {
        int x = std::min(xs(random), width - 1);
        int y = std::min(ys(random), height - 1);
        uint32_t c = pixel(x, y);
        r += c & 0xFF;
        g += (c >> 8) & 0xFF;
        b += (c >> 16) & 0xFF;
    }
    auto n = static_cast<uint64_t>(samples);
    // Each channel average truncates; the result stays in COLORREF byte order.
    return static_cast<uint32_t>((r / n) | ((g / n) << 8) | ((b / n) << 16));
}

FRect ShadowShapeRect(int W, int H, int d, bool square, int sides) {
    if (sides == static_cast<int>(ShadowSides::Plate)) return {0, 0, float(W), float(H)};
    // Example d 10: low = round(1.5) = 2, square shape {12, 12, W-24, H-24}; otherwise x is 13 and
    // y 10+round(1.8) = 12.
    const int low = static_cast<int>(std::lround(0.15 * d));
    if (square) return {float(d + 2), float(d + low), float(W - 2 * d - 4), float(H - 2 * d - 2 - low)};
    return {float(d + 3), float(d + std::lround(0.18 * d)), float(W - 2 * d - 4), float(H - 2 * d - 2 - low)};
}

ISize ShadowBlurSize(int W, int H, int d) {
    // The divisor is at least 1 and each side at least 1. Example W 300, d 10: n 6, width 50.
    double n = std::max(1.0, 0.6 * d);
    return {std::max(1, static_cast<int>(std::floor(W / n))), std::max(1, static_cast<int>(std::floor(H / n)))};
}

std::optional<MenuCommand> DecodeMenuCommand(unsigned command) {
    // Example: 30012 decodes to menu 3, item 12.
    if (command < 10000) return std::nullopt;
    return MenuCommand{static_cast<int>(command / 10000), static_cast<int>(command % 10000)};
}

ISize MenuItemSize(const MenuItemText& text, bool separator) {
    if (separator) return {kMenuIconColumn + 8, kMenuSeparatorHeight};
    // Caption, then a gap of two ems before the shortcut, then the arrow's room.
    const int gap = text.shortcutWidth > 0 ? std::max(24, 2 * text.textHeight) : 0;
    // Example: caption 80, shortcut 40, text height 16: gap 32, width 22+6+80+32+40+22 = 202,
    // height 24.
    const int width = kMenuIconColumn + 6 + std::max(0, text.captionWidth) + gap + std::max(0, text.shortcutWidth) + 22;
    return {width, std::max(kMenuMinItemHeight, text.textHeight + 8)};
}

MenuCaptionParts SplitMenuCaption(std::wstring_view text) {
    const size_t tab = text.find(L'\t');
    // Only the first tab splits; later tabs stay in the shortcut.
    if (tab == std::wstring_view::npos) return {std::wstring(text), {}};
    return {std::wstring(text.substr(0, tab)), std::wstring(text.substr(tab + 1))};
}

wchar_t MenuMnemonic(std::wstring_view caption) {
    // The bound ignores a trailing ampersand. Example: "Save &&Exit &As" skips the doubled pair
    // and returns 'A'.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            ++i;
            continue;
        }
        wchar_t key = caption[i + 1];
        if (key >= L'a' && key <= L'z') key = static_cast<wchar_t>(key - L'a' + L'A');
        return key;
    }
    return 0;
}

} // namespace moban::skin
