#include "base/gbk.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace moban
