#include "editor/word_count.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "base/codepage.h"

namespace moban {

void PrintTo(const WordCounts& c, std::ostream* os) {
    *os << "{lower " << c.lowerLetters << ", upper " << c.upperLetters << ", digits " << c.digits << ", others "
        << c.asciiOthers << ", fullWidth " << c.fullWidthSymbols << ", hanzi " << c.hanzi << "}";
}

namespace {

struct CountCase {
    const char* what;
    std::string text;
    WordCounts want; // lower, upper, digits, others, fullWidth, hanzi
};

TEST(CountWords, ClassifiesEveryKindOfCharacter) {
    const CountCase cases[] = {
        {"empty", "", {}},
        {"letters, space, digit", "ab C1", {2, 1, 1, 1, 0, 0}},
        {"hanzi and full-width punctuation", Gbk("你好，世界。"), {0, 0, 0, 0, 2, 4}},
        {"line break counts nothing", "\r\n", {}},
        {"tab is an ASCII other", "\t", {0, 0, 0, 1, 0, 0}},
        {"full-width digits and letters are symbols", Gbk("１２Ａｂ"), {0, 0, 0, 0, 4, 0}},
        {"byte 127 starts a two-byte step",
         "\x7F"
         "a"
         "b",
         {1, 0, 0, 0, 0, 1}},
        {"0x80 and 0xFF start two-byte steps",
         "\x80"
         "a"
         "\xFF"
         "b",
         {0, 0, 0, 0, 0, 2}},
        {"lead byte in the last position", "a\xB0", {1, 0, 0, 0, 0, 1}},
        {"full-width lead in the last position", "a\xA3", {1, 0, 0, 0, 1, 0}},
        {"four-byte character counts once",
         "\x81\x30\x81\x30"
         "a",
         {1, 0, 0, 0, 0, 1}},
        {"character outside GBK", Gbk("😀x"), {1, 0, 0, 0, 0, 1}},
        {"four-byte form with a full-width lead is still one hanzi", "\xA1\x30\x81\x30", {0, 0, 0, 0, 0, 1}},
        {"truncated four-byte character at the end", "A\x81\x30\x81", {0, 1, 0, 0, 0, 1}},
        {"0x7F is not a four-byte lead",
         "\x7F"
         "01",
         {0, 0, 1, 0, 0, 1}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CountWordsReference(c.text), c.want);
        EXPECT_EQ(CountWords(c.text), c.want);
    }
    EXPECT_EQ(CountWords("ab C1").Shown(), 4u);
    EXPECT_EQ(CountWords(Gbk("你好，世界。")).Shown(), 4u);
}

// Texts built from the pieces where the block counting has to hand over to
// character-at-a-time stepping, at every alignment and with every kind of ending.
std::string RandomText(std::mt19937& rng, std::size_t pieces) {
    std::string s;
    auto byte = [&](int lo, int hi) { return static_cast<char>(std::uniform_int_distribution<int>(lo, hi)(rng)); };
    auto pair = [&](int leadLo, int leadHi, int trailLo, int trailHi) {
        s += byte(leadLo, leadHi);
        s += byte(trailLo, trailHi);
    };
    for (std::size_t i = 0; i < pieces; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 13)(rng);
        if (kind <= 3) pair(0xB0, 0xF7, 0xA1, 0xFE);      // common hanzi
        else if (kind == 4) pair(0x81, 0xFE, 0x40, 0x7E); // ASCII-valued trail byte
        else if (kind == 5) pair(0xA1, 0xA3, 0xA1, 0xFE); // full-width row
        else if (kind == 6) s += {byte('a', 'z'), byte('A', 'Z'), byte('0', '9')};
        else if (kind == 7) s += "\r\n";
        else if (kind == 8) s += {byte(0x20, 0x2F), '\t'};
        else if (kind == 9) s += {byte(0x81, 0xFE), byte(0x30, 0x39), byte(0x81, 0xFE), byte(0x30, 0x39)}; // four-byte
        else if (kind == 10) s += '\x7F';
        else if (kind == 11) s += byte(0x80, 0xFF); // a lone high byte shifts the pairing
        else if (kind == 12) s += byte(0, 255);
        else
            for (int k = std::uniform_int_distribution<int>(8, 40)(rng); k > 0; --k)
                pair(0xB0, 0xF7, 0xA1, 0xFE);
    }
    return s;
}

TEST(CountWords, FastFormsAgreeWithTheDefinition) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(rng, std::uniform_int_distribution<std::size_t>(0, 60)(rng));
        // Every suffix start shifts the blocks against the characters; every prefix end
        // cuts a character or a four-byte sequence short.
        for (std::size_t cut = 0; cut < 4 && cut <= text.size(); ++cut) {
            const GbkView tail = GbkView(text).substr(cut);
            const GbkView head = GbkView(text).substr(0, text.size() - cut);
            ASSERT_EQ(CountWords(tail), CountWordsReference(tail)) << "round " << round << " cut " << cut;
            ASSERT_EQ(CountWords(head), CountWordsReference(head)) << "round " << round << " cut " << cut;
        }
    }
    const std::string big = RandomText(rng, 200000);
    EXPECT_EQ(CountWords(big), CountWordsReference(big));
}

} // namespace
} // namespace moban
