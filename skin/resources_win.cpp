/*
 * Reads RCDATA resources from the running executable and turns picture bytes into GDI bitmaps
 * through DecodePicture.
 */
#include "skin/resources_win.h"

namespace moban {

std::string LoadResourceBytes(int id) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!info) return {};
    HGLOBAL handle = LoadResource(module, info);
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) return {};
    // The bytes are copied into the string, so the result no longer refers to the resource memory.
    return std::string(static_cast<const char*>(data), SizeofResource(module, info));
}

BitmapHandle DecodePictureToHBitmap(std::string_view bytes) {
    std::unique_ptr<Gdiplus::Bitmap> picture = DecodePicture(bytes);
    if (!picture) return nullptr;
    HBITMAP bitmap = nullptr;
    if (picture->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &bitmap) != Gdiplus::Ok) return nullptr;
    return BitmapHandle(bitmap);
}

} // namespace moban
