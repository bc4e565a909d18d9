/*
 * Tests find, replace and replace-all over GBK text, where a match counts only if it begins and
 * ends on character boundaries as the code page draws them. FindNext takes a zero-based caret
 * offset and a selection length and returns a one-based byte position; ReplaceAt and ReplaceFound
 * take one-based positions too. Searches never wrap around. The last test checks ReplaceAll
 * against a plain character-by-character scan over random text made of lead bytes, letter-valued
 * trail bytes, four-byte forms and stray high bytes.
 */
#include "tools/find_replace.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/codepage.h"

namespace moban {
namespace {

// The last argument means ignore-case, so kExact is false and kNoCase true; the names make each
// call read as what it asks.
constexpr bool kDown = true, kUp = false, kExact = false, kNoCase = true;

TEST(FindNext, WalksDownThenUpThroughDoubleByteCharacters) {
    const GbkString text = Gbk("甲乙甲乙");
    const GbkString a = Gbk("甲");
    EXPECT_EQ(FindNext(text, 0, 0, a, kDown, kExact), 1u);
    // Selection 0..1 covers the first 甲, so the downward search starts at byte 2 and finds the
    // third character at byte 4, one-based 5.
    EXPECT_EQ(FindNext(text, 0, 2, a, kDown, kExact), 5u);
    EXPECT_EQ(FindNext(text, 4, 2, a, kDown, kExact), std::nullopt); // no wrap-around
    EXPECT_EQ(FindNext(text, 4, 2, a, kUp, kExact), 1u);
    EXPECT_EQ(FindNext(text, 0, 2, a, kUp, kExact), std::nullopt);
}

TEST(FindNext, SelectionBoundsAndEmptyNeedle) {
    EXPECT_EQ(FindNext("abab", 3, 0, "ab", kUp, kExact), 1u); // the second "ab" does not lie wholly before 3
    // With the caret at 4 the second "ab" ends exactly at the caret, so it counts as lying before
    // it.
    EXPECT_EQ(FindNext("abab", 4, 0, "ab", kUp, kExact), 3u);
    // The first "ab" starts before caret 1, so downward search skips it and finds the one at byte
    // 2.
    EXPECT_EQ(FindNext("abab", 1, 0, "ab", kDown, kExact), 3u);
    EXPECT_EQ(FindNext("abab", 2, 2, "ab", kDown, kExact), std::nullopt); // offset at the end
    EXPECT_EQ(FindNext("abab", 9, 0, "ab", kDown, kExact), std::nullopt);
    // A caret past the end is read as the end when searching upward.
    EXPECT_EQ(FindNext("abab", 9, 0, "ab", kUp, kExact), 3u);
    // An empty needle never matches.
    EXPECT_EQ(FindNext("abab", 0, 0, "", kDown, kExact), std::nullopt);
}

TEST(FindNext, MatchesOnlyWholeCharacters) {
    const struct {
        const char* what;
        std::string text;
        std::string needle;
        std::optional<std::size_t> want;
    } cases[] = {
        {"trail byte of one character with the lead of the next", Gbk("啊啊"), "\xA1\xB0", std::nullopt},
        {"ASCII-valued trail byte",
         "\x81"
         "A",
         "A", std::nullopt},
        {"ASCII-valued trail byte, then a real one",
         "\x81"
         "AA",
         "A", 3},
        {"needle ending in a lone lead byte", "\xB0\xA1", "\xB0", std::nullopt},
        {"digit inside a four-byte character",
         "\x81\x30\x81\x30"
         "0",
         "0", 5},
        {"first half of a four-byte character", "\x81\x30\x81\x30", "\x81\x30", std::nullopt},
        {"whole four-byte character", "x\x81\x30\x81\x30", "\x81\x30\x81\x30", 2},
        {"lone lead byte at the end of the text", "ab\xB0", "\xB0", 3},
    };
    // Each case runs downward from the start and upward from the end, so a false match rejected
    // one way must be rejected when reached from the other side too.
    for (const auto& c : cases) {
        EXPECT_EQ(FindNext(c.text, 0, 0, c.needle, kDown, kExact), c.want) << c.what;
        EXPECT_EQ(FindNext(c.text, c.text.size(), 0, c.needle, kUp, kExact), c.want) << c.what;
    }
}

// "€" is the single byte 0x80 and 0xFF stands alone too: neither takes the byte after it
// as its trail, so the characters after them are read as the edit box shows them.
TEST(FindAndReplace, SingleHighBytesLeaveWhatFollowsInStep) {
    // € sits at byte 7 and ， fills bytes 8 and 9, so the first 测试 starts at byte 10, one-based 11;
    // the later ones follow at 23 and 31.
    const GbkString text = Gbk("价格100€，测试一下，再测试。\r\n测试");
    ASSERT_EQ(text[7], '\x80');
    const GbkString needle = Gbk("测试");
    const std::vector<std::size_t> all = {11, 23, 31};
    std::vector<std::size_t> down, up;
    // *at - 1 turns the one-based hit back into a caret offset, and 4 is the byte length of 测试, so
    // each search resumes just past the previous match.
    for (auto at = FindNext(text, 0, 0, needle, kDown, kExact); at;
         at = FindNext(text, *at - 1, 4, needle, kDown, kExact))
        down.push_back(*at);
    // Upward, the same selection makes the next search look only before the match; inserting at
    // the front keeps the list ascending to compare with all.
    for (auto at = FindNext(text, text.size(), 0, needle, kUp, kExact); at;
         at = FindNext(text, *at - 1, 4, needle, kUp, kExact))
        up.insert(up.begin(), *at);
    EXPECT_EQ(down, all);
    EXPECT_EQ(up, all);
    for (std::size_t at : all) {
        // ReplaceFound must agree with a raw byte replacement at each found position, which ties
        // the found offsets to the real bytes.
        const auto replaced = ReplaceFound(text, at, needle, "X", kExact);
        ASSERT_TRUE(replaced) << at;
        EXPECT_EQ(*replaced, ReplaceAt(text, at, needle.size(), "X"));
    }
    EXPECT_EQ(ReplaceAll(text, needle, "X", kExact), Gbk("价格100€，X一下，再X。\r\nX"));

    const struct {
        const char* what;
        std::string text;
        std::string needle;
        std::optional<std::size_t> want;
    } cases[] = {
        {"after 0xFF", "\xFF\xB2\xE2", "\xB2\xE2", 2},
        {"the euro sign itself", "a\x80\xB2\xE2", "\x80", 2},
        {"a hanzi taken from behind the euro sign", "\x80\xB2\xE2", "\x80\xB2", std::nullopt},
        {"a lead byte before a space", "\x81 \xB2\xE2", "\xB2\xE2", 3},
        {"a four-byte form cut short", "\x81\x30\xB2\xE2", "\xB2\xE2", 3},
        {"the first three bytes of a four-byte form", "\x81\x30\x81\x30", "\x81\x30\x81", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindNext(c.text, 0, 0, c.needle, kDown, kExact), c.want) << c.what;
        EXPECT_EQ(FindNext(c.text, c.text.size(), 0, c.needle, kUp, kExact), c.want) << c.what;
    }
}

TEST(FindAndReplace, IgnoringCaseFoldsOnlySingleByteLetters) {
    EXPECT_EQ(FindNext("abc", 0, 0, "ABC", kDown, kExact), std::nullopt);
    EXPECT_EQ(FindNext("abc", 0, 0, "ABC", kDown, kNoCase), 1u);
    EXPECT_EQ(FindNext("xabc", 4, 0, "ABC", kUp, kNoCase), 2u);
    EXPECT_EQ(ReplaceAll("abc ABC", "ABC", "x", kExact), "abc x");
    EXPECT_EQ(ReplaceAll("abc ABC aBc", "ABC", "x", kNoCase), "x x x");
    // \x81A and \x81a are different characters; their trail bytes only look like letters.
    EXPECT_EQ(FindNext("\x81"
                       "a",
                       0, 0,
                       "\x81"
                       "A",
                       kDown, kNoCase),
              std::nullopt);
    // Case folding skips trail bytes, so \x81a stays and only \x81A is replaced.
    EXPECT_EQ(ReplaceAll("\x81"
                         "a"
                         "\x81"
                         "A",
                         "\x81"
                         "A",
                         "z", kNoCase),
              "\x81"
              "az");
    // Single-byte letters in a needle that also holds a hanzi still fold, while the hanzi bytes
    // compare exactly.
    EXPECT_EQ(ReplaceAll(Gbk("甲Ab乙"), Gbk("甲aB"), "x", kNoCase), Gbk("x乙"));
}

TEST(ReplaceAll, ContinuesAfterEachMatch) {
    const struct {
        std::string text, needle, replacement, want;
    } cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"aaa", "", "b", "aaa"},
        {"", "a", "b", ""},
        {"abcabc", "abc", "", ""},
        {Gbk("你好世界你好"), Gbk("你好"), Gbk("再见啦"), Gbk("再见啦世界再见啦")},
        {Gbk("啊啊"), "\xA1\xB0", "X", Gbk("啊啊")},
        {"\x81"
         "AA",
         "A", "b",
         "\x81"
         "Ab"},
    };
    // "aaa" with "aa" gives "ba": scanning resumes after each match, so overlapping occurrences
    // are not replaced.
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.needle, c.replacement, kExact), c.want) << c.text;
}

// The caret keeps its place in the words around it across a replace-all.
TEST(ReplaceAll, CaretPositionFollowsItsCharacter) {
    // A caret on a match's first byte stays at the start of its replacement, one inside a match
    // goes to the replacement's end, and later ones shift by one byte per earlier match. For 7:
    // the second "ab" is at bytes 6 and 7, and its "XYZ" ends at 10.
    const struct {
        std::size_t before, after;
    } cases[] = {
        {0, 0},   // before the first match
        {1, 1},   // on a match's first byte: the start of its replacement
        {2, 4},   // inside "ab": the end of its replacement "XYZ"
        {4, 5},   // between the matches: shifted by the first one's growth
        {6, 7},   // on the second match
        {7, 10},  // inside the second match
        {9, 11},  // the end
        {99, 11}, // past the end: the end
    };
    for (const auto& c : cases) {
        std::size_t position = c.before;
        EXPECT_EQ(ReplaceAll("-ab-c-ab-", "ab", "XYZ", kExact, position), "-XYZ-c-XYZ-");
        EXPECT_EQ(position, c.after) << c.before;
    }
    std::size_t unchanged = 3;
    // With no match the position comes back untouched.
    EXPECT_EQ(ReplaceAll("abc", "x", "y", kExact, unchanged), "abc");
    EXPECT_EQ(unchanged, 3u);
}

TEST(ReplaceAt, ReplacesBytesAtAOneBasedPosition) {
    EXPECT_EQ(ReplaceAt("abcdef", 2, 2, "XY"), "aXYdef");
    EXPECT_EQ(ReplaceAt("abcdef", 5, 10, "X"), "abcdX"); // a length past the end stops there
    EXPECT_EQ(ReplaceAt("abcdef", 1, 0, "X"), "Xabcdef");
    // Position 0, or 7 on a six-byte text, replaces nothing.
    EXPECT_EQ(ReplaceAt("abcdef", 0, 1, "X"), "abcdef");
    EXPECT_EQ(ReplaceAt("abcdef", 7, 1, "X"), "abcdef");
}

TEST(ReplaceFound, ReplacesOnlyAnOccurrenceStillInPlace) {
    const GbkString text = Gbk("甲乙甲乙");
    EXPECT_EQ(ReplaceFound(text, 3, Gbk("乙"), "x", kExact), Gbk("甲x甲乙"));
    EXPECT_EQ(ReplaceFound(text, std::nullopt, Gbk("乙"), "x", kExact), std::nullopt);
    EXPECT_EQ(ReplaceFound(text, 1, Gbk("乙"), "x", kExact), std::nullopt); // the text changed since
    EXPECT_EQ(ReplaceFound(text, 2, "\xD2\xD2", "x", kExact), std::nullopt);
    // A position past the end finds nothing to replace.
    EXPECT_EQ(ReplaceFound(text, 9, Gbk("乙"), "x", kExact), std::nullopt);
    // Under ignore-case "abc" matches the "ABC" at position 2, and the whole match is replaced.
    EXPECT_EQ(ReplaceFound("xABC", 2, "abc", "y", kNoCase), "xy");
}

// One character at a time by the code page's own boundaries, the obvious way: the
// yardstick for the skipping scanner.
std::size_t CharLen(const std::string& s, std::size_t i) { return CharLengthAt(s, i); }

// Walks the text one character at a time. At each character start it compares the needle piece by
// piece, using the text's own character lengths, and folds case only for one-byte characters. On a
// match it emits the replacement and skips the needle's length; otherwise it copies the one
// character.
std::string NaiveReplaceAll(const std::string& text, const std::string& needle, const std::string& repl,
                            bool ignoreCase) {
    // Folds only ASCII A to Z; 32 is the distance from each capital to its lowercase form.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    std::string out;
    std::size_t p = 0;
    while (p < text.size()) {
        // A needle longer than the rest of the text cannot match here.
        bool match = p + needle.size() <= text.size();
        std::size_t t = p, q = 0;
        while (match && q < needle.size()) { // compare character by character of the text
            const std::size_t len = CharLen(text, t);
            // A text character running past the needle's end means the needle stops mid-character,
            // so this start does not match.
            if (q + len > needle.size()) {
                match = false;
            } else if (len == 1 && ignoreCase) {
                match = lower(text[t]) == lower(needle[q]);
            } else {
                match = text.compare(t, len, needle, q, len) == 0;
            }
            t += len;
            q += len;
        }
        if (match) {
            out += repl;
            p += needle.size();
        } else {
            const std::size_t len = CharLen(text, p);
            out.append(text, p, len);
            p += len;
        }
    }
    return out;
}

TEST(ReplaceAll, AgreesWithACharacterByCharacterScan) {
    // A fixed seed makes every round repeatable, and the round number in a failure message points
    // to the text that failed.
    std::mt19937 rng(7);
    auto byte = [&](int lo, int hi) { return static_cast<char>(std::uniform_int_distribution<int>(lo, hi)(rng)); };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int pieces = std::uniform_int_distribution<int>(0, 120)(rng);
        for (int i = 0; i < pieces; ++i) {
            // Two of the nine kinds give a few two-byte characters that repeat often, so needles
            // cut from the text recur and matches are common.
            switch (std::uniform_int_distribution<int>(0, 8)(rng)) {
            case 0:
            case 1:
                text += byte(0xB0, 0xB1);
                text += byte(0xA1, 0xA2);
                break; // few hanzi, many repeats
            case 2:
                text += byte(0x81, 0x82);
                text += byte('A', 'B');
                break; // letter-valued trail byte
            case 3: text += byte('a', 'b'); break;
            case 4: text += byte('A', 'B'); break;
            case 5: text += "\x81\x30\x81\x30"; break;
            case 6: text += byte(0x7F, 0x80) == '\x80' ? "\x80" : "\xFF"; break; // single high bytes
            case 7: text += "\x81\x30"; break;                                   // a four-byte form cut short
            default: text += byte(0xA1, 0xB1); break;                            // lone high byte: shifts what follows
            }
        }
        if (text.empty()) continue;
        // The needle is 1 to 4 bytes cut from anywhere, so it may begin on a trail byte or end
        // inside a character; substr shortens it near the end.
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng);
        const std::size_t len = std::uniform_int_distribution<std::size_t>(1, 4)(rng);
        const std::string needle = text.substr(at, len);
        for (bool ignoreCase : {false, true}) {
            ASSERT_EQ(ReplaceAll(text, needle, "#", ignoreCase), NaiveReplaceAll(text, needle, "#", ignoreCase))
                << "round " << round << (ignoreCase ? " ignoring case" : "");
        }
    }
}

} // namespace
} // namespace moban
