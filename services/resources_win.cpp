/*
 * Reads raw data resources out of the running executable and decodes picture bytes with GDI+,
 * which is started lazily on first use. A picture goes from bytes to a memory stream, is decoded
 * there, and is then redrawn into a standalone 32-bit ARGB bitmap. The GDI variant turns that
 * bitmap into an HBITMAP whose BitmapHandle deletes it.
 */
#include "services/resources_win.h"

#include <shlwapi.h>

#include <mutex>

namespace moban {

std::string LoadResourceBytes(int id) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!info) return {};
    HGLOBAL handle = LoadResource(module, info);
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) return {};
    // The resource memory stays with the module; copying it into a string gives the caller bytes
    // of its own, exactly SizeofResource long.
    return std::string(static_cast<const char*>(data), SizeofResource(module, info));
}

bool EnsureGdiplus() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        // A failed start is remembered, so every later call returns false without trying again.
        started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    });
    return started;
}

namespace {

struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};

} // namespace

// GDI+ reads an image from its stream lazily, so the decoded picture is copied into a bitmap
// of its own before the stream goes away.
std::unique_ptr<Gdiplus::Bitmap> DecodePicture(std::string_view bytes) {
    if (bytes.empty() || !EnsureGdiplus()) return nullptr;
    std::unique_ptr<IStream, StreamRelease> stream(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    // Each early return releases the stream through StreamRelease and frees any bitmap already
    // made.
    if (!stream) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromStream(stream.get()));
    if (!source || source->GetLastStatus() != Gdiplus::Ok) return nullptr;
    UINT width = source->GetWidth();
    UINT height = source->GetHeight();
    if (width == 0 || height == 0) return nullptr;
    auto copy =
        std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppARGB);
    if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
    {
        Gdiplus::Graphics graphics(copy.get());
        if (graphics.DrawImage(source.get(), 0, 0, static_cast<INT>(width), static_cast<INT>(height)) != Gdiplus::Ok)
            return nullptr;
    }
    return copy;
}

BitmapHandle DecodePictureToHBitmap(std::string_view bytes) {
    std::unique_ptr<Gdiplus::Bitmap> picture = DecodePicture(bytes);
    if (!picture) return nullptr;
    HBITMAP bitmap = nullptr;
    // Transparent pixels of the picture are laid over opaque black in the HBITMAP.
    if (picture->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &bitmap) != Gdiplus::Ok) return nullptr;
    return BitmapHandle(bitmap);
}

} // namespace moban
