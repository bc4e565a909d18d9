/*
 * Reads a picture's width and height from the first bytes of its header without decoding it.
 * ReadPictureSize tells the format from its signature and reads fixed offsets for PNG, GIF and
 * BMP. JPEG needs JpegSize to walk the marker segments until it reaches a frame header.
 */
#include "skin/picture_header.h"

#include <cstdint>
#include <cstdlib>

namespace moban {

namespace {

unsigned Byte(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned long Be16(std::string_view b, size_t i) { return (Byte(b, i) << 8) | Byte(b, i + 1); }
unsigned long Be32(std::string_view b, size_t i) { return (Be16(b, i) << 16) | Be16(b, i + 2); }
unsigned long Le16(std::string_view b, size_t i) { return Byte(b, i) | (Byte(b, i + 1) << 8); }
// Sign-extended through int32_t, since BMP stores a negative height for rows kept top to bottom;
// ReadPictureSize then takes the absolute values.
long Le32(std::string_view b, size_t i) { return static_cast<int32_t>(Le16(b, i) | (Le16(b, i + 2) << 16)); }

std::optional<PictureSize> JpegSize(std::string_view b) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (Byte(b, i) != 0xFF) return std::nullopt;
        unsigned marker = Byte(b, i + 1);
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        // Start, restart and TEM markers have no length field, so only the two marker bytes are
        // skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        unsigned long length = Be16(b, i + 2);
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > b.size()) return std::nullopt;
            // A frame header holds its height at i+5 and width at i+7: with i = 2, the last byte
            // read is at 10, hence the i+9 bound.
            return PictureSize{Be16(b, i + 7), Be16(b, i + 5)};
        }
        // Scan data or end of image before any frame header means no size. A length below 2 would
        // not move i forward.
        if (marker == 0xD9 || marker == 0xDA || length < 2) return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<PictureSize> ReadPictureSize(std::string_view b) {
    if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return PictureSize{Be32(b, 16), Be32(b, 20)};
    if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return PictureSize{Le16(b, 6), Le16(b, 8)};
    if (b.size() >= 26 && b.substr(0, 2) == "BM") {
        long width = Le32(b, 18), height = Le32(b, 22);
        return PictureSize{static_cast<unsigned long long>(std::labs(width)),
                           static_cast<unsigned long long>(std::labs(height))};
    }
    if (b.size() >= 4 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xD8) return JpegSize(b);
    return std::nullopt;
}

} // namespace moban
