#include "base/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "base/codepage_backend.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace moban {
namespace {

// UTF-8 text, its bytes in our GBK form; each row converts both ways on both backends.
struct RoundTrip {
    const char* utf8;
    std::string gbk;
};

const RoundTrip kRoundTrips[] = {
    {"", ""},
    {"abc\r\n", "abc\r\n"},
    {"中文，第一章", "\xD6\xD0\xCE\xC4\xA3\xAC\xB5\xDA\xD2\xBB\xD5\xC2"},
    {"乗", "\x81\x5C"},
    {"€", "\x80"},                  // code page 936 keeps the euro sign in one byte
    {"\u0080", "\x81\x30\x81\x30"}, // first four-byte form
    {"\u3400", "\x81\x39\xEE\x39"}, // CJK extension A, not in GBK
    {"\uFFFF", "\x84\x31\xA4\x39"}, // last four-byte form below U+10000
    {"𐀀", "\x90\x30\x81\x30"},      // U+10000
    {"𠀀", "\x95\x32\x82\x36"},     // U+20000, a rare hanzi
    {"😀", "\x94\x39\xFC\x36"},
    {"\U0010FFFF", "\xE3\x32\x9A\x35"},
    {"\uE000", "\xAA\xA1"}, // user-defined area
    {"a😀中\u3400b", "a\x94\x39\xFC\x36\xD6\xD0\x81\x39\xEE\x39"
                    "b"},
};

TEST(Codepage, RoundTripsThroughUtf8AndUtf16) {
    for (const RoundTrip& r : kRoundTrips) {
        SCOPED_TRACE(r.utf8);
        EXPECT_EQ(Utf8ToGbk(r.utf8), r.gbk);
        EXPECT_EQ(GbkToUtf8(r.gbk), r.utf8);
        EXPECT_EQ(Utf16ToGbk(GbkToUtf16(r.gbk)), r.gbk);
    }
}

TEST(Codepage, LongMixedTextSurvivesWhole) {
    // Long enough to be converted in several pieces, with refusals scattered through them.
    std::string utf8;
    for (int i = 0; i < 5000; ++i)
        utf8 += i % 7 == 0 ? "𠀀乗\uE001" : "中a\u9FA6";
    std::string gbk = Utf8ToGbk(utf8);
    EXPECT_EQ(gbk.find('?'), std::string::npos);
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

TEST(Codepage, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string gbk;
        const char* utf8;
    } cases[] = {
        {"\x81", "\uFFFD"},
        {"\x81\x30", "\uFFFD"
                     "0"},
        {"\x81\x30\x81", "\uFFFD"
                         "0\uFFFD"},
        {"a\xFF"
         "b",
         "a\uFFFD"
         "b"},
        {"\x81\r\n", "\uFFFD\r\n"},     // the line end is not swallowed
        {"\x84\x31\xA5\x30", "\uFFFD"}, // well formed, but maps to nothing
        {"\xFE\x39\xFE\x39", "\uFFFD"}, // beyond U+10FFFF
        {"\xA2\xE3", "€"},              // GB18030's own code for it reads too
    };
    for (const Case& c : cases)
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << testing::PrintToString(c.gbk);
}

TEST(Codepage, BrokenUtf16AndUtf8NeverBecomeQuestionMarks) {
    const std::string replacement = "\x84\x31\xA4\x37"; // U+FFFD
    EXPECT_EQ(Utf16ToGbk(u"a\xD800"
                         "b"),
              "a" + replacement + "b");
    EXPECT_EQ(Utf16ToGbk(std::u16string(1, u'\xDC00')), replacement);
    EXPECT_EQ(Utf8ToGbk("a\xC0\xAF"
                        "b"),
              "a" + replacement + replacement + "b");                              // overlong "/"
    EXPECT_EQ(Utf8ToGbk("\xED\xA0\x80"), replacement + replacement + replacement); // encoded surrogate
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98"), u"\uFFFD\uFFFD\uFFFD");                 // cut short
}

// The two-byte codes code page 936 reads as private-use code points, which GB18030-2022 gave
// to standard code points instead. Text decoded by code page 936 holds the private-use code
// points; both directions agree with the platform, and the standard code points keep the
// four-byte forms they had before.
struct PrivateUsePair {
    char16_t privateUse;
    std::string bytes;
    char32_t standard;
    std::string standardBytes;
};

const PrivateUsePair kCp936PrivateUse[] = {
    {0xE78D, "\xA6\xD9", 0xFE10, "\x84\x31\x82\x36"},  {0xE78E, "\xA6\xDA", 0xFE12, "\x84\x31\x82\x38"},
    {0xE78F, "\xA6\xDB", 0xFE11, "\x84\x31\x82\x37"},  {0xE790, "\xA6\xDC", 0xFE13, "\x84\x31\x82\x39"},
    {0xE791, "\xA6\xDD", 0xFE14, "\x84\x31\x83\x30"},  {0xE792, "\xA6\xDE", 0xFE15, "\x84\x31\x83\x31"},
    {0xE793, "\xA6\xDF", 0xFE16, "\x84\x31\x83\x32"},  {0xE794, "\xA6\xEC", 0xFE17, "\x84\x31\x83\x33"},
    {0xE795, "\xA6\xED", 0xFE18, "\x84\x31\x83\x34"},  {0xE796, "\xA6\xF3", 0xFE19, "\x84\x31\x83\x35"},
    {0xE816, "\xFE\x51", 0x20087, "\x95\x32\x90\x31"}, {0xE817, "\xFE\x52", 0x20089, "\x95\x32\x90\x33"},
    {0xE818, "\xFE\x53", 0x200CC, "\x95\x32\x97\x30"}, {0xE81E, "\xFE\x59", 0x9FB4, "\x82\x35\x90\x37"},
    {0xE826, "\xFE\x61", 0x9FB5, "\x82\x35\x90\x38"},  {0xE82B, "\xFE\x66", 0x9FB6, "\x82\x35\x90\x39"},
    {0xE82C, "\xFE\x67", 0x9FB7, "\x82\x35\x91\x30"},  {0xE831, "\xFE\x6C", 0x215D7, "\x95\x36\xB9\x37"},
    {0xE832, "\xFE\x6D", 0x9FB8, "\x82\x35\x91\x31"},  {0xE83B, "\xFE\x76", 0x2298F, "\x96\x30\xBA\x35"},
    {0xE843, "\xFE\x7E", 0x9FB9, "\x82\x35\x91\x32"},  {0xE854, "\xFE\x90", 0x9FBA, "\x82\x35\x91\x33"},
    {0xE855, "\xFE\x91", 0x241FE, "\x96\x35\xB6\x30"}, {0xE864, "\xFE\xA0", 0x9FBB, "\x82\x35\x91\x34"},
};

std::u16string Utf16Of(char32_t cp) {
    if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
    cp -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (cp >> 10)), static_cast<char16_t>(0xDC00 + (cp & 0x3FF))};
}

TEST(Codepage, PrivateUseCodesMapAsCodePage936Does) {
    for (const PrivateUsePair& p : kCp936PrivateUse) {
        SCOPED_TRACE(testing::PrintToString(p.bytes));
        const std::u16string privateUse(1, p.privateUse);
        EXPECT_EQ(Utf16ToGbk(privateUse), p.bytes);
        EXPECT_EQ(GbkToUtf16(p.bytes), privateUse);
        EXPECT_EQ(GbkToUtf16("a" + p.bytes + "\xD6\xD0"), u"a" + privateUse + u"中");
        EXPECT_EQ(Utf16ToGbk(Utf16Of(p.standard)), p.standardBytes);
        EXPECT_EQ(GbkToUtf16(p.standardBytes), Utf16Of(p.standard));
#ifdef _WIN32
        // The platform itself, which the table-driven conversion does not ask about these codes.
        std::u16string platformUnits;
        ASSERT_TRUE(PlatformGbkToUtf16(p.bytes, platformUnits));
        EXPECT_EQ(platformUnits, privateUse);
        std::string platformBytes;
        ASSERT_TRUE(PlatformUtf16ToGbk(privateUse, platformBytes));
        EXPECT_EQ(platformBytes, p.bytes);
#endif
    }
}

// No private-use code point is lost: each has a form of its own that reads back as itself.
TEST(Codepage, EveryPrivateUseCodePointRoundTrips) {
    int failures = 0;
    for (char16_t u = 0xE000; u <= 0xF8FF && failures < 10; ++u) {
        const std::u16string one(1, u);
        const std::string bytes = Utf16ToGbk(one);
        if (bytes == "\x84\x31\xA4\x37" || GbkToUtf16(bytes) != one) {
            ++failures;
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(u) << " -> " << testing::PrintToString(bytes);
        }
    }
}

#ifndef _WIN32
// Every scalar value below U+10000 converts the way glibc's converters do, CP936 where it
// knows the character and GB18030 otherwise, except the private-use code points glibc's
// GB18030 dropped and the standard code points it gave their codes (the table above).
TEST(Codepage, AgreesWithIconvForTheWholeBmp) {
    iconv_t cp936 = iconv_open("CP936", "UTF-32LE");
    iconv_t gb18030 = iconv_open("GB18030", "UTF-32LE");
    ASSERT_NE(cp936, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(gb18030, reinterpret_cast<iconv_t>(-1));
    auto convert = [](iconv_t cd, char32_t cp, std::string& out) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buf[8];
        char* ip = reinterpret_cast<char*>(&cp);
        char* op = buf;
        std::size_t il = 4, ol = sizeof buf;
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return false;
        out.assign(buf, op);
        return true;
    };
    int mismatches = 0;
    for (char32_t cp = 1; cp < 0x10000 && mismatches < 10; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string expected;
        const auto kept = std::find_if(std::begin(kCp936PrivateUse), std::end(kCp936PrivateUse),
                                       [&](const PrivateUsePair& p) { return p.privateUse == cp || p.standard == cp; });
        if (kept != std::end(kCp936PrivateUse)) {
            expected = kept->privateUse == cp ? kept->bytes : kept->standardBytes;
        } else {
            ASSERT_TRUE(convert(cp936, cp, expected) || convert(gb18030, cp, expected))
                << std::hex << static_cast<unsigned>(cp);
        }
        std::u16string one(1, static_cast<char16_t>(cp));
        std::string got = Utf16ToGbk(one);
        if (got != expected || GbkToUtf16(got) != one) {
            ++mismatches;
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp);
        }
    }
    iconv_close(cp936);
    iconv_close(gb18030);
}
#endif

// The table-driven conversions against the reference ones they are filled from: any difference,
// on any input, would be a change of what the author's files hold.
std::u16string ReferenceUtf16(const std::string& gbk) {
    std::u16string out;
    ReferenceGbkToUtf16(gbk, out);
    return out;
}

std::string ReferenceGbk(const std::u16string& utf16) {
    std::string out;
    ReferenceUtf16ToGbk(utf16, out);
    return out;
}

TEST(CodepageTables, EveryCodeUnitAloneAndInContextEncodesAsTheReference) {
    std::u16string all;
    int mismatches = 0;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        const std::u16string one(1, static_cast<char16_t>(cp));
        if (Utf16ToGbk(one) != ReferenceGbk(one) && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp);
        // Between ASCII and a hanzi, so the surrogates here are all strays.
        all += one;
        all += cp % 2 ? u"中" : u"a";
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(Utf16ToGbk(all), ReferenceGbk(all));
}

TEST(CodepageTables, EveryTwoByteCodeAloneAndInContextDecodesAsTheReference) {
    std::string all;
    int mismatches = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
            if (GbkToUtf16(pair) != ReferenceUtf16(pair) && ++mismatches <= 10)
                ADD_FAILURE() << std::hex << lead << " " << trail;
            all += pair;
            all += trail % 2 ? "\xD6\xD0" : "a";
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(GbkToUtf16(all), ReferenceUtf16(all));
}

// Random texts from pieces that each hit one path: table characters, characters only the
// reference knows, and every kind of broken input, in any order and at either end.
TEST(CodepageTables, RandomMixedTextsConvertAsTheReference) {
    const std::string gbkPieces[] = {
        "a",
        "\r\n",
        "\xD6\xD0",
        "\x81\x5C",
        "\xA1\xA1",
        "\x80",
        "\xFF",
        "\x81",
        "\xFE",
        "\xA2\xE3",         // decoded by our own table
        "\x94\x39\xFC\x36", // four-byte form
        "\x81\x39\xEE\x39",
        "\x84\x31\xA5\x30",
        "\xFE\x39\xFE\x39",
        "\x81\x30",
        "\x81\x30\x81", // cut-short four-byte forms
        "\x81\x7F",
        "\xAA\xA1",
        "\xA1\x40",
        "0",
        "\\",
    };
    const std::u16string utf16Pieces[] = {
        u"a",
        u"\r\n",
        u"中",
        u"乗",
        u"€",
        u"\u0080",
        u"\u3400",
        u"\uFFFF",
        u"\uE000",
        u"\uE5E5",
        u"\uFFFD",
        u"😀",
        u"𠀀",
        u"\U0010FFFF",
        std::u16string(1, u'\0'),
        // Strays, which also meet as pairs in either order.
        std::u16string(1, u'\xD800'),
        std::u16string(1, u'\xDBFF'),
        std::u16string(1, u'\xDC00'),
        std::u16string(1, u'\xDFFF'),
    };
    std::mt19937 random(20240613);
    for (int round = 0; round < 2000; ++round) {
        const int length = static_cast<int>(random() % 40);
        std::string gbk;
        std::u16string utf16;
        for (int i = 0; i < length; ++i) {
            gbk += gbkPieces[random() % std::size(gbkPieces)];
            utf16 += utf16Pieces[random() % std::size(utf16Pieces)];
            // And raw bytes and code units of any value.
            if (random() % 8 == 0) gbk += static_cast<char>(random());
            if (random() % 8 == 0) utf16 += static_cast<char16_t>(random());
        }
        ASSERT_EQ(GbkToUtf16(gbk), ReferenceUtf16(gbk)) << testing::PrintToString(gbk);
        ASSERT_EQ(Utf16ToGbk(utf16), ReferenceGbk(utf16)) << testing::PrintToString(GbkToUtf8(Utf16ToGbk(utf16)));
    }
}

#ifdef _WIN32
TEST(CodepageTables, WideBoundaryMatchesUtf16) {
    const std::string gbk = "a\xD6\xD0\x94\x39\xFC\x36\x81\x80\xFF\xA2\xE3";
    const std::u16string utf16 = GbkToUtf16(gbk);
    EXPECT_EQ(GbkToWide(gbk), std::wstring(utf16.begin(), utf16.end()));
    const std::wstring wide = L"b中\xD83D\xDE00\xD800\x3400z";
    EXPECT_EQ(WideToGbk(wide), Utf16ToGbk(std::u16string(wide.begin(), wide.end())));
}
#endif

} // namespace
} // namespace moban
