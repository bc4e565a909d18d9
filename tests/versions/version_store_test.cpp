/*
 * Tests the chapter version store through a fixture rooted in a fresh temporary program folder.
 * Keep saves a text with its save count, a time and an eight-hour zone offset; Texts reads back
 * every listed version in order, with a placeholder for one that cannot be read. The tests cover
 * skipping repeats, keeping same-named chapters of two books apart, rebuilding a damaged or lost
 * index from the files, the size cap, thinning by age and a failed write.
 */
#include "versions/version_store.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/files.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

// A fixed clock, so no test depends on the real time.
constexpr std::int64_t kNow = 1797220800;
constexpr std::int64_t kChina = 8 * 60 * 60;

class VersionStore : public ::testing::Test {
protected:
    KeepOutcome Keep(const GbkString& chapter, std::string_view bytes, std::int64_t time, std::int64_t count = 1) {
        return KeepVersion(run, chapter, bytes, count, time, kChina, settings);
    }
    std::vector<std::string> Texts(const GbkString& chapter) {
        std::vector<std::string> texts;
        ChapterVersions versions = ListVersions(run, chapter);
        for (const VersionInfo& v : versions.items)
            texts.push_back(ReadVersion(versions, v).value_or("<unreadable>"));
        return texts;
    }

    test::TempDir dir;
    // Members initialise in declaration order, so dir exists before run copies its path.
    GbkString run = dir.path();
    VersionSettings settings;
    // Two chapters with one file name in different book folders.
    GbkString first = run + Gbk("\\书籍\\甲\\第一章.txt");
    GbkString sameNameOtherBook = run + Gbk("\\书籍\\乙\\第一章.txt");
};

TEST_F(VersionStore, KeepsChangedTextsInOrderAndSkipsIdenticalAndEmptyOnes) {
    EXPECT_EQ(Keep(first, Gbk("一稿"), kNow - 300, 2), KeepOutcome::Kept);
    // The same bytes as the newest version add nothing, and an empty text is never kept.
    EXPECT_EQ(Keep(first, Gbk("一稿"), kNow - 200), KeepOutcome::Identical);
    EXPECT_EQ(Keep(first, "", kNow - 150), KeepOutcome::Empty);
    EXPECT_EQ(Keep(first, Gbk("二稿"), kNow - 100, 2), KeepOutcome::Kept);
    EXPECT_EQ(Keep(first, Gbk("一稿"), kNow, 2), KeepOutcome::Kept); // back to the first: a new version
    EXPECT_EQ(Texts(first), (std::vector<std::string>{Gbk("一稿"), Gbk("二稿"), Gbk("一稿")}));
    ChapterVersions versions = ListVersions(run, first);
    EXPECT_EQ(versions.chapterPath, first);
    EXPECT_EQ(versions.items.front().time, kNow - 300);
    // 4 is the byte size of 一稿, two bytes per character in GBK.
    EXPECT_EQ(versions.items.front().size, 4u);
    EXPECT_EQ(versions.items.front().count, 2);
}

TEST_F(VersionStore, ChaptersOfOneNameInTwoBooksKeepApartAndSurviveAMovedProgramFolder) {
    Keep(first, "a", kNow);
    Keep(sameNameOtherBook, "b", kNow);
    EXPECT_NE(ChapterVersionsFolder(run, first), ChapterVersionsFolder(run, sameNameOtherBook));
    EXPECT_EQ(Texts(first), std::vector<std::string>{"a"});
    EXPECT_EQ(Texts(sameNameOtherBook), std::vector<std::string>{"b"});
    EXPECT_NE(LastComponent(ChapterVersionsFolder(run, first)).find(Gbk("第一章")), GbkString::npos);
    // The same chapter below another program folder finds the same versions' folder name.
    EXPECT_EQ(LastComponent(ChapterVersionsFolder(Gbk("E:\\新家"), Gbk("E:\\新家\\书籍\\甲\\第一章.txt"))),
              LastComponent(ChapterVersionsFolder(run, first)));
    // One entry per chapter that has versions.
    EXPECT_EQ(ListAllVersions(run).size(), 2u);
}

TEST_F(VersionStore, ADamagedOrLostIndexStillListsEveryVersion) {
    Keep(first, "a", kNow - 10, 1);
    Keep(first, "bb", kNow, 2);
    const GbkString index = JoinPath(ChapterVersionsFolder(run, first), Gbk("版本.ini"));
    // First garbage bytes, then an empty index: each time the listing falls back to the version
    // files, giving count -1 where the save count cannot be known.
    for (std::string_view damage : {std::string_view("\x00\xFF[\x81garbage=\r\n", 12), std::string_view("")}) {
        test::PutFile(index, damage);
        ChapterVersions versions = ListVersions(run, first);
        ASSERT_EQ(versions.items.size(), 2u);
        EXPECT_EQ(versions.items[1].size, 2u);
        EXPECT_EQ(versions.items[1].count, -1);
        EXPECT_EQ(versions.chapterPath, first); // the caller's path stands in
    }
    // Stray files in the folder are no versions.
    test::PutFile(JoinPath(ChapterVersionsFolder(run, first), "notes.txt"), "x");
    EXPECT_EQ(Texts(first), (std::vector<std::string>{"a", "bb"}));
    // The next version rewrites the index whole.
    Keep(first, "ccc", kNow + 1, 3);
    EXPECT_EQ(ListVersions(run, first).items.back().count, 3);
}

TEST_F(VersionStore, TheCapRemovesTheOldestButNeverAChaptersNewest) {
    // With a 10-byte cap, keeping 3333 brings the total to 12 bytes, so the oldest, first's 1111,
    // goes; 2222 stays as its chapter's newest.
    settings.capBytes = 10;
    Keep(first, "1111", kNow - 50);
    Keep(sameNameOtherBook, "2222", kNow - 40);
    Keep(first, "3333", kNow - 30);
    EXPECT_EQ(Texts(first), (std::vector<std::string>{"3333"}));
    EXPECT_EQ(Texts(sameNameOtherBook), (std::vector<std::string>{"2222"}));
    // At 1 byte nothing fits, yet each chapter keeps its newest: 3333 goes, 2222 stays.
    settings.capBytes = 1;
    Keep(first, "4444", kNow - 20);
    EXPECT_EQ(Texts(first), (std::vector<std::string>{"4444"}));
    EXPECT_EQ(Texts(sameNameOtherBook), (std::vector<std::string>{"2222"}));
}

TEST_F(VersionStore, OldVersionsThinAsTheyAge) {
    // Two saves a day from day 40 back to day 2, the morning an hour before the evening, then one
    // now. The test asks only that every morning is thinned away, that the newest survives and
    // that the count falls in a band, leaving the store some room in where its age limits fall.
    for (int day = 40; day >= 2; --day) {
        Keep(first, "morning " + std::to_string(day), kNow - day * 86400 - 3600);
        Keep(first, "evening " + std::to_string(day), kNow - day * 86400);
    }
    Keep(first, "now", kNow);
    std::vector<std::string> texts = Texts(first);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](auto& t) { return t.starts_with("morning"); }), 0);
    EXPECT_GE(texts.size(), 29u + 2u);
    EXPECT_LE(texts.size(), 31u + 3u);
    EXPECT_EQ(texts.back(), "now");
}

TEST_F(VersionStore, AVersionThatCannotBeWrittenFailsAndLeavesNothingElse) {
    // A plain file where the versions' folder would go makes the write fail, and that file must
    // come through byte for byte.
    test::PutFile(run + Gbk("\\配置\\版本"), "a file where the versions' folder goes");
    EXPECT_EQ(Keep(first, "text", kNow), KeepOutcome::Failed);
    EXPECT_EQ(test::FileBytes(run + Gbk("\\配置\\版本")), "a file where the versions' folder goes");
}

} // namespace
} // namespace moban
