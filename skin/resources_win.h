#pragma once
// The program's own resources (pictures stored in the .exe). Pictures are decoded by the
// skin's decoder (skin/picture_win.h), the program's only one.
#include <windows.h>

#include "skin/picture_win.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace moban {

// The bytes of an RCDATA resource of this program; "" when there is none with that id.
std::string LoadResourceBytes(int id);

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// Decoded picture bytes as a GDI bitmap; null on failure.
BitmapHandle DecodePictureToHBitmap(std::string_view bytes);

} // namespace moban
