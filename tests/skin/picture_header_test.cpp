/*
 * Tests ReadPictureSize, which reads width and height from PNG, GIF, BMP and JPEG headers built by
 * hand. The Be and Le helpers lay out the big-endian and little-endian fields that each format
 * uses. Headers cut short before the size, non-pictures and empty input must all give nullopt.
 */
#include "skin/picture_header.h"

#include <gtest/gtest.h>

#include <string>

namespace moban {
namespace {

// Writes the low n bytes of v, most significant first. For example, Be(13, 4) gives 00 00 00 0D.
std::string Be(unsigned long v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}
// Writes the low n bytes of v, least significant first. For example, Le(640, 2) gives 80 02.
std::string Le(unsigned long v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

TEST(PictureHeader, SizesOfTheFourFormatsWithoutDecoding) {
    // The PNG header is the 8-byte signature, the IHDR length 13, "IHDR", then width and height,
    // each four bytes big-endian.
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Be(13, 4) + "IHDR" + Be(10000, 4) + Be(5000, 4);
    std::string gif = std::string("GIF89a") + Le(640, 2) + Le(480, 2);
    // After "BM" and 16 filler bytes, the width sits at offset 18 and the height at 22. The height
    // is a two's complement negative, and the expected height is 3000.
    std::string bmp = std::string("BM") + std::string(16, '\0') + Le(4000, 4) + Le(0xFFFFF448, 4); // height -3000
    // JPEG: SOI, an APP0 segment to skip, then the frame header with height 3000, width 4000.
    std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + Be(16, 2) + std::string(14, 'j') +
                       std::string("\xFF\xC0", 2) + Be(17, 2) + "\x08" + Be(3000, 2) + Be(4000, 2) + "\x03";
    struct Case {
        std::string bytes;
        unsigned long long w, h;
    } cases[] = {{png, 10000, 5000}, {gif, 640, 480}, {bmp, 4000, 3000}, {jpeg, 4000, 3000}};
    for (const Case& c : cases) {
        std::optional<PictureSize> size = ReadPictureSize(c.bytes);
        // The first three bytes in the failure message show which format failed.
        ASSERT_TRUE(size) << c.bytes.substr(0, 3);
        EXPECT_EQ(size->width, c.w);
        EXPECT_EQ(size->height, c.h);
    }
    // Cut short before the size, or not a picture at all.
    EXPECT_FALSE(ReadPictureSize(png.substr(0, 20)));
    // The APP0 length 16 counts its own two bytes plus the 14 filler bytes, so the frame header
    // starts at byte 20 and the height at 25. Cutting at 26 keeps only the first height byte.
    EXPECT_FALSE(ReadPictureSize(jpeg.substr(0, 26)));
    EXPECT_FALSE(ReadPictureSize("not really a jpeg"));
    EXPECT_FALSE(ReadPictureSize(""));
}

} // namespace
} // namespace moban
