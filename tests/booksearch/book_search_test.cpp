/*
 * Checks the book search on a fixed library: chapter scopes built from a pre-order tree,
 * FindAcross and FindInText with their lines, offsets and cut context, cancellation through the
 * progress callback, and ReplaceAcross with the versions it keeps and prunes. The fixture writes
 * every chapter file except 3.txt into a temporary folder, so chapter 2 of book 甲, and of the
 * whole library, is unreadable in every search and replace. Hits are reduced to (chapter, line,
 * offset) tuples: chapter indexes the scope, line counts from 1, and offset is a byte offset from
 * the start of the chapter.
 */
#include "booksearch/book_search.h"

#include <gtest/gtest.h>

#include <tuple>

#include "base/codepage.h"
#include "base/files.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

class BookSearch : public ::testing::Test {
protected:
    // Book 甲 with a chapter of repeated names, one of four-byte characters (and bytes after a
    // zero byte), one whose file is gone and one of ASCII letters; book 乙 after it.
    void SetUp() override {
        const GbkString jia = dir.Sub("书籍\\甲");
        const GbkString yi = dir.Sub("书籍\\乙");
        // The last field of each entry is the index of its parent in this list, or kNoItem for a
        // book: items 1 to 4 belong to 甲 at 0, and item 6 belongs to 乙 at 5.
        tree = LibraryTree::FromPreOrder({
            {Gbk("甲"), jia, kNoItem},
            {Gbk("第一章"), jia + Gbk("\\1.txt"), 0},
            {Gbk("第二章"), jia + Gbk("\\2.txt"), 0},
            {Gbk("第三章"), jia + Gbk("\\3.txt"), 0},
            {Gbk("第四章"), jia + Gbk("\\4.txt"), 0},
            {Gbk("乙"), yi, kNoItem},
            {Gbk("序"), yi + Gbk("\\序.txt"), 5},
        });
        test::PutFile(jia + Gbk("\\1.txt"), one);
        test::PutFile(jia + Gbk("\\2.txt"), two);
        test::PutFile(jia + Gbk("\\4.txt"), four);
        test::PutFile(yi + Gbk("\\序.txt"), Gbk("林风"));
    }

    // Searches book 甲 and flattens every hit in the order the callback delivers them; the report
    // is copied out only when a pointer is given.
    std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> Find(GbkView needle, bool ignoreCase,
                                                                        FindReport* report = nullptr) {
        std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> found;
        const FindReport r =
            FindAcross(ChaptersOfBookNamed(tree, Gbk("甲")), needle, ignoreCase, [&](std::vector<SearchHit>& hits) {
                for (const SearchHit& h : hits)
                    found.emplace_back(h.chapter, h.line, h.offset);
            });
        if (report) *report = r;
        return found;
    }

    test::TempDir dir;
    LibraryTree tree;
    const GbkString one = Gbk("林风走来。\r\n林风说：林风\r\n");
    // Building the std::string with length 5 keeps the zero byte, where a plain literal would end;
    // the 林风 after it shows that nothing past a zero byte is searched or replaced.
    const GbkString two = Gbk("𠀀林风𠀀\r\n6号") + std::string("\0林风", 5);
    const GbkString four = "Lin lin LIN\r\n";
};

TEST_F(BookSearch, ScopesListChapterFilesInTreeOrder) {
    // Item 2 is a chapter, so its whole book is returned; 3.txt is listed even though its file is
    // absent.
    const std::vector<SearchChapter> book = ChaptersOfBookOfItem(tree, 2);
    ASSERT_EQ(book.size(), 4u);
    EXPECT_EQ(book[0].name, Gbk("第一章"));
    EXPECT_EQ(book[3].path, dir.Sub("书籍\\甲\\4.txt"));
    EXPECT_TRUE(ChaptersOfBookOfItem(tree, kNoItem).empty());
    EXPECT_TRUE(ChaptersOfBookNamed(tree, Gbk("丙")).empty());
    const std::vector<SearchChapter> all = ChaptersOfLibrary(tree);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[4].book, Gbk("乙"));
    EXPECT_EQ(all[4].name, Gbk("序"));
}

TEST_F(BookSearch, FindsWholeCharactersWithLinesAndOffsets) {
    using Hits = std::vector<std::tuple<std::size_t, std::size_t, std::size_t>>;
    struct Case {
        const char* needleUtf8;
        bool ignoreCase;
        Hits expected;
    };
    const Case cases[] = {
        // Several per chapter and per line; the part after the zero byte is never searched.
        {"林风", false, {{0, 1, 0}, {0, 2, 12}, {0, 2, 20}, {1, 1, 4}}},
        // The bytes of 址 lie across 林 and 风: no match inside characters.
        {"址", false, {}},
        // A four-byte character whole, never its last byte as a digit.
        {"𠀀", false, {{1, 1, 0}, {1, 1, 8}}},
        {"6", false, {{1, 2, 14}}},
        // A needle across a line end belongs to the line it starts on.
        {"。\r\n林风", false, {{0, 1, 8}}},
        {"lin", false, {{3, 1, 4}}},
        {"lin", true, {{3, 1, 0}, {3, 1, 4}, {3, 1, 8}}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        FindReport report;
        EXPECT_EQ(Find(Gbk(c.needleUtf8), c.ignoreCase, &report), c.expected) << c.needleUtf8;
        EXPECT_EQ(report.hits, c.expected.size());
        // The missing chapter is told, whatever the needle.
        EXPECT_EQ(report.unreadable, std::vector<std::size_t>{2}) << c.needleUtf8;
    }
}

TEST_F(BookSearch, ContextIsTheLineCutOnCharacterBoundariesWithTheMatchMarked) {
    std::vector<SearchHit> hits;
    GbkString line = "a";
    for (int i = 0; i < 100; ++i)
        line += Gbk("一");
    line += "b" + Gbk("林风") + "c";
    for (int i = 0; i < 100; ++i)
        line += Gbk("一");
    // The 7 is only copied into each hit. A lone LF ends the first line just as CR LF ends the
    // second, and neither line end reaches the context.
    FindInText(Gbk("短行林风\n") + line + "\r\n", Gbk("林风"), false, 7, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].context, Gbk("短行林风"));
    EXPECT_EQ(hits[0].markStart, 4u);
    EXPECT_FALSE(hits[0].cutBefore || hits[0].cutAfter);

    GbkString before, after;
    for (int i = 0; i < 19; ++i)
        before += Gbk("一");
    for (int i = 0; i < 40; ++i)
        after += Gbk("一");
    EXPECT_EQ(hits[1].chapter, 7u);
    EXPECT_EQ(hits[1].line, 2u);
    // The long line keeps 39 bytes before the match (nineteen two-byte characters and b) and 81
    // after it (c and forty characters). Both cuts fall between characters, so the leading a and
    // the other characters are dropped and both flags are set.
    EXPECT_EQ(hits[1].context, before + "b" + Gbk("林风") + "c" + after);
    EXPECT_EQ(hits[1].context.substr(hits[1].markStart, hits[1].markLength), Gbk("林风"));
    EXPECT_TRUE(hits[1].cutBefore && hits[1].cutAfter);
}

TEST_F(BookSearch, CancelStopsAfterTheChapterInHand) {
    std::size_t found = 0;
    const FindReport report = FindAcross(
        ChaptersOfBookNamed(tree, Gbk("甲")), Gbk("林风"), false,
        [&](std::vector<SearchHit>& hits) { found += hits.size(); },
        [](std::size_t done, std::size_t) { return false; });
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(found, 3u);
}

TEST_F(BookSearch, ReplaceAllVersionsEveryChangedChapterAndLeavesOtherBytesAlone) {
    ReplaceRequest request;
    request.run = dir.path();
    request.needle = Gbk("林风");
    request.replacement = Gbk("萧炎");
    request.now = 1700000000;
    const std::vector<SearchChapter> chapters = ChaptersOfLibrary(tree);
    const ReplaceReport report = ReplaceAcross(chapters, request);
    // Chapters 0, 1 and 4 change, with 3 + 1 + 1 replacements; chapter 3 has no match, and chapter
    // 2 is the one failure.
    EXPECT_EQ(report.chaptersChanged, 3u);
    EXPECT_EQ(report.replacements, 5u);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].chapter, 2u);
    EXPECT_EQ(report.failed[0].why, ReplaceFailure::Unreadable);

    EXPECT_EQ(test::FileBytes(chapters[0].path), Gbk("萧炎走来。\r\n萧炎说：萧炎\r\n"));
    EXPECT_EQ(test::FileBytes(chapters[1].path), Gbk("𠀀萧炎𠀀\r\n6号") + std::string("\0林风", 5));
    EXPECT_EQ(test::FileBytes(chapters[3].path), four);
    EXPECT_EQ(test::FileBytes(chapters[4].path), Gbk("萧炎"));
    // Each changed chapter of 甲 gets one version holding its bytes from before the replacement;
    // the unchanged chapter gets none, and the missing one is not created.
    for (auto [i, was] : {std::pair{0, one}, {1, two}}) {
        const ChapterVersions versions = ListVersions(dir.path(), chapters[i].path);
        ASSERT_EQ(versions.items.size(), 1u);
        EXPECT_EQ(ReadVersion(versions, versions.items[0]), was);
    }
    EXPECT_TRUE(ListVersions(dir.path(), chapters[3].path).items.empty());
    EXPECT_FALSE(PathExists(chapters[2].path));
}

TEST_F(BookSearch, ReplaceHoldsTheVersionsUnderTheCapOnceDone) {
    // Two older versions of a chapter the replacement does not touch.
    const GbkString other = dir.Sub("书籍\\乙\\序.txt");
    KeepVersion(dir.path(), other, "old", 1, 1000, 0, {});
    KeepVersion(dir.path(), other, "older", 1, 2000, 0, {});
    ReplaceRequest request;
    request.run = dir.path();
    request.needle = Gbk("林风");
    request.replacement = Gbk("萧炎");
    request.now = 1700000000;
    // A cap of one byte puts every chapter over it, and the pruning reaches 序 even though it lies
    // outside the scope passed to ReplaceAcross.
    request.versionSettings.capBytes = 1;
    EXPECT_EQ(ReplaceAcross(ChaptersOfBookNamed(tree, Gbk("甲")), request).chaptersChanged, 2u);
    // Over the cap: all but each chapter's newest version go, the new ones stay.
    EXPECT_EQ(ListVersions(dir.path(), other).items.size(), 1u);
    EXPECT_EQ(ListVersions(dir.path(), dir.Sub("书籍\\甲\\1.txt")).items.size(), 1u);
}

TEST_F(BookSearch, ReplaceLeavesTheSkippedChapterAndThoseWithoutAVersion) {
    ReplaceRequest request;
    request.run = dir.path();
    request.needle = Gbk("林风");
    request.replacement = Gbk("萧炎");
    const std::vector<SearchChapter> chapters = ChaptersOfBookNamed(tree, Gbk("甲"));
    request.skipPath = chapters[0].path;
    // 配置 as a file: no version can be kept anywhere.
    test::PutFile(dir.Sub("配置"), "");
    // The skipped chapter is neither changed nor reported. Failures come in chapter order: chapter
    // 1 could not keep a version and is left unwritten, chapter 2 is unreadable, and chapter 3 has
    // no match, so it is not listed.
    const ReplaceReport report = ReplaceAcross(chapters, request);
    EXPECT_EQ(report.chaptersChanged, 0u);
    ASSERT_EQ(report.failed.size(), 2u);
    EXPECT_EQ(report.failed[0].chapter, 1u);
    EXPECT_EQ(report.failed[0].why, ReplaceFailure::VersionFailed);
    EXPECT_EQ(report.failed[1].why, ReplaceFailure::Unreadable);
    EXPECT_EQ(test::FileBytes(chapters[0].path), one);
    EXPECT_EQ(test::FileBytes(chapters[1].path), two);
}

} // namespace
} // namespace moban
