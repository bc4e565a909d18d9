/*
 * Measures the contrast of two colours by WCAG 2 relative luminance and picks a readable text
 * colour. AverageBgra reduces a picture to the single background colour that ReadableTextColor
 * compares against.
 */
#include "skin/readable_color.h"

#include <algorithm>
#include <cmath>

namespace moban {

namespace {

double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    // Converts an sRGB channel to linear light, using the WCAG threshold of 0.03928.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

double ContrastRatio(Rgb a, Rgb b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // For example, white on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableTextColor(Rgb wanted, Rgb background) {
    if (ContrastRatio(wanted, background) >= kReadableContrast) return wanted;
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

Rgb AverageBgra(const std::uint8_t* pixels, int width, int height, int stride) {
    // Nothing to average yields white.
    if (!pixels || width <= 0 || height <= 0) return {255, 255, 255};
    std::uint64_t sum[3] = {};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += 4) {
            // Pixels are in BGRA order, so red is at byte 2 and blue at byte 0; alpha is ignored.
            sum[0] += p[2];
            sum[1] += p[1];
            sum[2] += p[0];
        }
    }
    const std::uint64_t n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    return {static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
            static_cast<std::uint8_t>(sum[2] / n)};
}

} // namespace moban
