/*
 * Checks Typeset, which indents paragraphs, drops blank lines and surrounding spaces, sets one
 * empty line or none between paragraphs, and turns half-width punctuation after Chinese into
 * full-width. A table of fixed texts pins down exact results. Random texts check that a second
 * pass changes nothing and that only spacing, line ends and punctuation width differ from the
 * input.
 */
#include "editor/typeset.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/codepage.h"

namespace moban {
namespace {

// One table row: its input is converted to GBK before typesetting, and its output is converted
// back to UTF-8 for comparison with expected.
struct Case {
    const char* name;
    const char* input; // UTF-8, converted to GBK
    // When true, paragraphs are separated by one empty line; when false, they are separated by
    // none.
    bool blank;
    const char* expected;
};

const Case kCases[] = {
    {"empty", "", true, ""},
    {"only spaces", " \t　　 \r\n　\n", true, ""},
    {"one empty line between", "第一段\r\n第二段", true, "　　第一段\r\n\r\n　　第二段"},
    {"no empty line between", "第一段\r\n\r\n\r\n第二段", false, "　　第一段\r\n　　第二段"},
    {"bare LF kept", "甲\n\n\n乙\n", true, "　　甲\n\n　　乙\n"},
    {"mixed line ends each kept", "甲\n乙\r\n丙", true, "　　甲\n\n　　乙\r\n\r\n　　丙"},
    {"existing indents of every kind", " \t　甲 　\t\r\n　　乙\r\n    丙\r\n\t\t丁", false,
     "　　甲\r\n　　乙\r\n　　丙\r\n　　丁"},
    {"empty lines at both ends go, the last line end stays", "\r\n  \r\n甲\r\n\r\n　\r\n", true, "　　甲\r\n"},
    {"punctuation after Chinese", "他说,好.你呢?行!注意:走;", true, "　　他说，好。你呢？行！注意：走；"},
    {"Latin and digit runs stay", "版本3.14,网址http://a.cn/x?y=1!", true, "　　版本3.14,网址http://a.cn/x?y=1!"},
    {"Mr. Li", "Mr. Li说:好.", true, "　　Mr. Li说：好。"},
    {"dialogue with quotes", "“你好,”他说.“走吧!”", true, "　　“你好，”他说。“走吧！”"},
    {"ellipsis and a dotted name stay", "他说...好,去百度.com吧.", true, "　　他说...好，去百度.com吧。"},
    {"full-width Latin is a Latin run", "ＡＢ.ＣＤ３,啊。", true, "　　ＡＢ.ＣＤ３,啊。"},
    {"four-byte character at a line start", "𠀀字,\r\n 𠀀,𠀀", true, "　　𠀀字，\r\n\r\n　　𠀀，𠀀"},
    {"space after punctuation not Chinese", "好 ,走", true, "　　好 ,走"},
    {"spaces inside a line stay", "甲 乙　丙", true, "　　甲 乙　丙"},
    {"a stray CR at a line end goes", "文\r \n乙\r", true, "　　文\n\n　　乙"},
};

TEST(Typeset, TableOfTexts) {
    for (const Case& c : kCases) {
        const GbkString once = Typeset(Gbk(c.input), c.blank);
        EXPECT_EQ(GbkToUtf8(once), c.expected) << c.name;
        // Typesetting is idempotent: running it on its own output must give the same bytes back.
        EXPECT_EQ(Typeset(once, c.blank), once) << c.name << " (twice)";
    }
}

// What stays when spaces and line ends are left out and full-width punctuation is read as
// half-width: typesetting must keep exactly this.
std::string Skeleton(GbkView gbk) {
    // Works on UTF-16 so that each character, including a multi-byte GBK one, is handled as a unit
    // rather than as bytes.
    std::u16string s = GbkToUtf16(gbk);
    std::u16string out;
    for (char16_t c : s) {
        switch (c) {
        case u' ':
        case u'\t':
        case u'\r':
        case u'\n':
        case u'\u3000': continue;
        case u'，': c = u','; break;
        case u'。': c = u'.'; break;
        case u'？': c = u'?'; break;
        case u'！': c = u'!'; break;
        case u'：': c = u':'; break;
        case u'；': c = u';'; break;
        }
        out += c;
    }
    return std::string(out.begin(), out.end()); // code units as bytes: compared, never shown
}

// A fixed seed makes every failure reproducible. Each of the 2000 rounds joins up to 39 random
// pieces, including stray CRs, ellipses and a URL, and checks both blank settings.
TEST(Typeset, RandomTextsAreStableAfterOnePassAndKeepTheirCharacters) {
    const char* pieces[] = {"中", "文", "啊", "。", "　", " ",  "\t", "\r\n", "\n", ",",   ".",           "?", "!",
                            ":",  ";",  "a",  "Z",  "3",  "𠀀", "“",  "”",    "Ｂ", "...", "http://x.cn", "\r"};
    std::mt19937 random(21);
    for (int round = 0; round < 2000; ++round) {
        std::string utf8;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            utf8 += pieces[random() % std::size(pieces)];
        const GbkString text = Gbk(utf8);
        for (bool blank : {false, true}) {
            const GbkString once = Typeset(text, blank);
            ASSERT_EQ(Typeset(once, blank), once) << utf8;
            ASSERT_EQ(Skeleton(once), Skeleton(text)) << utf8;
        }
    }
}

} // namespace
} // namespace moban
