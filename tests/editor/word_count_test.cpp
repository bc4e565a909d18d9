/*
 * Checks the GBK character counter against its reference definition. A table covers each character
 * kind and the byte sequences where stepping is ambiguous. Random texts, weighted toward different
 * piece kinds, are then counted by every counting path that can run here, from every start offset
 * and for every short length, and must all match the reference.
 */
#include "editor/word_count.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/codepage.h"

namespace moban {

// Lets gtest print WordCounts in failure messages. It sits in moban, the type's namespace, because
// gtest finds PrintTo through argument-dependent lookup.
void PrintTo(const WordCounts& c, std::ostream* os) {
    *os << "{lower " << c.lowerLetters << ", upper " << c.upperLetters << ", digits " << c.digits << ", others "
        << c.asciiOthers << ", fullWidth " << c.fullWidthSymbols << ", hanzi " << c.hanzi << "}";
}

namespace {

struct CountCase {
    const char* what;
    std::string text;
    // Field order is as listed here, so a braced list such as {2, 1, 1, 1, 0, 0} fills them in
    // this order.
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
    // In these cases Shown adds letters, digits and hanzi but leaves out the other ASCII
    // characters and the full-width symbols: 2 + 1 + 1 = 4, and 4 hanzi.
    EXPECT_EQ(CountWords("ab C1").Shown(), 4u);
    EXPECT_EQ(CountWords(Gbk("你好，世界。")).Shown(), 4u);
}

// How often each piece of RandomText comes: the pieces where the window counting has
// to hand over to character-at-a-time stepping, or carry a character into the next window.
enum Piece {
    kHanzi,
    kExtension,
    kFullWidthRow,
    kAscii,
    kCrLf,
    kPunct,
    kFourByte,
    kDel,
    kLoneHigh,
    kAnyByte,
    kHanziRun,
    kDigits,
    kPieces
};
using Mix = std::array<double, kPieces>;

// Appends the given number of pieces, each of a kind drawn with the relative weights in mix.
std::string RandomText(std::mt19937& rng, std::size_t pieces, const Mix& mix) {
    std::string s;
    auto byte = [&](int lo, int hi) { return static_cast<char>(std::uniform_int_distribution<int>(lo, hi)(rng)); };
    auto pair = [&](int leadLo, int leadHi, int trailLo, int trailHi) {
        s += byte(leadLo, leadHi);
        s += byte(trailLo, trailHi);
    };
    // Weights are relative, and a kind with weight 0 is never drawn.
    std::discrete_distribution<int> pick(mix.begin(), mix.end());
    for (std::size_t i = 0; i < pieces; ++i) {
        switch (pick(rng)) {
        case kHanzi: pair(0xB0, 0xF7, 0xA1, 0xFE); break;
        case kExtension: pair(0x81, 0xFE, 0x40, 0x7E); break; // ASCII-valued second byte
        case kFullWidthRow: pair(0xA1, 0xA3, 0xA1, 0xFE); break;
        // A braced list is evaluated left to right, so this always adds a lower-case letter, then
        // an upper-case letter, then a digit.
        case kAscii: s += {byte('a', 'z'), byte('A', 'Z'), byte('0', '9')}; break;
        case kCrLf: s += "\r\n"; break;
        case kPunct: s += {byte(0x20, 0x2F), '\t'}; break;
        case kFourByte: s += {byte(0x81, 0xFE), byte(0x30, 0x39), byte(0x81, 0xFE), byte(0x30, 0x39)}; break;
        case kDel: s += '\x7F'; break;
        case kLoneHigh: s += byte(0x80, 0xFF); break; // shifts the pairing
        case kAnyByte: s += byte(0, 255); break;
        case kHanziRun:
            for (int k = std::uniform_int_distribution<int>(8, 40)(rng); k > 0; --k)
                pair(0xB0, 0xF7, 0xA1, 0xFE);
            break;
        // The kDigits case: byte is called once, so the run repeats a single digit 1 to 6 times.
        default: s += std::string(std::uniform_int_distribution<std::size_t>(1, 6)(rng), byte('0', '9')); break;
        }
    }
    return s;
}

// clang-format off
//                           hanzi ext  fw   ascii crlf punct 4-byte del  lone any  run  digits
const Mix kEven =           {1,    1,   1,   1,    1,   1,    1,     1,   1,   1,   1,   1};
// Mostly two-byte GBK, including long hanzi runs; DEL and arbitrary bytes never appear.
const Mix kMostlyGbk =      {8,    1,   2,   0.5,  0.2, 0.2,  0.1,   0,   0.1, 0,   4,   0.2};
const Mix kMostlyAscii =    {1,    0.1, 0.2, 8,    1,   3,    0.1,   0.1, 0.1, 0,   0.5, 1};
const Mix kMostlyDigits =   {3,    0.5, 1,   1,    0.2, 0.2,  0.5,   0,   0.5, 0,   1,   6};
const Mix kMostlyFourByte = {2,    0.5, 0.5, 0.5,  0.2, 0.2,  6,     0.1, 0.3, 0,   1,   1};
// clang-format on

std::vector<CountPath> FormsHere() {
    // Only paths that CountPathRuns reports as able to run are tested, so the test still passes
    // where a vector path cannot run.
    std::vector<CountPath> forms;
    for (CountPath p : {CountPath::Stepping, CountPath::Sse2, CountPath::Avx2})
        if (CountPathRuns(p)) forms.push_back(p);
    return forms;
}

TEST(CountWords, EveryFormAgreesWithTheDefinition) {
    const std::vector<CountPath> forms = FormsHere();
    std::mt19937 rng(20240611);
    for (const Mix& mix : {kEven, kMostlyGbk, kMostlyAscii, kMostlyDigits, kMostlyFourByte}) {
        for (int round = 0; round < 3; ++round) {
            // Grows the text to at least 364 bytes, so every start below 64 plus every length up
            // to 300 stays inside it.
            std::string text = RandomText(rng, 200, mix);
            while (text.size() < 64 + 300)
                text += RandomText(rng, 50, mix);
            // Every start below 64 shifts the windows against the characters; every length
            // up to 300 ends the text inside a window, a character or a four-byte form.
            for (std::size_t start = 0; start < 64; ++start) {
                for (std::size_t length = 0; length <= 300; ++length) {
                    // A view, so every slice is counted without being copied.
                    const GbkView part = GbkView(text).substr(start, length);
                    const WordCounts want = CountWordsReference(part);
                    for (CountPath form : forms)
                        ASSERT_EQ(CountWordsBy(form, part), want)
                            << "form " << static_cast<int>(form) << " start " << start << " length " << length;
                }
            }
        }
        // A large text, so the vector paths run over many windows and their partial sums are added
        // up many times.
        const std::string big = RandomText(rng, 400000, mix);
        const WordCounts want = CountWordsReference(big);
        for (CountPath form : forms)
            EXPECT_EQ(CountWordsBy(form, big), want) << "form " << static_cast<int>(form) << " of " << big.size();
        EXPECT_EQ(CountWords(big), want);
    }
}

} // namespace
} // namespace moban
