#pragma once
// Text the author can read on whatever colour or picture lies under it: the contrast of two
// colours as the web's accessibility guidelines (WCAG 2) measure it, and the text colour to
// use over a given background.
#include <cstdint>

namespace moban {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// 0 for black to 1 for white.
double RelativeLuminance(Rgb c);
// From 1 (the same) to 21 (black on white); the order of the two does not matter.
double ContrastRatio(Rgb a, Rgb b);

inline constexpr double kReadableContrast = 4.5;

// The wanted colour where it reads on the background; otherwise black or white, whichever
// reads better (one of them always reaches 4.5:1).
Rgb ReadableTextColor(Rgb wanted, Rgb background);

// The average colour of 32-bit BGRA pixels (rows of `stride` bytes), as the eye sees a
// label's background on the whole.
Rgb AverageBgra(const std::uint8_t* pixels, int width, int height, int stride);

} // namespace moban
