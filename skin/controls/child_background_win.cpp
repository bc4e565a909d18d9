#include "skin/controls/child_background_win.h"

#include <vector>

#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

namespace {

constexpr int kOutsideVeilOpacity = 30;

HBITMAP NewDib(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

void Veil(void* bits, int width, int height, COLORREF color, int opacity) {
    Gdiplus::Bitmap surface(width, height, width * 4, PixelFormat32bppRGB, static_cast<BYTE*>(bits));
    Gdiplus::Graphics g(&surface);
    Gdiplus::SolidBrush fill(Gdiplus::Color(ArgbFromColorref(color, opacity)));
    g.FillRectangle(&fill, 0, 0, width, height);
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
        const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
        const size_t pixels = static_cast<size_t>(width) * height * 4;
        std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + pixels);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(packed.data());
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = width;
        header->biHeight = -height;
        header->biPlanes = 1;
        header->biBitCount = 32;
        header->biCompression = BI_RGB;
        memcpy(packed.data() + sizeof(BITMAPINFOHEADER), section.dsBm.bmBits, pixels);
        brush = CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
    }
    DeleteObject(bitmap);
    return brush;
}

} // namespace moban::skin
