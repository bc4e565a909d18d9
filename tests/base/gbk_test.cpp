#include "base/gbk.h"
#include "base/gbk_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moban {
namespace {

TEST(GbkStepping, CharacterLengths) {
    struct Case {
        std::string text;
        std::size_t pos;
        std::size_t length;
    } cases[] = {
        {"a", 0, 1},
        {"\xD6\xD0", 0, 2},         // 中
        {"\x81\x5C", 0, 2},         // trail byte is "\"
        {"\x95\x32\x82\x36", 0, 4}, // U+20000
        {"\x81\x30\x81", 0, 1},     // four-byte form cut short
        {"\x81\x30", 0, 1},
        {"\x81", 0, 1},     // lead byte at the end
        {"\x81\x20", 0, 1}, // not a trail byte
        {"\x81\x7F", 0, 1},
        {"\xFF\x41", 0, 1},
        {"\x80\x41", 0, 1},
        {"\x81\x30\x20\x30", 0, 1}, // third byte is no lead byte
        {"ab", 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharLengthAt(c.text, c.pos), c.length) << testing::PrintToString(c.text);
    }
}

TEST(GbkStepping, SearchesSkipTrailBytes) {
    // 乗 is 81 5C: its second byte must not be taken for a separator.
    std::string path = "D:\\\x81\x5C\\\x81\x5C";
    EXPECT_EQ(FindByteChar(path, '\\'), 2u);
    EXPECT_EQ(FindByteChar(path, '\\', 3), 5u);
    EXPECT_EQ(FindLastByteChar(path, '\\'), 5u);
    EXPECT_EQ(FindLastByteChar("\x81\x5C", '\\'), std::string::npos);
    EXPECT_EQ(FindByteChar("\x95\x32\x82\x36"
                           "2",
                           '2'),
              4u);
    EXPECT_EQ(FindByteChar("abc", 'x'), std::string::npos);
}

TEST(GbkStepping, AsciiLowerLeavesTrailBytes) {
    // 81 41 has trail byte "A".
    EXPECT_EQ(AsciiLower("AbC\x81\x41Z"), "abc\x81\x41z");
}

// The find scanner's inline stepping takes the code page's own boundaries: the same
// length as CharLengthAt for every first byte, with every kind of byte after it, at the
// end of the text and before it.
TEST(GbkStepping, ScanCharLengthAgreesWithCharLengthAt) {
    const unsigned char after[] = {0x00, 0x20, 0x30, 0x39, 0x3A, 0x40, 0x41, 0x5C,
                                   0x7E, 0x7F, 0x80, 0x81, 0xA1, 0xFE, 0xFF};
    for (int b = 0; b < 256; ++b) {
        std::vector<std::string> texts = {std::string(1, char(b))};
        for (unsigned char t : after) {
            texts.push_back({char(b), char(t)});
            texts.push_back({char(b), char(t), 'x'});
            for (unsigned char u : after) {
                texts.push_back({char(b), '0', char(u)});
                texts.push_back({char(b), '0', char(t), char(u)});
            }
        }
        for (const std::string& text : texts) {
            const auto* s = reinterpret_cast<const unsigned char*>(text.data());
            ASSERT_EQ(ScanCharLength(s, text.size(), 0), CharLengthAt(text, 0)) << testing::PrintToString(text);
        }
    }
}

// The sixteen-byte skip of the find scanner lands where stepping one character at a
// time lands, whatever mix of runs the text holds: the euro sign, 0xFF and a lead byte
// without a trail byte inside runs of hanzi included.
TEST(GbkStepping, ScanBoundaryAtOrAfterMatchesSteppingOneCharacterAtATime) {
    const std::string pieces[] = {"abc",  "\xD6\xD0\xCE\xC4", "\x95\x32\x82\x36", "\x81\x5C", "\xFF",
                                  "\x80", "\xD6\xD0\xD6",     "\x81\x30\xD6\xD0"};
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += pieces[(i * 7 + i / 5) % std::size(pieces)];
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t slow = 0;
    for (std::size_t target = 0; target <= text.size(); ++target) {
        while (slow < target)
            slow = NextCharPos(text, slow);
        ASSERT_EQ(ScanBoundaryAtOrAfter(s, text.size(), 0, target), slow) << "target " << target;
    }
}

TEST(GbkSuffix, TrailBytesNeverEndAWholeSuffix) {
    EXPECT_TRUE(EndsWithChar("a\\", '\\'));
    EXPECT_FALSE(EndsWithChar("\x81\x5C", '\\')); // the "\" is a trail byte
    EXPECT_TRUE(EndsWithWhole("ab.txt", ".txt"));
    EXPECT_FALSE(EndsWithWhole("\x81"
                               "ab",
                               "ab")); // "\x81a" is one character
    EXPECT_FALSE(EndsWithWhole("\xD6\x5C"
                               "a",
                               "\x5C"
                               "a")); // starts on the trail byte
    EXPECT_TRUE(IsCharBoundary("\xD6\xD0"
                               "a",
                               2));
    EXPECT_FALSE(IsCharBoundary("\xD6\xD0"
                                "a",
                                1));
}

} // namespace
} // namespace moban
