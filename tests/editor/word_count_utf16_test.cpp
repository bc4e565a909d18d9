#include "editor/word_count_utf16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "base/codepage.h"

namespace moban {
namespace {

std::string Show(const WordCounts& c) {
    return "{lower " + std::to_string(c.lowerLetters) + ", upper " + std::to_string(c.upperLetters) + ", digits " +
           std::to_string(c.digits) + ", others " + std::to_string(c.asciiOthers) + ", fullWidth " +
           std::to_string(c.fullWidthSymbols) + ", hanzi " + std::to_string(c.hanzi) + "}";
}

// What the handler computed before: convert the whole text, then count its bytes.
WordCounts ByConverting(std::u16string_view text) { return CountWords(Utf16ToGbk(text)); }

struct Utf16Case {
    const char* what;
    std::u16string text;
    WordCounts want; // lower, upper, digits, others, fullWidth, hanzi
};

TEST(CountWordsUtf16, CountsAsTheGbkBytesWouldBeCounted) {
    const Utf16Case cases[] = {
        {"empty", u"", {}},
        {"ASCII kinds; CR LF count nothing", u"ab C1\r\n\t", {2, 1, 1, 2, 0, 0}},
        {"hanzi and full-width punctuation", u"你好，世界。", {0, 0, 0, 0, 2, 4}},
        {"full-width digits and letters are symbols", u"１２Ａｂ　", {0, 0, 0, 0, 5, 0}},
        {"character outside GBK counts once", u"\u9FB0\uAC00x", {1, 0, 0, 0, 0, 2}},
        {"surrogate pair is one character", u"\U0001F600\U00020087", {0, 0, 0, 0, 0, 2}},
        {"lone surrogates convert to the replacement character", {0xDC00, u'a', 0xD800}, {1, 0, 0, 0, 0, 2}},
        {"U+007F swallows the next ASCII byte", u"\u007Fab", {1, 0, 0, 0, 0, 1}},
        {"U+007F splits the following hanzi", u"\u007F你a", {0, 0, 0, 0, 0, 2}},
        {"the euro sign is one byte 0x80 and swallows a digit", u"\u20AC12", {0, 0, 1, 0, 0, 1}},
        {"U+007F at the end still counts once", u"a\u007F", {1, 0, 0, 0, 0, 1}},
    };
    for (const Utf16Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(CountWordsUtf16(c.text)), Show(c.want));
        EXPECT_EQ(Show(ByConverting(c.text)), Show(c.want));
    }
}

// Every code unit, alone and inside a block of hanzi, so each table entry is checked both
// where the block loop meets it and where it is counted one at a time.
TEST(CountWordsUtf16, EveryCodeUnitAgreesWithConverting) {
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
        const char16_t c = static_cast<char16_t>(u);
        std::u16string alone(1, c);
        std::u16string inBlock = u"第一章正文开始了，他说道：“" + alone + u"a1你好世界，再见！";
        ASSERT_EQ(Show(CountWordsUtf16(alone)), Show(ByConverting(alone))) << "U+" << std::hex << u;
        ASSERT_EQ(Show(CountWordsUtf16(inBlock)), Show(ByConverting(inBlock))) << "U+" << std::hex << u;
    }
}

// Mixed text with every kind of unit the counter has to treat specially, long runs of
// common hanzi so the blocks are taken whole, and the units that throw the byte counter
// out of step followed by what it must step back into line with.
std::u16string RandomText(std::mt19937& rng, std::size_t pieces) {
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    const std::u16string punctuation = u"，。！？“”、：；…—　（）《》１Ａ￥€";
    const char32_t supplementary[] = {0x20087, 0x20089, 0x200CC, 0x215D7, 0x2298F, 0x241FE, 0x1F600, 0x10000, 0x10FFFF};
    std::u16string s;
    auto put = [&](char32_t cp) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            s += static_cast<char16_t>(0xD800 + (cp >> 10));
            s += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            s += static_cast<char16_t>(cp);
        }
    };
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::uint32_t kind = pick(0, 13);
        if (kind <= 2) put(pick(0x4E00, 0x9FA5));
        else if (kind == 3) put(punctuation[pick(0, static_cast<std::uint32_t>(punctuation.size() - 1))]);
        else if (kind == 4) put(pick(0x20, 0x7E));
        else if (kind == 5) s += u"\r\n";
        else if (kind == 6) put(0x7F);
        else if (kind == 7) put(0x20AC);
        else if (kind == 8) put(pick(0x80, 0x33FF));   // Latin, symbols, kana, CJK symbols
        else if (kind == 9) put(pick(0x9FA6, 0xFFFF)); // rare hanzi, Hangul, surrogates, private use
        else if (kind == 10) put(supplementary[pick(0, 8)]);
        else if (kind == 11) put(pick(0x10000, 0x10FFFF));
        else if (kind == 12) put(pick(0xD800, 0xDFFF)); // a surrogate on its own
        else
            for (std::uint32_t k = pick(16, 80); k > 0; --k)
                put(pick(0x4E00, 0x9FA5));
    }
    return s;
}

TEST(CountWordsUtf16, RandomTextsAgreeWithConverting) {
    std::mt19937 rng(7302);
    for (int round = 0; round < 3000; ++round) {
        const std::u16string text = RandomText(rng, std::uniform_int_distribution<std::size_t>(0, 60)(rng));
        // Every start shifts the sixteen-unit blocks against the text; cutting the end
        // leaves a surrogate or a thrown-out step at the last position.
        for (std::size_t cut = 0; cut < 16 && cut <= text.size(); ++cut) {
            const std::u16string_view tail = std::u16string_view(text).substr(cut);
            const std::u16string_view head = std::u16string_view(text).substr(0, text.size() - cut);
            ASSERT_EQ(Show(CountWordsUtf16(tail)), Show(ByConverting(tail))) << "round " << round << " cut " << cut;
            ASSERT_EQ(Show(CountWordsUtf16(head)), Show(ByConverting(head))) << "round " << round << " cut " << cut;
        }
    }
    // Long enough for the block counters to be summed many times over.
    const std::u16string big = RandomText(rng, 300000);
    EXPECT_EQ(Show(CountWordsUtf16(big)), Show(ByConverting(big)));
}

} // namespace
} // namespace moban
