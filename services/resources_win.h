#pragma once
// The program's own resources (pictures stored in the .exe) and picture decoding through GDI+.
#include <windows.h>
// GDI+ needs the COM stream declarations, which WIN32_LEAN_AND_MEAN leaves out of <windows.h>.
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace moban {

// The bytes of an RCDATA resource of this program; "" when there is none with that id.
std::string LoadResourceBytes(int id);

// Starts GDI+ once per process (later calls only report the first result). It stays up until
// the process ends: pictures may be drawn until the very last window goes.
bool EnsureGdiplus();

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// Decode picture bytes (JPEG, and whatever else GDI+ reads: BMP, GIF, PNG); null on failure.
// The results do not refer to `bytes` afterwards.
std::unique_ptr<Gdiplus::Bitmap> DecodePicture(std::string_view bytes);
BitmapHandle DecodePictureToHBitmap(std::string_view bytes);

} // namespace moban
