#include "skin/readable_color.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace moban {
namespace {

TEST(ReadableColor, ContrastMatchesTheGuidelinesFigures) {
    EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({119, 119, 119}, {255, 255, 255}), 4.48, 0.01); // #777 on white: just fails
    EXPECT_NEAR(ContrastRatio({118, 118, 118}, {255, 255, 255}), 4.54, 0.01); // #767676: the lightest grey that passes
    EXPECT_NEAR(ContrastRatio({0, 0, 255}, {255, 255, 255}), 8.59, 0.01);
}

TEST(ReadableColor, BlackStaysOnLightAndTurnsLightOnDark) {
    struct Case {
        Rgb background, expected;
    } cases[] = {
        {{255, 255, 255}, {0, 0, 0}},   // white
        {{192, 192, 192}, {0, 0, 0}},   // light grey
        {{70, 130, 180}, {0, 0, 0}},    // mid blue: black still reads (5.1:1)
        {{0, 0, 139}, {255, 255, 255}}, // dark blue
        {{0, 0, 0}, {255, 255, 255}},   // black
        {{128, 0, 0}, {255, 255, 255}}, // dark red
    };
    for (const Case& c : cases) {
        const Rgb got = ReadableTextColor({0, 0, 0}, c.background);
        EXPECT_EQ(got, c.expected) << int(c.background.r) << "," << int(c.background.g) << "," << int(c.background.b);
    }
    // A colour of the author's own that reads is kept.
    EXPECT_EQ(ReadableTextColor({255, 255, 0}, {0, 0, 0}), (Rgb{255, 255, 0}));
}

TEST(ReadableColor, EveryBackgroundGetsAReadableColour) {
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const Rgb background{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                             static_cast<std::uint8_t>(random())};
        const Rgb wanted{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                         static_cast<std::uint8_t>(random())};
        EXPECT_GE(ContrastRatio(ReadableTextColor(wanted, background), background), kReadableContrast);
    }
}

TEST(ReadableColor, AverageOfBgraRowsWithPadding) {
    // Two rows of two pixels, BGRA, each row padded to 12 bytes.
    const std::vector<std::uint8_t> pixels = {10, 20, 30, 255, 30, 40, 50, 255, 9, 9, 9, 9,
                                              50, 60, 70, 255, 70, 80, 90, 255, 9, 9, 9, 9};
    EXPECT_EQ(AverageBgra(pixels.data(), 2, 2, 12), (Rgb{60, 50, 40}));
}

} // namespace
} // namespace moban
