#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "cards/card_codec.h"

namespace moban {
namespace {

using CardCodec::Decode;
using CardCodec::Encode;

// Values written by earlier versions of the program must keep reading back, so the
// keystream is pinned here byte for byte.
TEST(CardCodec, EncodesToTheFixedFormat) {
    struct Case {
        std::string text;
        std::string value;
    };
    const Case cases[] = {
        {"", ""},
        {"A", "50,"},
        {",", "3D,"}, // an empty name and content: the card value of a lone comma
        {std::string(8, '\0'), "11,8B,6A,77,B9,9C,57,C2,"},
        {"\xD5\xC5\xC8\xFD,\xC4\xD0", "C4,4E,A2,8A,95,58,87,"}, // 张三,男
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.text), c.value) << c.value;
        EXPECT_EQ(Decode(c.value), c.text) << c.value;
    }
}

TEST(CardCodec, RoundTripsAnyBytes) {
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    std::string longText; // past 256 bytes the keystream's index wraps
    while (longText.size() < 5000)
        longText += Gbk("第一章 风起\r\n他说：“走吧。”");
    const std::string cases[] = {
        Gbk("人物：张三\r\n年龄：二十"),
        "\x95\x32\x82\x36\x81\x30\x81\x30", // GB18030 four-byte characters
        allBytes,
        longText,
    };
    for (const std::string& text : cases) {
        std::string value = Encode(text);
        ASSERT_EQ(value.size(), text.size() * 3);
        EXPECT_EQ(Decode(value), text);
    }
}

TEST(CardCodec, DecodeToleratesAnyValue) {
    // Keystream bytes: 0x11, 0x8B, ... ; each expected byte is the pair read XOR those.
    struct Case {
        std::string value;
        std::string text;
    };
    const Case cases[] = {
        {"50", "A"},                                             // commas are optional
        {"5,0,", "A"},                                           // and ignored wherever they stand
        {"7a,", std::string(1, static_cast<char>(0x7A ^ 0x11))}, // lowercase digits
        {"5", std::string(1, static_cast<char>(0x05 ^ 0x11))},   // odd last digit alone
        {"500", std::string("A") + static_cast<char>(0x00 ^ 0x8B)},
        {"1G,", std::string(1, static_cast<char>(0x01 ^ 0x11))}, // a pair stops at a non-digit
        {"G1,", std::string(1, static_cast<char>(0x00 ^ 0x11))},
        {"\xFF\xFE,", std::string(1, static_cast<char>(0x11))},
        {",,,", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.value), c.text) << c.value;
}

} // namespace
} // namespace moban
