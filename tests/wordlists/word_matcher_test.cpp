/*
 * Tests the word matcher and the fixes built on its hits. Case tables pin down how overlapping,
 * whitelisted and case-folded words are chosen on whole GBK characters, and a random run compares
 * the matcher with a slow reference search. Lists builds the word lists through BuildWordLists,
 * WordMatcher::Find returns WordHit records of byte offset, length and entry index, and Shown
 * turns them into a string to compare. The last two tests pass the same hits to ApplyFixes,
 * FixesSpan, HitLines and HitCounts, which take the hits' byte offsets into the text they were
 * found in.
 */
#include "wordlists/word_matcher.h"

#include <gtest/gtest.h>

#include <random>

#include "base/codepage.h"
#include "base/gbk_search.h"
#include "wordlists/word_check.h"

namespace moban {
namespace {

// Lists of one file "l.txt" and a whitelist, from UTF-8 lines.
WordLists Lists(std::initializer_list<const char*> words, std::initializer_list<const char*> whitelist = {}) {
    std::string list, white;
    for (const char* w : words)
        list += Gbk(w) + "\r\n";
    for (const char* w : whitelist)
        white += Gbk(w) + "\r\n";
    return BuildWordLists({{"l.txt", list}, {WhitelistFileName(), white}});
}

// "offset:length:word " per hit.
std::string Shown(const WordLists& lists, const std::vector<WordHit>& hits) {
    // Offsets and lengths count GBK bytes, so a two-byte character moves later offsets by 2: 敏感 at
    // the start gives "0:4:敏感".
    std::string out;
    for (const WordHit& h : hits)
        out += std::to_string(h.offset) + ":" + std::to_string(h.length) + ":" +
               GbkToUtf8(lists.entries[h.entry].word) + " ";
    return out;
}

TEST(WordMatcher, OverlapsWhitelistAndCharacterBoundaries) {
    struct Case {
        const char* what;
        WordLists lists;
        std::string text; // GBK
        const char* expected;
    };
    // In "a word after a hit, inside a longer unfinished one", ABCDE breaks off at X, so AB wins
    // at 0 and the search goes on from byte 2, where CD matches. A whitelisted 枪手 is taken whole,
    // so only the later 枪 at byte 6 is reported.
    const Case cases[] = {
        {"longest at one start", Lists({"AB", "ABC"}), "xABCx", "1:3:ABC "},
        {"the earlier start wins", Lists({"AB", "BC"}), "ABC", "0:2:AB "},
        {"a longer word starting later does not", Lists({"AB", "BCDE"}), "ABCDE", "0:2:AB "},
        {"a word after a hit, inside a longer unfinished one", Lists({"ABCDE", "AB", "CD"}), "ABCDX", "0:2:AB 2:2:CD "},
        {"a suffix of a word after a hit", Lists({"AB", "BC", "C"}), "ABC", "0:2:AB 2:1:C "},
        {"words meeting end to end", Lists({"敏感", "感词"}), Gbk("敏感感词"), "0:4:敏感 4:4:感词 "},
        {"a whitelisted word is never reported", Lists({"然后"}, {"然后"}), Gbk("然后"), ""},
        {"a whitelisted word inside a longer word", Lists({"然后呢"}, {"然后"}), Gbk("然后呢，然后"), "0:6:然后呢 "},
        {"a whitelisted word shields the words inside it", Lists({"枪"}, {"枪手"}), Gbk("枪手和枪"), "6:2:枪 "},
        {"never from a trail byte", Lists({"a"}),
         "\x81"
         "aa",
         "2:1:a "},
        {"never across two characters", Lists({"“"}), Gbk("啊啊"), ""},
        {"four-byte characters whole", Lists({"2", "𠀀"}), Gbk("𠀀2"), "0:4:𠀀 4:1:2 "},
        {"after a lone lead byte", Lists({"敏感"}), "\xB0 " + Gbk("敏感"), "2:4:敏感 "},
        {"letters without case", Lists({"VX"}), Gbk("加vx"), "2:2:VX "},
        {"no lists", Lists({}), Gbk("敏感"), ""},
    };
    for (const Case& c : cases) {
        const WordMatcher matcher(c.lists);
        EXPECT_EQ(Shown(c.lists, matcher.Find(c.text)), c.expected) << c.what;
    }
}

// The leftmost-longest choice made the slow way: at each character, the longest word or
// whitelisted word starting there, on whole characters.
std::vector<WordHit> SlowFind(const WordLists& lists, GbkView text) {
    // boundary marks each offset where a character starts, stepping by ScanCharLength, plus the
    // text's end. A word may end only on such an offset, so a match never stops inside a
    // multi-byte character.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::vector<bool> boundary(text.size() + 1, false);
    for (std::size_t i = 0; i < text.size(); i += ScanCharLength(s, text.size(), i))
        boundary[i] = true;
    boundary[text.size()] = true;
    // The text and each word are folded before comparing, and offsets into folded are used as
    // offsets into text.
    const GbkString folded = AsciiLower(text);
    std::vector<WordHit> hits;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t best = 0;
        int entry = -1;
        // consider keeps the longest word that matches at i and ends on a boundary. Only a
        // strictly longer one replaces it. Whitelisted words get index -1, so they win the choice
        // without being reported.
        auto consider = [&](const GbkString& word, int index) {
            const GbkString w = AsciiLower(word);
            // compare clamps the length at the text's end, so a word running past it compares
            // unequal, and the boundary index past the vector is never read.
            if (w.size() > best && folded.compare(i, w.size(), w) == 0 && boundary[i + w.size()]) {
                best = w.size();
                entry = index;
            }
        };
        for (std::size_t e = 0; e < lists.entries.size(); ++e)
            consider(lists.entries[e].word, static_cast<int>(e));
        for (const GbkString& w : lists.whitelist)
            consider(w, -1);
        // With no match at i, the search steps one whole character, so it never starts inside one.
        if (best == 0) {
            i += ScanCharLength(s, text.size(), i);
            continue;
        }
        // A whitelisted match is used up without a hit, which shields the shorter words inside it.
        // Each hit skips its own bytes, so hits never overlap.
        if (entry >= 0) hits.push_back({i, best, entry});
        i += best;
    }
    return hits;
}

// Random lists and texts over a few characters of every kind (letters in both cases, the
// euro byte, two- and four-byte characters, a two-byte character whose trail byte is "a", a
// lone lead byte): the automaton finds what the slow search finds.
TEST(WordMatcher, AgreesWithTheSlowSearchOnRandomTexts) {
    const std::vector<std::string> chars = {"a",
                                            "A",
                                            "b",
                                            "\x80",
                                            Gbk("甲"),
                                            Gbk("乙"),
                                            Gbk("𠀀"),
                                            "\x81"
                                            "a",
                                            "\xB0 "};
    // A fixed seed draws the same 300 rounds each run, so a failing round number can be run again.
    std::mt19937 random(22);
    auto pick = [&](int most) {
        std::string out;
        const int n = 1 + static_cast<int>(random() % most);
        for (int i = 0; i < n; ++i)
            out += chars[random() % chars.size()];
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        std::string list, white;
        // Random words may be damaged or repeated lines, which BuildWordLists drops or merges;
        // both searches get the same built lists.
        for (int i = 0, n = 1 + static_cast<int>(random() % 12); i < n; ++i)
            list += pick(4) + "\r\n";
        for (int i = 0, n = static_cast<int>(random() % 3); i < n; ++i)
            white += pick(3) + "\r\n";
        const WordLists lists = BuildWordLists({{"l.txt", list}, {WhitelistFileName(), white}});
        const WordMatcher matcher(lists);
        const std::string text = pick(60);
        ASSERT_EQ(matcher.Find(text), SlowFind(lists, text)) << "round " << round;
    }
}

TEST(WordCheck, FixesReplaceTyposOnlyAndSkipStaleHits) {
    // Hits come in text order: 在坐, 帐号, 敏感, 在坐. So hits[1] is 帐号 and hits[2] is the fixless 敏感.
    const WordLists lists = Lists({"在坐@在座", "帐号@账号", "敏感"});
    const WordMatcher matcher(lists);
    const GbkString text = Gbk("在坐的人有帐号，敏感。在坐");
    const std::vector<WordHit> hits = matcher.Find(text);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(ApplyFixes(text, hits, lists), Gbk("在座的人有账号，敏感。在座"));
    EXPECT_EQ(ApplyFixes(text, {hits[1]}, lists), Gbk("在坐的人有账号，敏感。在坐"));
    // Only the stretch from the first typo to the last one changes.
    const std::optional<FixSpan> span = FixesSpan(text, {hits[1], hits[2]}, lists);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->start, hits[1].offset);
    EXPECT_EQ(span->end, hits[1].offset + hits[1].length);
    EXPECT_EQ(span->replacement, Gbk("账号"));
    EXPECT_FALSE(FixesSpan(text, {hits[2]}, lists));
    // The author typed before the hits since the check: the old offsets name other bytes.
    const GbkString edited = Gbk("新") + text;
    EXPECT_EQ(ApplyFixes(edited, hits, lists), edited);
}

TEST(WordCheck, HitLinesGiveLineNumberAndTheCharactersAround) {
    const WordLists lists = Lists({"敏感"});
    const GbkString text = Gbk("第一行\r\n前面的字很多很多敏感后面也很多很多\r\n敏感");
    const std::vector<WordHit> hits = WordMatcher(lists).Find(text);
    const std::vector<HitLine> lines = HitLines(text, hits, 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].lineNumber, 2u);
    EXPECT_EQ(GbkToUtf8(lines[0].before), "…多很多");
    EXPECT_EQ(GbkToUtf8(lines[0].after), "后面也…");
    EXPECT_EQ(lines[1].lineNumber, 3u);
    EXPECT_EQ(lines[1].before, "");
    EXPECT_EQ(lines[1].after, "");
    EXPECT_EQ(HitCounts(hits, lists.entries.size()), std::vector<int>{2});
}

} // namespace
} // namespace moban
