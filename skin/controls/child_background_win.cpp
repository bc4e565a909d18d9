#include "skin/controls/child_background_win.h"

#include <vector>

#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

namespace {

constexpr int kOutsideVeilOpacity = 30;

HBITMAP NewDib(int width, int height, void** bits) {
    BITMAPINFO info = TopDownBitmapInfo(width, height);
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// A solid colour laid over the pixels, byte by byte: a GDI+ surface for one fill costs more
// than the fill itself.
void Veil(void* bits, int width, int height, COLORREF color, int opacity) {
    const int keep = 255 - opacity;
    const int b = GetBValue(color) * opacity, g = GetGValue(color) * opacity, r = GetRValue(color) * opacity;
    auto* p = static_cast<BYTE*>(bits);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i, p += 4) {
        p[0] = static_cast<BYTE>((b + p[0] * keep) / 255);
        p[1] = static_cast<BYTE>((g + p[1] * keep) / 255);
        p[2] = static_cast<BYTE>((r + p[2] * keep) / 255);
        p[3] = 255;
    }
}

// A child no skinned window holds still gets a usable, light picture.
HBITMAP OutsideBitmap(HWND child) {
    RECT rc;
    GetWindowRect(child, &rc);
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    void* bits = nullptr;
    HBITMAP bitmap = width > 0 && height > 0 ? NewDib(width, height, &bits) : nullptr;
    if (!bitmap) return nullptr;
    memset(bits, 0xFF, static_cast<size_t>(width) * height * 4);
    if (const std::optional<COLORREF> ground = Engine().globals.backgroundColor)
        Veil(bits, width, height, *ground, kOutsideVeilOpacity);
    return bitmap;
}

} // namespace

HBITMAP ChildBackgroundBitmap(HWND child) {
    if (!child || !FindOwnerSkinWindow(child)) return child ? OutsideBitmap(child) : nullptr;
    BackBuffer behind;
    ComposeControlBackground(child, behind);
    if (!behind || !behind.Bits()) return nullptr;
    const int width = behind.Width(), height = behind.Height();
    void* bits = nullptr;
    HBITMAP bitmap = NewDib(width, height, &bits);
    if (!bitmap) return nullptr;
    memcpy(bits, behind.Bits(), static_cast<size_t>(width) * height * 4);
    const VeilColor veil = ControlVeil(child, true);
    if (veil.opacity > 0) Veil(bits, width, height, veil.color, veil.opacity);
    return bitmap;
}

HBRUSH ChildBackgroundBrush(HWND child) {
    HBITMAP bitmap = ChildBackgroundBitmap(child);
    if (!bitmap) return nullptr;
    DIBSECTION section{};
    HBRUSH brush = nullptr;
    if (GetObjectW(bitmap, sizeof section, &section) == sizeof section && section.dsBm.bmBits) {
        // A DIB pattern brush keeps its own copy of the pixels, so the bitmap can go now.
        brush = PatternBrushOfPixels(section.dsBm.bmBits, section.dsBm.bmWidth, section.dsBm.bmHeight);
    }
    DeleteObject(bitmap);
    return brush;
}

} // namespace moban::skin
