#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "cards/card_codec.h"
#include "cards/card_file.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

using test::FileBytes;
using test::PutFile;
using test::TempDir;

std::vector<std::string> Names(const CardList& list) {
    std::vector<std::string> names;
    for (const CardEntry& e : list.entries)
        names.push_back(e.name);
    return names;
}

std::vector<int> Keys(const CardList& list) {
    std::vector<int> keys;
    for (const CardEntry& e : list.entries)
        keys.push_back(e.key);
    return keys;
}

TEST(CardFile, ThreeInsertedCharactersGiveTheseBytesAndReadBackInOrder) {
    TempDir run;
    CardList list = LoadCardList(run.path(), CardKind::Character);
    ASSERT_TRUE(list.entries.empty());
    ASSERT_TRUE(StoreInsertedCard(run.path(), list, Gbk("张三"), Gbk("男")));
    ASSERT_TRUE(StoreInsertedCard(run.path(), list, "A", ""));
    ASSERT_TRUE(StoreInsertedCard(run.path(), list, "", ""));
    ASSERT_TRUE(StoreCardCount(run.path(), list));

    std::string expected =
        Gbk("[人物]\r\n") + "0=C4,4E,A2,8A,95,58,87,\r\n" + "1=50,A7,\r\n" + "2=3D,\r\n" + Gbk("[次数]\r\n次数1=3\r\n");
    EXPECT_EQ(FileBytes(run.Sub("配置\\人物配置.ini")), expected);

    CardList again = LoadCardList(run.path(), CardKind::Character);
    EXPECT_EQ(Names(again), (std::vector<std::string>{Gbk("张三"), "A", ""}));
    EXPECT_EQ(Keys(again), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(again.nextKey, 3);
    Card first = LoadCard(run.path(), CardKind::Character, 0);
    EXPECT_EQ(first.name, Gbk("张三"));
    EXPECT_EQ(first.content, Gbk("男"));
    // The other kinds have files of their own.
    EXPECT_TRUE(LoadCardList(run.path(), CardKind::Prop).entries.empty());
    EXPECT_TRUE(LoadCardList(run.path(), CardKind::Backup).entries.empty());
}

TEST(CardFile, OnlyTheFirstCommaSplitsNameFromContent) {
    struct Case {
        std::string text, name, content;
    };
    const Case cases[] = {
        {"name,a,b,c", "name", "a,b,c"},
        {"na,me,content", "na", "me,content"}, // a comma in the name moves the rest into the content
        {"no comma", "no comma", ""},
        {",", "", ""},
        {"", "", ""},
        {Gbk("宝剑,长三尺，重七斤"), Gbk("宝剑"), Gbk("长三尺，重七斤")},
    };
    for (const Case& c : cases) {
        Card card = SplitCard(c.text);
        EXPECT_EQ(card.name, c.name) << c.text;
        EXPECT_EQ(card.content, c.content) << c.text;
    }

    IniFile ini;
    CardList list = ReadCardList(ini, CardKind::Prop);
    InsertCard(ini, list, "sword", "long, sharp,\r\nold");
    Card card = ReadCard(ini, CardKind::Prop, 0);
    EXPECT_EQ(card.name, "sword");
    EXPECT_EQ(card.content, "long, sharp,\r\nold");
}

// Key 1 empty and key 2 missing: the list shows the cards of keys 0 and 3, and each
// entry still reads, rewrites and is counted by its own key.
TEST(CardFile, EmptyValuesAreSkippedWithoutLosingTheKeysOfLaterCards) {
    IniFile ini;
    ini.LoadBytes(Gbk("[次数]\r\n次数1=4\r\n[备份]\r\n0=") + CardCodec::Encode("a,1") +
                  "\r\n1=\r\n3=" + CardCodec::Encode("d,4") + "\r\n");
    CardList list = ReadCardList(ini, CardKind::Backup);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(Keys(list), (std::vector<int>{0, 3}));

    EXPECT_EQ(ReadCard(ini, CardKind::Backup, list.entries[1].key).content, "4");
    ASSERT_TRUE(SaveCardEdit(ini, list, 1, "d2", "44"));
    EXPECT_EQ(ReadCard(ini, CardKind::Backup, 3).name, "d2");
    EXPECT_EQ(ReadCard(ini, CardKind::Backup, 1).name, ""); // the empty slot stays empty

    InsertCard(ini, list, "e", "5");
    EXPECT_EQ(list.entries.back().key, 4);
    EXPECT_EQ(ReadCard(ini, CardKind::Backup, 3).name, "d2");
    EXPECT_EQ(ini.GetInt(Gbk("次数"), Gbk("次数1"), 0), 5);

    EXPECT_FALSE(SaveCardEdit(ini, list, 3, "x", "y")); // no such position: nothing written
    EXPECT_EQ(ini.GetString(CardSection(CardKind::Backup), "5", "none"), "none");
}

// Keys 0 and 1 hold cards whatever the count says; the count only decides where the
// next card goes.
TEST(CardFile, CountFieldIsReadDefensively) {
    struct Case {
        std::string countLine;
        int nextKey;
    };
    const Case cases[] = {
        {"", 2}, // a missing count: cards past it are still found
        {Gbk("次数1=-3\r\n"), 2},
        {Gbk("次数1=abc\r\n"), 2},
        {Gbk("次数1=1\r\n"), 2}, // a card stored past the count (a session that never closed)
        {Gbk("次数1=5\r\n"), 5}, // trailing empty keys stay used
        {Gbk("次数1=2000000000\r\n"), kMaxCardKeys},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.LoadBytes(Gbk("[次数]\r\n") + c.countLine + Gbk("[人物]\r\n0=") + CardCodec::Encode("a,") +
                      "\r\n1=" + CardCodec::Encode("b,") + "\r\n");
        CardList list = ReadCardList(ini, CardKind::Character);
        EXPECT_EQ(Keys(list), (std::vector<int>{0, 1})) << c.countLine;
        EXPECT_EQ(list.nextKey, c.nextKey) << c.countLine;
    }
}

// A count of 100000 or more once put a new card under key 100000, which the next opening
// did not list and the next insertion overwrote.
TEST(CardFile, CardsPastADamagedCountAreListedAndNeverOverwritten) {
    TempDir run;
    PutFile(run.Sub("配置\\人物配置.ini"),
            Gbk("[次数]\r\n次数1=150000\r\n[人物]\r\n0=") + CardCodec::Encode("a,1") + "\r\n");
    CardList list = LoadCardList(run.path(), CardKind::Character);
    ASSERT_TRUE(StoreInsertedCard(run.path(), list, "x", "2"));
    CardList again = LoadCardList(run.path(), CardKind::Character);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"a", "x"}));
    ASSERT_TRUE(StoreInsertedCard(run.path(), again, "y", "3"));
    CardList third = LoadCardList(run.path(), CardKind::Character);
    EXPECT_EQ(Names(third), (std::vector<std::string>{"a", "x", "y"}));
    EXPECT_EQ(LoadCard(run.path(), CardKind::Character, third.entries[1].key).content, "2");
    EXPECT_EQ(LoadCard(run.path(), CardKind::Character, third.entries[2].key).content, "3");
}

// The listing follows the keys in the file, not the count: a card far past the count is
// listed and the next key goes past it; a card under the highest int key is listed, and
// then no new key is left, so inserting refuses rather than overwrite it.
TEST(CardFile, ListingFollowsTheKeysInTheFile) {
    struct Case {
        std::string extraKey;
        std::vector<int> keys;
        int nextKey;
    };
    const Case cases[] = {
        {"500000", {0, 1, 500000}, 500001},
        {"2147483646", {0, 1, 2147483646}, 2147483647},
        {"2147483647", {0, 1, 2147483647}, 2147483647},
        {"2147483648", {0, 1}, 2}, // not a key a card is stored under
        {"0500", {0, 1}, 2},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.LoadBytes(Gbk("[次数]\r\n次数1=2\r\n[人物]\r\n0=") + CardCodec::Encode("a,") + "\r\n1=" +
                      CardCodec::Encode("b,") + "\r\n" + c.extraKey + "=" + CardCodec::Encode("far,") + "\r\n");
        CardList list = ReadCardList(ini, CardKind::Character);
        EXPECT_EQ(Keys(list), c.keys) << c.extraKey;
        EXPECT_EQ(list.nextKey, c.nextKey) << c.extraKey;
        const std::string before = ini.ToBytes();
        const bool inserted = InsertCard(ini, list, "new", "");
        EXPECT_EQ(inserted, c.nextKey <= kLastCardKey) << c.extraKey;
        if (!inserted) EXPECT_EQ(ini.ToBytes(), before) << c.extraKey;
        EXPECT_EQ(ReadCard(ini, CardKind::Character, c.keys.back()).name, c.keys.back() > 1 ? "far" : "b")
            << c.extraKey;
    }
}

TEST(CardFile, InsertWritesTheCountAtOnce) {
    TempDir run;
    CardList list = LoadCardList(run.path(), CardKind::Prop);
    ASSERT_TRUE(StoreInsertedCard(run.path(), list, "lamp", "brass"));
    // No closing count written: the next opening still lists the card.
    CardList again = LoadCardList(run.path(), CardKind::Prop);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"lamp"}));
}

TEST(CardFile, FailedWriteLeavesListAndFileAlone) {
    TempDir run;
    CardList list = LoadCardList(run.path(), CardKind::Character);
    ASSERT_TRUE(StoreInsertedCard(run.path(), list, "a", "1"));
    std::string before = FileBytes(run.Sub("配置\\人物配置.ini"));

    // A folder standing where the file should be cannot be read or replaced.
    ASSERT_EQ(CreateDirectoryPath(run.Sub("配置\\道具配置.ini")), 1);
    CardList props = LoadCardList(run.path(), CardKind::Prop);
    EXPECT_FALSE(StoreInsertedCard(run.path(), props, "b", "2"));
    EXPECT_TRUE(props.entries.empty());
    EXPECT_EQ(props.nextKey, 0);

    EXPECT_FALSE(StoreCardEdit(run.path(), list, 5, "x", "y"));
    EXPECT_EQ(FileBytes(run.Sub("配置\\人物配置.ini")), before);
}

} // namespace
} // namespace moban
