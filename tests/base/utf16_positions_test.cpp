#include "base/utf16_positions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/codepage.h"

namespace moban {
namespace {

// "a甲" then U+20000 (a surrogate pair, four GBK bytes), U+0E01 (one unit, four GBK
// bytes: GBK has no Thai) and "b".
const GbkString kMixed = Gbk("a甲\xF0\xA0\x80\x80\xE0\xB8\x81"
                             "b");

TEST(Utf16Positions, WholeCharactersBothWays) {
    ASSERT_EQ(kMixed.size(), 1u + 2 + 4 + 4 + 1);
    ASSERT_EQ(GbkToUtf16(kMixed).size(), 1u + 1 + 2 + 1 + 1);
    const struct {
        const char* what;
        TextRange units;
        TextRange bytes;
    } cases[] = {
        {"empty at the start", {0, 0}, {0, 0}}, {"the hanzi", {1, 2}, {1, 3}},
        {"the surrogate pair", {2, 4}, {3, 7}}, {"the BMP four-byte character", {4, 5}, {7, 11}},
        {"to the end", {0, 6}, {0, 12}},        {"caret at the end", {6, 6}, {12, 12}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16RangeToBytes(kMixed, c.units), c.bytes) << c.what;
        EXPECT_EQ(ByteRangeToUtf16(kMixed, c.bytes), c.units) << c.what;
    }
}

TEST(Utf16Positions, PositionsInsideACharacterWidenToIt) {
    // Half a surrogate pair, half a hanzi, a byte inside a four-byte form.
    EXPECT_EQ(Utf16RangeToBytes(kMixed, {3, 3}), (TextRange{3, 3}));
    EXPECT_EQ(Utf16RangeToBytes(kMixed, {3, 4}), (TextRange{3, 7}));
    EXPECT_EQ(Utf16RangeToBytes(kMixed, {2, 3}), (TextRange{3, 7}));
    EXPECT_EQ(ByteRangeToUtf16(kMixed, {2, 2}), (TextRange{1, 1}));
    EXPECT_EQ(ByteRangeToUtf16(kMixed, {2, 3}), (TextRange{1, 2}));
    EXPECT_EQ(ByteRangeToUtf16(kMixed, {5, 8}), (TextRange{2, 5}));
    // Past the end: clamped.
    EXPECT_EQ(Utf16RangeToBytes(kMixed, {5, 99}), (TextRange{11, 12}));
    EXPECT_EQ(ByteRangeToUtf16(kMixed, {99, 99}), (TextRange{6, 6}));
}

// Against the converter itself: every prefix of a long mixed text has as many units as
// the conversion of its bytes, including long ASCII runs walked in blocks.
TEST(Utf16Positions, AgreesWithTheConverterOnEveryBoundary) {
    const char* pieces[] = {"a",        "0123456789abcdef", "\r\n", "甲", "，", "\xF0\xA0\x80\x80", "\xE0\xB8\x81",
                            "\xC3\xA0", "\xE2\x82\xAC"};
    std::mt19937 random(7);
    std::string utf8;
    for (int i = 0; i < 400; ++i)
        utf8 += pieces[random() % std::size(pieces)];
    const GbkString text = Utf8ToGbk(utf8);
    std::size_t units = 0;
    for (std::size_t pos = 0; pos <= text.size(); pos = NextCharPos(text, pos)) {
        units = GbkToUtf16(GbkView(text).substr(0, pos)).size();
        ASSERT_EQ(ByteRangeToUtf16(text, {0, pos}), (TextRange{0, units})) << pos;
        ASSERT_EQ(Utf16RangeToBytes(text, {units, units}), (TextRange{pos, pos})) << pos;
        if (pos == text.size()) break;
    }
    EXPECT_EQ(units, GbkToUtf16(text).size());
}

} // namespace
} // namespace moban
