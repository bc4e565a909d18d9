#pragma once
// The program's one picture decoder and encoder (GDI+), and GDI+'s start and stop.
#include <windows.h>
// GDI+ needs the COM stream declarations, which WIN32_LEAN_AND_MEAN leaves out of <windows.h>.
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <string_view>

namespace moban {

// A picture with more pixels than this is refused before its pixels are decoded: a
// 32-bit copy of it would take more memory than the program should hold (160 MB here).
inline constexpr unsigned long long kMaxPicturePixels = 40ull * 1000 * 1000;

// Starts GDI+ for the process once; later calls report whether it runs. SkinShutdown
// stops it (StopGdiplus); a call after that starts it again.
bool EnsureGdiplus();
void StopGdiplus();

enum class PictureError { None, Empty, NotAPicture, TooLarge, OutOfMemory };

// Decodes picture bytes (JPEG, PNG, BMP, GIF: whatever GDI+ reads) into a 32-bit
// premultiplied bitmap of its own that no longer refers to the bytes; null on failure,
// with the reason in *error when asked.
std::unique_ptr<Gdiplus::Bitmap> DecodePicture(std::string_view bytes, PictureError* error = nullptr);
// The bitmap as PNG bytes; "" on failure.
std::string EncodePng(Gdiplus::Bitmap& bitmap);

} // namespace moban
