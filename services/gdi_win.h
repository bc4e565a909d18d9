#pragma once
// Scoped owners of GDI resources. Everything the program creates with GDI is held by one
// of these, so an early return or a failed step never leaks a handle; none can be copied.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace moban {

// The header of a 32-bit picture of width x height pixels, rows top down: the layout of every
// picture the program draws into itself.
inline BITMAPINFO TopDownBitmapInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// One GDI object (font, brush, pen, bitmap, region), deleted with its owner.
// It must not be selected into a DC when the owner ends: a Selection restores first.
template <class Handle> class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle h) : h_(h) {}
    ~GdiObject() { Reset(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.h_, nullptr));
        return *this;
    }

    void Reset(Handle h = nullptr) {
        if (h_ && h_ != h) DeleteObject(h_);
        h_ = h;
    }
    Handle Get() const { return h_; }
    Handle Release() { return std::exchange(h_, nullptr); }
    explicit operator bool() const { return h_ != nullptr; }

private:
    Handle h_ = nullptr;
};

using FontOwner = GdiObject<HFONT>;
using BrushOwner = GdiObject<HBRUSH>;
using PenOwner = GdiObject<HPEN>;
using BitmapOwner = GdiObject<HBITMAP>;
using RegionOwner = GdiObject<HRGN>;

// A window's DC (client area, or the whole window with its frame), released to it.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd, bool wholeWindow = false)
        : hwnd_(hwnd), dc_(wholeWindow ? GetWindowDC(hwnd) : GetDC(hwnd)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND hwnd_;
    HDC dc_;
};

// BeginPaint ... EndPaint for one WM_PAINT.
class PaintDc {
public:
    explicit PaintDc(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &ps_); }
    ~PaintDc() { EndPaint(hwnd_, &ps_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    HDC Get() const { return dc_; }
    const RECT& Dirty() const { return ps_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_ = nullptr;
};

// A memory DC made compatible with another DC (or the screen when `like` is null).
class MemoryDc {
public:
    MemoryDc() = default;
    explicit MemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
    ~MemoryDc() { Reset(); }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    MemoryDc(MemoryDc&& other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
    MemoryDc& operator=(MemoryDc&& other) noexcept {
        if (this != &other) {
            Reset();
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    void Reset() {
        if (dc_) DeleteDC(dc_);
        dc_ = nullptr;
    }
    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_ = nullptr;
};

// Selects an object into a DC for a scope and puts the previous one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~Selection() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// An off-screen picture with its own memory DC, kept between paints and rebuilt only
// when the size asked for changes. Either compatible with a DC or a 32-bit top-down
// DIB section whose pixels (BGRA) can be reached directly.
class BackBuffer {
public:
    BackBuffer() = default;
    ~BackBuffer() { Reset(); }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Compatible with `like`; false when it cannot be made (the old picture is gone then).
    bool Ensure(HDC like, int width, int height) {
        if (dc_ && !dib_ && width == width_ && height == height_) return true;
        Reset();
        if (width <= 0 || height <= 0) return false;
        dc_ = CreateCompatibleDC(like);
        HBITMAP bitmap = dc_ ? CreateCompatibleBitmap(like, width, height) : nullptr;
        return Adopt(bitmap, width, height, false);
    }
    // A 32-bit DIB section; Bits() points at width*height BGRA pixels, rows top down.
    bool EnsureDib(int width, int height) {
        if (dc_ && dib_ && width == width_ && height == height_) return true;
        Reset();
        if (width <= 0 || height <= 0) return false;
        BITMAPINFO info = TopDownBitmapInfo(width, height);
        dc_ = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0) : nullptr;
        return Adopt(bitmap, width, height, true);
    }
    void Reset() {
        if (dc_) {
            if (oldBitmap_) SelectObject(dc_, oldBitmap_);
            DeleteDC(dc_);
        }
        if (bitmap_) DeleteObject(bitmap_);
        dc_ = nullptr;
        bitmap_ = nullptr;
        oldBitmap_ = nullptr;
        bits_ = nullptr;
        width_ = height_ = 0;
        dib_ = false;
    }

    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    // Whether this picture already holds all of `picture` with its top left corner at (x, y):
    // both must be DIB sections (false otherwise, as for a place outside this picture). A
    // copy that would change nothing can then be left out.
    bool Holds(int x, int y, const BackBuffer& picture) const {
        if (!bits_ || !picture.bits_ || x < 0 || y < 0 || x + picture.width_ > width_ || y + picture.height_ > height_)
            return false;
        GdiFlush(); // drawing still queued by GDI must reach the bits first
        const auto* mine = static_cast<const std::uint32_t*>(bits_);
        const auto* theirs = static_cast<const std::uint32_t*>(picture.bits_);
        const std::size_t row = static_cast<std::size_t>(picture.width_) * 4;
        for (int r = 0; r < picture.height_; ++r)
            if (std::memcmp(mine + static_cast<std::size_t>(y + r) * width_ + x,
                            theirs + static_cast<std::size_t>(r) * picture.width_, row) != 0)
                return false;
        return true;
    }
    void* Bits() const { return bits_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    bool Adopt(HBITMAP bitmap, int width, int height, bool dib) {
        if (!bitmap) {
            Reset();
            return false;
        }
        bitmap_ = bitmap;
        oldBitmap_ = SelectObject(dc_, bitmap);
        width_ = width;
        height_ = height;
        dib_ = dib;
        if (!dib) bits_ = nullptr;
        return true;
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    void* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool dib_ = false;
};

} // namespace moban
