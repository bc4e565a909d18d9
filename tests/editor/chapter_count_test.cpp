#include "editor/chapter_count.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/word_count_utf16.h"

namespace moban {
namespace {

std::string Show(const WordCounts& c) {
    return "{lower " + std::to_string(c.lowerLetters) + ", upper " + std::to_string(c.upperLetters) + ", digits " +
           std::to_string(c.digits) + ", others " + std::to_string(c.asciiOthers) + ", fullWidth " +
           std::to_string(c.fullWidthSymbols) + ", hanzi " + std::to_string(c.hanzi) + "}";
}

// Characters chosen so the byte counter's steps run across character ends: U+007F and the
// euro sign (single bytes of 127 or more that take the next byte with them), digits after
// them (four-byte steps), four-byte characters, lone surrogates, and CR LF line ends.
std::u16string Piece(std::mt19937& rng, std::size_t length) {
    static const std::vector<std::u16string> kinds = {u"a",
                                                      u"Z",
                                                      u"7",
                                                      u"0",
                                                      u" ",
                                                      u",",
                                                      u"\r\n",
                                                      u"\r",
                                                      u"\n",
                                                      u"\u007F",
                                                      u"\u20AC",
                                                      u"你",
                                                      u"好",
                                                      u"，",
                                                      u"。",
                                                      u"　",
                                                      u"\U00020087",
                                                      u"\U0001F600",
                                                      {char16_t(0xD800)},
                                                      {char16_t(0xDC00)},
                                                      u"\u9FB0",
                                                      u"\uAC00",
                                                      u"ａ"};
    std::u16string s;
    while (s.size() < length)
        s += kinds[std::uniform_int_distribution<std::size_t>(0, kinds.size() - 1)(rng)];
    return s;
}

TEST(SplitPoints, FallOnlyAfterTwoAsciiCharactersTheFirstNoDigit) {
    const std::u16string text = u"你a1b\u007Fcd\r\n好";
    //                            0  1 2 3 4     5 6 7 8  9
    EXPECT_EQ(SplitPointBefore(text, 10), 9u); // after CR LF
    EXPECT_EQ(SplitPointBefore(text, 8), 8u);  // after "d\r"
    EXPECT_EQ(SplitPointBefore(text, 6), 3u);  // "1b" starts with a digit, "b\u007F" holds 127
    EXPECT_EQ(SplitPointBefore(text, 2), 0u);
    EXPECT_EQ(SplitPointAfter(text, 0), 3u);
    EXPECT_EQ(SplitPointAfter(text, 4), 7u); // "b\u007F" and "\u007Fc" hold a byte of 127
    EXPECT_EQ(SplitPointAfter(text, 9), 10u);
}

// A session of typing, pasting, deleting, undoing and replacing all, each change announced
// with the range it stays in (exactly, or with a margin as the box's own keys have) or not
// at all; after every step the followed count is the count of the whole text.
TEST(ChapterCount, FollowsARandomSessionExactly) {
    std::mt19937 rng(2311);
    auto pick = [&](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(rng);
    };
    for (int session = 0; session < 40; ++session) {
        std::u16string text = Piece(rng, pick(0, 3000));
        ChapterCount count;
        count.Recount(text);
        std::vector<std::u16string> undo;
        for (int step = 0; step < 400; ++step) {
            const std::size_t caret = pick(0, text.size());
            std::size_t first = caret, last = caret;
            std::u16string inserted;
            const std::size_t what = pick(0, 9);
            bool announce = true;
            if (what <= 3) { // typing one character over a selection, maybe
                last = std::min(text.size(), caret + (what == 0 ? pick(0, 5) : 0));
                inserted = Piece(rng, 1);
            } else if (what == 4) { // pasting
                last = std::min(text.size(), caret + pick(0, 40));
                inserted = Piece(rng, pick(1, 200));
            } else if (what == 5) { // backspace or delete
                first = caret >= 2 ? caret - pick(1, 2) : 0;
                last = std::min(text.size(), caret + pick(0, 1));
            } else if (what == 6 && !undo.empty()) { // undo: the whole text back, unannounced
                text = undo.back();
                undo.pop_back();
                count.AfterChange(text);
                ASSERT_EQ(Show(count.Counts()), Show(CountWordsUtf16(text))) << "session " << session;
                continue;
            } else if (what == 7) { // replacing all: a program change, unannounced
                announce = false;
                first = 0;
                last = text.size();
                inserted = Piece(rng, pick(0, 2000));
            } else { // deleting a longer stretch
                last = std::min(text.size(), caret + pick(0, 300));
            }
            undo.push_back(text);
            if (announce) {
                const std::size_t margin = pick(0, 2);
                count.BeforeChange(text, first >= margin ? first - margin : 0, last + margin);
            }
            text.replace(first, last - first, inserted);
            count.AfterChange(text);
            ASSERT_EQ(Show(count.Counts()), Show(CountWordsUtf16(text)))
                << "session " << session << " step " << step << " kind " << what;
        }
    }
}

TEST(ChapterCount, AChangeThatDidNotComeCountsTheNextAfresh) {
    std::u16string text = u"第一章\r\n他说：“OK。”\r\n";
    ChapterCount count;
    count.Recount(text);
    count.BeforeChange(text, 3, 3);
    count.Forget();
    EXPECT_FALSE(count.ChangeAnnounced());
    text.insert(0, u"序章\r\n"); // outside the forgotten range
    count.AfterChange(text);
    EXPECT_EQ(Show(count.Counts()), Show(CountWordsUtf16(text)));
}

} // namespace
} // namespace moban
