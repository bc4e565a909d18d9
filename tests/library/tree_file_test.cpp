/*
 * Tests the tree file format: a tree is written as two INI files, one holding item texts and one
 * holding paths. Each file has a 章节 section of "index=own^parent's^parent index" entries and a 次数
 * section whose 次数1 value is the item count plus one. Loading reads the text file to decide the
 * count and shape, then takes each path from the path file by index, so a short or differently
 * nested path file changes no parent. The damaged-file cases check that a missing, short or bad
 * entry becomes a placeholder rather than shifting later items, and writing must keep each entry's
 * three fields apart whatever bytes a text holds.
 */
#include "library/tree_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

// "text/parent" per item, texts shown in UTF-8.
std::vector<std::string> Shape(const LibraryTree& tree) {
    std::vector<std::string> rows;
    for (int i = 0; i < tree.Count(); ++i)
        rows.push_back(GbkToUtf8(tree.Text(i)) + "/" + std::to_string(tree.Parent(i)));
    return rows;
}

// Writes one side into a fresh IniFile and returns the bytes a saved file would hold.
std::string Bytes(const LibraryTree& tree, TreeSide side) {
    IniFile ini;
    WriteTreeEntries(ini, tree, side);
    return ini.ToBytes();
}

LibraryTree RoundTrip(const LibraryTree& tree) {
    // The texts side goes first and the paths side second, matching LoadTreeBytes.
    return LoadTreeBytes(Bytes(tree, TreeSide::Texts), Bytes(tree, TreeSide::Paths));
}

void ExpectSame(const LibraryTree& a, const LibraryTree& b) {
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a.Text(i), b.Text(i)) << i;
        EXPECT_EQ(a.Path(i), b.Path(i)) << i;
        EXPECT_EQ(a.Parent(i), b.Parent(i)) << i;
    }
}

TEST(TreeFile, ExampleBookWritesTheKnownBytes) {
    const GbkString run = Gbk("D:\\墨伴");
    LibraryTree tree;
    int book = tree.AddLastChild(kNoItem, Gbk("第一卷"), run + Gbk("\\书籍\\第一卷")).index;
    tree.AddLastChild(book, Gbk("序章"), run + Gbk("\\书籍\\第一卷\\序章.txt"));
    tree.AddLastChild(book, Gbk("第一章"), run + Gbk("\\书籍\\第一卷\\第一章.txt"));

    // Keys count from 0, a top-level item has an empty parent field and -1, the count is 3 items
    // plus one, and lines end in CRLF.
    EXPECT_EQ(Bytes(tree, TreeSide::Texts), Gbk("[章节]\r\n0=第一卷^^-1\r\n1=序章^第一卷^0\r\n2=第一章^第一卷^0\r\n"
                                                "[次数]\r\n次数1=4\r\n"));
    EXPECT_EQ(
        Bytes(tree, TreeSide::Paths),
        Gbk("[章节]\r\n0=D:\\墨伴\\书籍\\第一卷^^-1\r\n1=D:\\墨伴\\书籍\\第一卷\\序章.txt^D:\\墨伴\\书籍\\第一卷^0\r\n"
            "2=D:\\墨伴\\书籍\\第一卷\\第一章.txt^D:\\墨伴\\书籍\\第一卷^0\r\n[次数]\r\n次数1=4\r\n"));
    ExpectSame(RoundTrip(tree), tree);
    // Levels are not stored; they come back from the parent index, so the second chapter is again
    // level 2.
    EXPECT_EQ(RoundTrip(tree).Level(2), 2);
}

TEST(TreeFile, EmptyTreeIsCountOneAndLoadsEmpty) {
    LibraryTree empty;
    // An empty tree writes no 章节 section, only a count of 1, which loads as zero items.
    EXPECT_EQ(Bytes(empty, TreeSide::Texts), Gbk("[次数]\r\n次数1=1\r\n"));
    EXPECT_EQ(RoundTrip(empty).Count(), 0);
}

TEST(TreeFile, CaretsInTextsComeBackWholeInBothTrees) {
    LibraryTree tree;
    // An imported book's path ends in "^"; its chapters carry that path as parent text.
    int book = tree.AddLastChild(kNoItem, Gbk("旧稿"), Gbk("E:\\旧稿^")).index;
    tree.AddLastChild(book, Gbk("第一章"), Gbk("E:\\旧稿\\第一章.txt"));
    tree.AddLastChild(book, "a^b^", Gbk("E:\\旧稿\\a^b^.txt"));
    // A character whose trail byte is "^" (0x81 0x5E), at the end of a name and of its book.
    int odd = tree.AddLastChild(kNoItem, "x\x81^", "F:\\x\x81^^").index;
    tree.AddLastChild(odd, "\x81^", "F:\\x\x81^\\\x81^.txt");
    // A text that is only "^" and a path made of two carets are fields built wholly from the
    // separator character.
    tree.AddLastChild(kNoItem, "^", "^^");

    ExpectSame(RoundTrip(tree), tree);
}

// Saving a smaller tree over an older file leaves the keys past the new count in place, and
// loading must stop at the count.
TEST(TreeFile, ShrunkTreeIgnoresStaleKeysLeftInTheFile) {
    test::TempDir dir;
    const GbkString a1 = dir.Sub("a1.ini");
    const GbkString a2 = dir.Sub("a2.ini");
    LibraryTree tree;
    for (const char* book : {"A", "B", "C"})
        tree.AddLastChild(tree.AddLastChild(kNoItem, book, book).index, "x", "y");
    ASSERT_TRUE(SaveTreeFile(a1, tree, TreeSide::Texts));
    ASSERT_TRUE(SaveTreeFile(a2, tree, TreeSide::Paths));

    // Removing B at index 2 also drops its chapter, leaving four items and a count of 5, while
    // keys 4 and 5 of the six-item save stay in the file, as the find shows for key 5.
    tree.Remove(2);
    ASSERT_TRUE(SaveTreeFile(a1, tree, TreeSide::Texts));
    ASSERT_TRUE(SaveTreeFile(a2, tree, TreeSide::Paths));
    EXPECT_NE(test::FileBytes(a1).find("5=x^C^4"), std::string::npos);

    // A count of 5 means keys 0 to 3, so the stale keys never come back.
    LibraryTree loaded = LoadTreeFiles(a1, a2);
    EXPECT_EQ(Shape(loaded), (std::vector<std::string>{"A/-1", "x/0", "C/-1", "x/2"}));
    ExpectSame(loaded, tree);
}

TEST(TreeFile, MissingFilesLoadAnEmptyTree) {
    test::TempDir dir;
    EXPECT_EQ(LoadTreeFiles(dir.Sub("a1.ini"), dir.Sub("a2.ini")).Count(), 0);
}

// The path file is read by index only; its own count and parent fields do not change the shape.
TEST(TreeFile, ChapterTreeDecidesTheShapeAndPathsFollowByIndex) {
    const std::string texts = Gbk("[章节]\r\n0=书^^-1\r\n1=甲^书^0\r\n2=乙^书^0\r\n[次数]\r\n次数1=4\r\n");
    // A path file one save behind, and one whose nesting disagrees.
    const std::string shortPaths = "[\xD5\xC2\xBD\xDA]\r\n0=p^^-1\r\n1=p1^p^0\r\n[\xB4\xCE\xCA\xFD]\r\n\xB4\xCE\xCA\xFD"
                                   "1=3\r\n";
    // This path file holds only two entries, so the third item's path is left empty.
    LibraryTree tree = LoadTreeBytes(texts, shortPaths);
    EXPECT_EQ(Shape(tree), (std::vector<std::string>{"书/-1", "甲/0", "乙/0"}));
    EXPECT_EQ(tree.Path(1), "p1");
    EXPECT_EQ(tree.Path(2), "");

    // The flat path file has one entry too many; its parents are ignored and its fourth path goes
    // unused.
    const std::string flatPaths = Gbk("[章节]\r\n0=p^^-1\r\n1=p1^^-1\r\n2=p2^^-1\r\n3=p3^^-1\r\n[次数]\r\n次数1=5\r\n");
    tree = LoadTreeBytes(texts, flatPaths);
    EXPECT_EQ(Shape(tree), (std::vector<std::string>{"书/-1", "甲/0", "乙/0"}));
    EXPECT_EQ(tree.Path(2), "p2");

    // With no text file there is no item to give a path to.
    EXPECT_EQ(LoadTreeBytes("", flatPaths).Count(), 0);
}

// One damaged file, read as both the text and the path file, and the text/parent rows it must load
// as.
struct DamagedCase {
    const char* name;
    std::string file; // UTF-8, converted to GBK
    std::vector<std::string> shape;
};

TEST(TreeFile, DamagedFilesLoadWithoutShiftingLaterItems) {
    // Three whole entries that the count cases reuse.
    const std::string items = "[章节]\r\n0=A^^-1\r\n1=a^A^0\r\n2=B^^-1\r\n";
    // A count of 1 or less, or one that is not a number, gives no items; a count below the keys
    // stops early; a huge count stops where these keys end, and a single far key yields just four
    // empty items. In these cases a missing or short entry keeps its index as an item with empty
    // fields, takes the parent of the next whole entry, and keeps only its first field. A parent
    // index at or after the item, or one whose subtree has closed, becomes the top level. Padded
    // headers and keys are trimmed, but "01" is not key 1.
    const std::vector<DamagedCase> cases = {
        {"no count", "[章节]\r\n0=A^^-1\r\n", {}},
        {"count -99", items + "[次数]\r\n次数1=-99\r\n", {}},
        {"count 0", items + "[次数]\r\n次数1=0\r\n", {}},
        {"count 1", items + "[次数]\r\n次数1=1\r\n", {}},
        {"count not a number", items + "[次数]\r\n次数1=abc\r\n", {}},
        {"count below the keys", items + "[次数]\r\n次数1=2\r\n", {"A/-1"}},
        {"huge count", items + "[次数]\r\n次数1=2000000000\r\n", {"A/-1", "a/0", "B/-1"}},
        {"missing chapter key",
         "[章节]\r\n0=A^^-1\r\n1=a^A^0\r\n3=c^A^0\r\n4=B^^-1\r\n[次数]\r\n次数1=6\r\n",
         {"A/-1", "a/0", "/0", "c/0", "B/-1"}},
        {"missing book key",
         "[章节]\r\n0=A^^-1\r\n1=a^A^0\r\n3=b^B^2\r\n[次数]\r\n次数1=5\r\n",
         {"A/-1", "a/0", "/-1", "b/2"}},
        {"one and two fields",
         "[章节]\r\n0=A^^-1\r\n1=text\r\n2=two^fields\r\n3=B^^-1\r\n[次数]\r\n次数1=5\r\n",
         {"A/-1", "text/-1", "two/-1", "B/-1"}},
        {"short chapter between chapters",
         "[章节]\r\n0=A^^-1\r\n1=a^A^0\r\n2=lost\r\n3=c^A^0\r\n[次数]\r\n次数1=5\r\n",
         {"A/-1", "a/0", "lost/0", "c/0"}},
        {"parent at or after itself",
         "[章节]\r\n0=A^^0\r\n1=b^A^0\r\n2=a^A^5\r\n[次数]\r\n次数1=4\r\n",
         {"A/-1", "b/0", "a/-1"}},
        {"parent whose chapters ended",
         "[章节]\r\n0=A^^-1\r\n1=B^^-1\r\n2=late^A^0\r\n[次数]\r\n次数1=4\r\n",
         {"A/-1", "B/-1", "late/-1"}},
        {"parent not a number", "[章节]\r\n0=A^^-1\r\n1=x^A^zz\r\n[次数]\r\n次数1=3\r\n", {"A/-1", "x/0"}},
        {"far key with a huge count",
         "[章节]\r\n1999999998=x^^-1\r\n[次数]\r\n次数1=2000000000\r\n",
         {"/-1", "/-1", "/-1", "/-1"}},
        {"padded and zero-led keys",
         "[ 章节 ]\r\n 0 =A^^-1\r\n01=zero^A^0\r\n1=a^A^0\r\n[次数]\r\n次数1=3\r\n",
         {"A/-1", "a/0"}},
    };
    for (const DamagedCase& c : cases) {
        const std::string bytes = Gbk(c.file);
        // Reading the same bytes as both files makes each path equal its text, which the inner
        // loop checks to show paths stay matched by index.
        LibraryTree tree = LoadTreeBytes(bytes, bytes);
        EXPECT_EQ(Shape(tree), c.shape) << c.name;
        for (int i = 0; i < tree.Count(); ++i)
            EXPECT_EQ(tree.Path(i), tree.Text(i)) << c.name << " " << i;
    }
}

// The loader takes its sections and keys from the INI reader, so a line the reader does not
// take for a header ends no section, and a key in a section the reader does not answer for is
// not counted.
TEST(TreeFile, SectionsAreTheOnesTheIniReaderSees) {
    const std::string count = "[次数]\r\n次数1=4\r\n";
    // A line the reader does not take for a header keeps the section open, a "]" inside the header
    // text, or a second 章节 section, ends what is read, and a padded header still counts.
    const std::vector<DamagedCase> cases = {
        {"'[' without ']'",
         "[章节]\r\n0=A^^-1\r\n[not a header\r\n1=a^A^0\r\n2=B^^-1\r\n" + count,
         {"A/-1", "a/0", "B/-1"}},
        {"']' inside the header", "[章节]\r\n0=A^^-1\r\n[章节]x]\r\n1=a^A^0\r\n" + count, {"A/-1"}},
        {"a second 章节 section", "[章节]\r\n0=A^^-1\r\n" + count + "[章节]\r\n1=a^A^0\r\n", {"A/-1"}},
        {"header in other case and padding", "  [ 章节 ]  \r\n0=A^^-1\r\n1=a^A^0\r\n" + count, {"A/-1", "a/0"}},
    };
    for (const DamagedCase& c : cases) {
        const std::string bytes = Gbk(c.file);
        EXPECT_EQ(Shape(LoadTreeBytes(bytes, bytes)), c.shape) << c.name;
    }
    // A UTF-8 byte-order mark before the first header, as some editors save it.
    const std::string marked = "\xEF\xBB\xBF" + Gbk("[章节]\r\n0=A^^-1\r\n1=a^A^0\r\n" + count);
    // With the mark skipped, the first header is still found and both entries load.
    EXPECT_EQ(Shape(LoadTreeBytes(marked, marked)), (std::vector<std::string>{"A/-1", "a/0"}));

    // The loss the mismatch caused: entries after the line dropped out and the next save lowered the count.
    const std::string file = Gbk("[章节]\r\n0=A^^-1\r\n[broken\r\n1=a^A^0\r\n2=B^^-1\r\n" + count);
    LibraryTree tree = LoadTreeBytes(file, file);
    IniFile saved;
    saved.LoadBytes(file);
    WriteTreeEntries(saved, tree, TreeSide::Texts);
    // Since the broken line ends no section, all three items load, and writing them back keeps the
    // count at 4.
    EXPECT_EQ(saved.GetInt(Gbk("次数"), Gbk("次数1"), 0), 4);
}

// Texts whose last bytes are a character cut short, or that hold line ends: each entry keeps
// its three fields, so every item keeps its parent after a save and a reload.
TEST(TreeFile, WritingNeverMergesFields) {
    struct Case {
        const char* name;
        std::string text;     // GBK bytes of the book's text and path
        std::string expected; // what the file gives back
    };
    // A trailing lone lead byte or a four-byte form cut short is dropped, while a lead byte before
    // a digit is kept; every CR or LF byte becomes a space, and an over-long text is cut without
    // leaving half a character.
    const Case cases[] = {
        {"lone lead byte", Gbk("卷") + "\x81", Gbk("卷")},
        {"a character, then a lone lead byte", "A\xD6\xD0\xFE", "A\xD6\xD0"},
        {"four-byte form cut after three bytes", "B\x81\x30\x81", "B\x81\x30"},
        {"lead byte and digit", "C\x81\x30", "C\x81\x30"}, // no merge: the digit stays a digit
        {"whole four-byte form", "D\x95\x32\x82\x36", "D\x95\x32\x82\x36"},
        {"line ends", "E\r\nF\nG\r", "E  F G "},
        {"only a lead byte", "\xB0", ""},
        {"longer than a read sees", std::string(6000, 'x'), std::string(5113, 'x')},
        {"long, cut inside a character", "yy" + std::string(6000, '\xB0'), "yy" + std::string(5110, '\xB0')},
    };
    for (const Case& c : cases) {
        LibraryTree tree;
        const int book = tree.AddLastChild(kNoItem, c.text, c.text).index;
        // The chapter's path extends the book's text, so the same bytes also appear as the
        // parent-path field of entry 1.
        const int chapter = tree.AddLastChild(book, c.text, c.text + "\\x").index;
        // A leaf under the chapter checks that a third-level parent index survives the round trip.
        tree.AddLastChild(chapter, "leaf", "p");
        // The last book reuses the text as its path, so the cut-short bytes also end a top-level
        // entry.
        tree.AddLastChild(kNoItem, "next", c.text);

        LibraryTree once = RoundTrip(tree);
        ASSERT_EQ(once.Count(), 4) << c.name;
        EXPECT_EQ(once.Parent(1), 0) << c.name;
        EXPECT_EQ(once.Parent(2), 1) << c.name;
        EXPECT_EQ(once.Parent(3), kNoItem) << c.name;
        EXPECT_EQ(once.Text(0), c.expected) << c.name;
        EXPECT_EQ(once.Path(0), c.expected) << c.name;
        EXPECT_EQ(once.Text(1), c.expected) << c.name;
        EXPECT_EQ(once.Path(3), c.expected) << c.name;
        // A second round trip changes nothing, since the first already left only bytes the file
        // keeps.
        ExpectSame(RoundTrip(once), once);
    }
}

// Pseudo-random bytes with scattered keys and carets under a huge count; only the model's rules
// are checked, namely that every parent comes before its item and each level is its parent's plus
// one.
TEST(TreeFile, BinaryGarbageNeverHangsOrBreaksTheModel) {
    std::string garbage = "[\xD5\xC2\xBD\xDA]\r\n";
    unsigned state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A fixed linear congruential step makes the garbage the same on every run.
        state = state * 1103515245u + 12345u;
        garbage += static_cast<char>((state >> 16) & 0xFF);
        if (i % 37 == 0) garbage += std::to_string(i % 50) + "=";
        if (i % 11 == 0) garbage += "^";
    }
    garbage += "\r\n[\xB4\xCE\xCA\xFD]\r\n\xB4\xCE\xCA\xFD"
               "1=2000000000\r\n";
    // The path file gets one extra entry so it differs from the text file.
    LibraryTree tree = LoadTreeBytes(garbage, garbage + "\r\n0=^^^-1");
    for (int i = 0; i < tree.Count(); ++i) {
        const int parent = tree.Parent(i);
        ASSERT_LT(parent, i);
        EXPECT_EQ(tree.Level(i), parent < 0 ? 1 : tree.Level(parent) + 1);
    }
}

} // namespace
} // namespace moban
