#pragma once
// The pixel size a picture declares in its header (JPEG, PNG, GIF, BMP), read without
// decoding it, so an oversized picture is refused before its pixels take any memory.
#include <optional>
#include <string_view>

namespace moban {

struct PictureSize {
    unsigned long long width = 0, height = 0;
};

// nullopt when the format is not one of the four or the header is cut short.
std::optional<PictureSize> ReadPictureSize(std::string_view bytes);

} // namespace moban
