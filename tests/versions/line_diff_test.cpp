#include "versions/line_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/codepage.h"

namespace moban {
namespace {

// The diff drawn as text: " a" same, "-a" removed, "+a" added, with the changed characters
// of a paired line in [brackets].
std::string Draw(const LineDiff& diff, GbkView oldText, GbkView newText) {
    std::string out;
    for (const DiffLine& line : diff.lines) {
        out += line.kind == DiffLineKind::Same ? ' ' : line.kind == DiffLineKind::Removed ? '-' : '+';
        const GbkView text = DiffLineText(line, oldText, newText);
        std::size_t at = 0;
        for (const ByteSpan& span : line.changed) {
            out += text.substr(at, span.start - at);
            out += "[" + std::string(text.substr(span.start, span.length)) + "]";
            at = span.start + span.length;
        }
        out += text.substr(at);
        out += "|";
    }
    return out;
}

TEST(LineDiff, LinesAndTheCharactersChangedInThem) {
    struct Case {
        const char* what;
        const char* before;
        const char* after;
        const char* drawn;
    };
    const Case cases[] = {
        {"equal texts", "甲\r\n乙\r\n", "甲\r\n乙\r\n", " 甲| 乙|"},
        {"both empty", "", "", ""},
        {"all new", "", "甲\r\n乙", "+甲|+乙|"},
        {"all gone", "甲\r\n乙", "", "-甲|-乙|"},
        {"a line put in", "甲\r\n丙\r\n", "甲\r\n乙\r\n丙\r\n", " 甲|+乙| 丙|"},
        {"a line taken out", "甲\r\n乙\r\n丙", "甲\r\n丙", " 甲|-乙| 丙|"},
        {"a change in the middle", "一\r\n他走了。\r\n三\r\n", "一\r\n她走了。\r\n三\r\n",
         " 一|-[他]走了。|+[她]走了。| 三|"},
        {"a word grows", "天色已晚", "天色已经很晚", "-天色已晚|+天色已[经很]晚|"},
        {"two changed lines pair in order, the extra one has no marks", "a1\r\nb1\r\nz", "a2\r\nb2\r\nc\r\nz",
         "-a[1]|-b[1]|+a[2]|+b[2]|+c| z|"},
        {"a lone LF ends a line too", "甲\n乙", "甲\r\n乙", " 甲| 乙|"},
        {"an empty line is a line", "甲\r\n\r\n乙", "甲\r\n乙", " 甲|-| 乙|"},
    };
    for (const Case& c : cases) {
        const GbkString before = Gbk(c.before), after = Gbk(c.after);
        const LineDiff diff = DiffLines(before, after);
        EXPECT_EQ(GbkToUtf8(Draw(diff, before, after)), c.drawn) << c.what;
        EXPECT_FALSE(diff.coarse) << c.what;
    }
}

// "婡" is 8B 40: a character whose second byte is "@".
// Compared by bytes, "婡" would share its "@" with an "@"; by characters it shares nothing.
TEST(LineDiff, TrailBytesThatLookLikeAsciiStayInTheirCharacters) {
    const GbkString before = Gbk("x婡\\y"), after = Gbk("x@\\y");
    ASSERT_EQ(before.substr(1, 2), "\x8B\x40");
    const LineDiff diff = DiffLines(before, after);
    ASSERT_EQ(diff.lines.size(), 2u);
    EXPECT_EQ(diff.lines[0].changed, (std::vector<ByteSpan>{{1, 2}}));
    EXPECT_EQ(diff.lines[1].changed, (std::vector<ByteSpan>{{1, 1}}));

    // "乗" is 81 5C: its trail byte is a backslash, which the other line has on its own.
    const GbkString a = Gbk("乗ab"), b = Gbk("\\ab");
    ASSERT_EQ(a.substr(0, 2), "\x81\x5C");
    std::uint64_t budget = 1000;
    const CharDiff marks = DiffChars(a, b, budget);
    EXPECT_EQ(marks.oldChanged, (std::vector<ByteSpan>{{0, 2}}));
    EXPECT_EQ(marks.newChanged, (std::vector<ByteSpan>{{0, 1}}));
    // A four-byte character against one that shares its last two bytes.
    const GbkString four = std::string("\x81\x30\x81\x30", 4) + "z";
    const GbkString two = std::string("\x81\x30", 2) + "z"; // a lone lead byte, then "0z"
    budget = 1000;
    const CharDiff fourMarks = DiffChars(four, two, budget);
    EXPECT_EQ(fourMarks.oldChanged, (std::vector<ByteSpan>{{0, 4}}));
}

// Applies the diff's lines back: the old side must give the old text's lines, the new side
// the new text's, and the number of changed lines must be the fewest possible.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::size_t Lcs(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    return t[0][0];
}

TEST(LineDiff, RandomTextsGiveAShortestScriptThatRebuildsBoth) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        auto text = [&] {
            std::string t;
            const int lines = static_cast<int>(random() % 12);
            for (int i = 0; i < lines; ++i)
                t += std::string(1, static_cast<char>('a' + random() % 4)) + "\n";
            return t;
        };
        const std::string before = text(), after = text();
        // Passes of at most two edits each only rebuild; one pass finds the fewest.
        DiffLimits split;
        split.maxEdits = 2;
        for (const DiffLimits& limits : {split, DiffLimits{}}) {
            const LineDiff diff = DiffLines(before, after, limits);
            std::vector<std::string> oldSide, newSide;
            for (const DiffLine& line : diff.lines) {
                const std::string s(DiffLineText(line, before, after));
                if (line.kind != DiffLineKind::Added) oldSide.push_back(s);
                if (line.kind != DiffLineKind::Removed) newSide.push_back(s);
            }
            ASSERT_EQ(oldSide, Lines(before)) << before << "/" << after;
            ASSERT_EQ(newSide, Lines(after)) << before << "/" << after;
        }
        const LineDiff diff = DiffLines(before, after);
        const std::size_t common = Lcs(Lines(before), Lines(after));
        ASSERT_EQ(diff.removed + diff.added, Lines(before).size() + Lines(after).size() - 2 * common)
            << before << "/" << after;
    }
}

// Past the budget the rest is compared whole: still a true script, said to be coarse, and
// the work stays within what was allowed.
TEST(LineDiff, ManyDifferencesPastTheBudgetGoCoarse) {
    std::string before, after;
    for (int i = 0; i < 3000; ++i) {
        before += "old " + std::to_string(i) + "\r\n";
        after += "new " + std::to_string(i) + "\r\n";
    }
    before = "same\r\n" + before + "end\r\n";
    after = "same\r\n" + after + "end\r\n";
    DiffLimits limits;
    limits.lineBudget = 100'000;
    const LineDiff diff = DiffLines(before, after, limits);
    EXPECT_TRUE(diff.coarse);
    EXPECT_EQ(diff.removed, 3000u);
    EXPECT_EQ(diff.added, 3000u);
    ASSERT_EQ(diff.lines.size(), 6002u);
    EXPECT_EQ(diff.lines.front().kind, DiffLineKind::Same);
    EXPECT_EQ(diff.lines.back().kind, DiffLineKind::Same);

    // A small cap on one pass's edits only splits the work: the result is still exact.
    limits = {};
    limits.maxEdits = 3;
    const std::string a = "1\n2\n3\n4\n5\n6\n7\n8\n", b = "1\nx\n3\ny\n5\nz\n7\nw\n";
    const LineDiff split = DiffLines(a, b, limits);
    EXPECT_FALSE(split.coarse);
    EXPECT_EQ(split.removed, 4u);
    EXPECT_EQ(split.added, 4u);
}

TEST(LineDiff, CharacterMarksPastTheirBudgetMarkTheMiddleWhole) {
    std::uint64_t budget = 0;
    const CharDiff marks = DiffChars(Gbk("开头甲乙丙结尾"), Gbk("开头乙丁结尾"), budget);
    EXPECT_EQ(marks.oldChanged, (std::vector<ByteSpan>{{4, 6}}));
    EXPECT_EQ(marks.newChanged, (std::vector<ByteSpan>{{4, 4}}));
    budget = 1000;
    const CharDiff exact = DiffChars(Gbk("开头甲乙丙结尾"), Gbk("开头乙丁结尾"), budget);
    EXPECT_EQ(exact.oldChanged, (std::vector<ByteSpan>{{4, 2}, {8, 2}}));
    EXPECT_EQ(exact.newChanged, (std::vector<ByteSpan>{{6, 2}}));
    // A line rewritten but for one shared character: marked whole, not around the "的".
    budget = 1000;
    const CharDiff rewritten = DiffChars(Gbk("我的天啊呀"), Gbk("那是他的书本"), budget);
    EXPECT_EQ(rewritten.oldChanged, (std::vector<ByteSpan>{{0, 10}}));
    EXPECT_EQ(rewritten.newChanged, (std::vector<ByteSpan>{{0, 12}}));
}

} // namespace
} // namespace moban
