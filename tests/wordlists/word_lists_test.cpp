#include "wordlists/word_lists.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/files.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

std::string Words(const WordLists& lists) {
    std::string out;
    for (const WordEntry& e : lists.entries) {
        out += GbkToUtf8(e.word);
        if (e.IsTypo()) out += "@" + GbkToUtf8(e.fix);
        out += "/" + GbkToUtf8(lists.categories[e.category]) + " ";
    }
    return out;
}

// The same list written in GBK and in UTF-8 with a byte-order mark, with comments, spaces
// around entries (full-width ones too), blank lines and every kind of line end.
TEST(WordLists, BothEncodingsReadAlikeWithCommentsAndTypos) {
    const char* list = "# 一行注释\r\n敏感  # 行尾的注释\r\n\r\n　违禁词　\n在坐@在座\r 帐号 @ 账号 \r\nVX";
    for (const bool utf8 : {false, true}) {
        const std::string bytes = utf8 ? kBom + std::string(list) : Gbk(list);
        const WordLists lists = BuildWordLists({{Gbk("词表.txt"), bytes}});
        EXPECT_EQ(Words(lists), "敏感/词表 违禁词/词表 在坐@在座/词表 帐号@账号/词表 VX/词表 ") << utf8;
        EXPECT_EQ(lists.damagedLines, 0) << utf8;
        ASSERT_EQ(lists.files.size(), 1u);
        EXPECT_EQ(lists.files[0].entries, 5);
    }
}

// A damaged line is skipped and counted; the lines around it still count.
TEST(WordLists, DamagedLinesAreSkippedAndCounted) {
    struct Case {
        const char* what;
        std::string line;
        bool utf8;
    };
    const Case cases[] = {
        {"lone lead byte", "\xB0 a", false},
        {"lead byte at the end", "\xB0", false},
        {"0xFF",
         "\xFF"
         "a",
         false},
        {"control character",
         "a\x01"
         "b",
         false},
        {"zero byte", std::string("a\0b", 3), false},
        {"broken UTF-8", "\xE6\x95", true},
        {"overlong UTF-8", "\xC0\xAF", true},
        {"GBK bytes in a UTF-8 file", Gbk("敏感"), true},
        {"no typo", "@在座", false},
        {"no fix", "在坐@", false},
        {"two fixes", "在坐@在座@在做", false},
        {"fix equal to typo", "Ab@aB", false},
    };
    for (const Case& c : cases) {
        const std::string line = c.utf8 || c.line.find('@') == std::string::npos ? c.line : Gbk(c.line);
        const std::string bytes = (c.utf8 ? kBom : "") + std::string("before\r\n") + line + "\r\nafter\r\n";
        const WordLists lists = BuildWordLists({{Gbk("a.txt"), bytes}});
        EXPECT_EQ(Words(lists), "before/a after/a ") << c.what;
        EXPECT_EQ(lists.damagedLines, 1) << c.what;
        EXPECT_EQ(lists.files[0].damaged, 1) << c.what;
    }
}

// One entry per word: the first file in name order keeps it, a typo takes the place of a
// plain word, letters compare without case; a word equal to a whitelisted one is dropped
// whether the whitelist comes before or after it, a longer one holding it is kept.
TEST(WordLists, RepeatedAndWhitelistedWords) {
    const std::string b = Gbk("然后\r\n然后呢\r\n重复\r\n错字\r\n");
    const std::string a = Gbk("重复\r\nqq\r\n");
    const std::string c = Gbk("错字@对字\r\nQQ@扣扣\r\n");
    const std::string whitelist = Gbk("然后\r\n白@名\r\n");
    const WordLists lists =
        BuildWordLists({{Gbk("b.txt"), b}, {WhitelistFileName(), whitelist}, {Gbk("a.txt"), a}, {Gbk("c.txt"), c}});
    EXPECT_EQ(Words(lists), "重复/a qq@扣扣/c 然后呢/b 错字@对字/c ");
    EXPECT_EQ(lists.categories, (std::vector<GbkString>{"a", "b", "c"}));
    ASSERT_EQ(lists.whitelist.size(), 1u);
    EXPECT_EQ(lists.whitelist[0], Gbk("然后"));
    EXPECT_EQ(lists.damagedLines, 1); // "@" has no place in the whitelist
}

TEST(WordLists, MissingOrEmptyFolderMeansNoCheck) {
    test::TempDir dir;
    EXPECT_TRUE(LoadWordLists(dir.Sub("none")).Empty());
    ASSERT_EQ(CreateDirectoryPath(dir.Sub("empty")), 1);
    const WordLists empty = LoadWordLists(dir.Sub("empty"));
    EXPECT_TRUE(empty.Empty());
    EXPECT_TRUE(empty.files.empty());
}

// The folder is made with its example once; the example explains, lists no word, and an
// author's folder (even an emptied one) is never filled again.
TEST(WordLists, NewFolderGetsTheExampleFileOnly) {
    test::TempDir run;
    ASSERT_TRUE(EnsureWordListFolder(run.path()));
    const GbkString folder = WordListFolder(run.path());
    EXPECT_EQ(test::FileBytes(JoinPath(folder, ExampleFileName())), ExampleFileText());
    const WordLists lists = LoadWordLists(folder);
    EXPECT_TRUE(lists.Empty());
    EXPECT_EQ(lists.damagedLines, 0);
    ASSERT_EQ(lists.files.size(), 1u);

    ASSERT_TRUE(DeleteFileAt(JoinPath(folder, ExampleFileName())));
    test::PutFile(JoinPath(folder, Gbk("敏感词.txt")), Gbk("甲\r\n乙\r\n"));
    ASSERT_TRUE(EnsureWordListFolder(run.path()));
    EXPECT_FALSE(FileExists(JoinPath(folder, ExampleFileName())));
    const WordLists mine = LoadWordLists(folder);
    EXPECT_EQ(Words(mine), "甲/敏感词 乙/敏感词 ");
}

} // namespace
} // namespace moban
