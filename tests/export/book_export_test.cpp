/*
 * Checks book export. BookOfItem and BookNamed find a book in a library tree, and ExportBook then
 * writes its chapters in tree order through a TxtBookWriter into one file. It reports chapters it
 * could not read and ends as Written, Cancelled or WriteFailed. A writer not asked for UTF-8
 * switches to it on its own when a four-byte GBK character turns up, even after earlier pieces
 * have gone out. A separate test checks the fast four-byte scan against character stepping.
 */
#include "export/book_export.h"

#include <gtest/gtest.h>

#include <random>

#include "base/codepage.h"
#include "base/file_stream.h"
#include "base/files.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

class BookExport : public ::testing::Test {
protected:
    // Book 卷,一 with chapters holding commas, quotes, <, &, a four-byte character, an
    // empty chapter and one whose file is gone; a second book after it must stay out.
    void SetUp() override {
        const GbkString book = dir.Sub("书籍\\卷一");
        // The third field is the parent's pre-order index; chapters hang under item 0, the book.
        auto chapter = [&](const char* nameUtf8, const char* fileUtf8) {
            return LibraryTree::Entry{Gbk(nameUtf8), book + "\\" + Gbk(fileUtf8), 0};
        };
        // In pre-order, item 0 is the book, items 1 to 4 are its chapters, item 5 is the other
        // book, and item 6 is that book's chapter.
        tree = LibraryTree::FromPreOrder({
            {Gbk("卷,一"), book, kNoItem},
            chapter("第一章 “开始”", "第一章.txt"),
            chapter("第二章 <空>", "第二章.txt"),
            chapter("第三章 丢失", "第三章.txt"),
            chapter("第四章 A&B", "第四章.txt"),
            {Gbk("别的书"), dir.Sub("书籍\\别的书"), kNoItem},
            {Gbk("不该出现"), dir.Sub("书籍\\别的书\\x.txt"), 5},
        });
        test::PutFile(dir.Sub("书籍\\卷一\\第一章.txt"), Gbk("他说,\"好\"<b>&amp;\r\n第二行\r\n\r\n"));
        test::PutFile(dir.Sub("书籍\\卷一\\第二章.txt"), "");
        // Built with an explicit length, because a literal would end at the NUL. Nothing from the
        // NUL onward appears in the exported text.
        test::PutFile(dir.Sub("书籍\\卷一\\第四章.txt"), Gbk("A&B 1<2\r\n") + std::string("\0rest", 5));
    }

    test::TempDir dir;
    GbkString out = dir.Sub("导出.txt");
    LibraryTree tree;
};

TEST_F(BookExport, TxtHoldsTheBookInTreeOrderAndListsTheMissingChapter) {
    // Item 3 is a chapter, so its book is found through its parent.
    const std::optional<BookToExport> book = BookOfItem(tree, 3); // from a chapter inside it
    ASSERT_TRUE(book);
    // False means UTF-8 was not asked for, so the file stays GBK unless a four-byte character
    // forces UTF-8.
    TxtBookWriter writer(false);
    const ExportResult result = ExportBook(*book, writer, out, {});
    EXPECT_EQ(result.outcome, ExportOutcome::Written);
    ASSERT_EQ(result.unreadable.size(), 1u);
    EXPECT_EQ(result.unreadable[0].name, Gbk("第三章 丢失"));
    // None of the chapters holds a four-byte character, so GBK is kept.
    EXPECT_FALSE(writer.ForcedUtf8());
    EXPECT_EQ(test::FileBytes(out), Gbk("卷,一\r\n"
                                        "\r\n"
                                        "第一章 “开始”\r\n"
                                        "他说,\"好\"<b>&amp;\r\n"
                                        "第二行\r\n"
                                        "\r\n"
                                        "第二章 <空>\r\n"
                                        "\r\n"
                                        "第四章 A&B\r\n"
                                        "A&B 1<2\r\n"));
}

TEST_F(BookExport, Utf8CarriesEveryCharacterAndFourByteFormsForceIt) {
    test::PutFile(dir.Sub("书籍\\卷一\\第二章.txt"), Gbk("𠀀字"));
    const BookToExport book = *BookNamed(tree, Gbk("卷,一"));
    // The UTF-8 byte order mark, followed by the same layout as the GBK export.
    const std::string expected = "\xEF\xBB\xBF"
                                 "卷,一\r\n\r\n第一章 “开始”\r\n他说,\"好\"<b>&amp;\r\n第二行\r\n\r\n"
                                 "第二章 <空>\r\n𠀀字\r\n\r\n第四章 A&B\r\nA&B 1<2\r\n";
    TxtBookWriter asked(true);
    ExportBook(book, asked, out, {});
    EXPECT_EQ(test::FileBytes(out), expected);
    // UTF-8 was asked for, so it was not forced.
    EXPECT_FALSE(asked.ForcedUtf8());

    TxtBookWriter forced(false);
    ExportBook(book, forced, out, {});
    EXPECT_EQ(test::FileBytes(out), expected);
    EXPECT_TRUE(forced.ForcedUtf8());
}

TEST_F(BookExport, TypesetOnTheWayOut) {
    const BookToExport book = *BookNamed(tree, Gbk("卷,一"));
    TxtBookWriter writer(false);
    // The first option turns typesetting on: paragraphs come out indented, and the comma after
    // Chinese becomes full-width.
    ExportBook(book, writer, out, {true, false});
    EXPECT_EQ(test::FileBytes(out), Gbk("卷,一\r\n\r\n第一章 “开始”\r\n　　他说，\"好\"<b>&amp;\r\n　　第二行\r\n\r\n"
                                        "第二章 <空>\r\n\r\n第四章 A&B\r\n　　A&B 1<2\r\n"));
}

TEST_F(BookExport, CancelledOrFailedLeavesNoFile) {
    const BookToExport book = *BookNamed(tree, Gbk("卷,一"));
    TxtBookWriter writer(false);
    std::size_t calls = 0;
    // The callback answers whether to go on; it says yes on the first call and no on the second,
    // so the export stops after two calls.
    const ExportResult cancelled =
        ExportBook(book, writer, out, {}, [&](std::size_t done, std::size_t total) { return ++calls < 2; });
    EXPECT_EQ(cancelled.outcome, ExportOutcome::Cancelled);
    EXPECT_EQ(calls, 2u);
    EXPECT_FALSE(PathExists(out));

    TxtBookWriter again(false);
    // The target's folder does not exist, so the write fails.
    EXPECT_EQ(ExportBook(book, again, dir.Sub("没有的文件夹\\导出.txt"), {}).outcome, ExportOutcome::WriteFailed);
}

TEST_F(BookExport, OnlyBooksExport) {
    EXPECT_FALSE(BookOfItem(tree, kNoItem));
    EXPECT_FALSE(BookNamed(tree, Gbk("第一章 “开始”")));
    EXPECT_FALSE(BookNamed(tree, Gbk("没有")));
    tree.AddLastChild(kNoItem, Gbk("单章"), dir.Sub("单章.TXT"));
    // The new top-level chapter is the last item; it belongs to no book, so it gives nothing.
    EXPECT_FALSE(BookOfItem(tree, tree.Count() - 1)); // a chapter file at the top level
    EXPECT_EQ(BookOfItem(tree, 6)->name, Gbk("别的书"));
}

// The quick scan steps as the character stepping does, over any bytes at all: texts long
// enough for its eight-byte steps, some with few digits (no four-byte form), some with long
// runs of lead-range bytes (where a digit's lead byte may be a trail byte instead).
TEST(FourByteScan, AgreesWithTheCharacterStepping) {
    std::mt19937 random(7);
    const unsigned char digits[] = {0x30, 0x35, 0x39};
    const unsigned char leads[] = {0x81, 0x95, 0xA1, 0xFE};
    const unsigned char others[] = {0x40, 0x41, 0x7F, 0x80, 0xFF, 0x0A};
    auto pick = [&random](const auto& set) { return static_cast<char>(set[random() % std::size(set)]); };
    for (int round = 0; round < 60000; ++round) {
        // Mode 1 makes digits rare, so few four-byte forms appear; mode 2 makes lead-range bytes
        // common, so a lead may be read as a trail byte instead.
        const int mode = round % 3;
        std::string text;
        for (int i = static_cast<int>(random() % 40); i > 0; --i) {
            const unsigned roll = random() % 16;
            if (mode == 1 ? roll == 0 : mode == 2 ? roll < 3 : roll < 4) text += pick(digits);
            else if (mode == 2 ? roll < 15 : roll < 10) text += pick(leads);
            else text += pick(others);
        }
        // The answer by definition: step character by character and note whether any step is four
        // bytes long.
        bool stepped = false;
        for (std::size_t pos = 0; pos < text.size(); pos = NextCharPos(text, pos))
            stepped |= CharLengthAt(text, pos) == 4;
        ASSERT_EQ(HasFourByteChar(text), stepped) << ::testing::PrintToString(text);
    }
}

// Larger than the pieces the export writes in: what went out before a four-byte form turned
// up is made again as UTF-8, and a cancel after pieces went out leaves the old file alone.
TEST(BookExportInPieces, StartsAgainAsUtf8AndCancelsWithoutATrace) {
    test::TempDir dir;
    BookToExport book{Gbk("长篇"), dir.Sub("长篇"), {}};
    const std::string text = Gbk("　　山雨欲来风满楼，他说：“走吧。”\r\n");
    std::string chapterText;
    while (chapterText.size() < 6000)
        chapterText += text;
    // Only the last of 400 chapters of about 6000 bytes each holds a four-byte character, so the
    // writer not asked for UTF-8 meets it only after earlier pieces have been written.
    for (int i = 0; i < 400; ++i) {
        const GbkString path = dir.Sub("长篇\\" + std::to_string(i) + ".txt");
        test::PutFile(path, i == 399 ? chapterText + Gbk("𠀀") : chapterText);
        book.chapters.push_back({Gbk("第") + std::to_string(i + 1) + Gbk("章"), path});
    }
    const GbkString out = dir.Sub("导出.txt");
    TxtBookWriter asked(true);
    ASSERT_EQ(ExportBook(book, asked, out, {}).outcome, ExportOutcome::Written);
    const std::string utf8 = test::FileBytes(out);
    // More than 2 MiB of output, so the export goes out in several pieces.
    ASSERT_GT(utf8.size(), 2u << 20);

    TxtBookWriter forced(false);
    std::size_t calls = 0;
    // Always goes on, so the export is written in pieces while progress is reported.
    ASSERT_EQ(ExportBook(book, forced, out, {}, [&](std::size_t, std::size_t) { return ++calls > 0; }).outcome,
              ExportOutcome::Written);
    EXPECT_TRUE(forced.ForcedUtf8());
    EXPECT_EQ(test::FileBytes(out), utf8);

    test::PutFile(out, "old");
    TxtBookWriter cancelled(false);
    // Cancels once 300 chapters are done, after pieces have already gone out.
    EXPECT_EQ(ExportBook(book, cancelled, out, {}, [](std::size_t done, std::size_t) { return done < 300; }).outcome,
              ExportOutcome::Cancelled);
    EXPECT_EQ(test::FileBytes(out), "old");
    // Only the export file may remain among the plain files, so the cancelled export leaves no
    // other file behind.
    std::vector<GbkString> files;
    for (const FolderEntry& e : ListFolderEntries(dir.path()))
        if (!e.folder) files.push_back(e.name);
    EXPECT_EQ(files, std::vector<GbkString>{Gbk("导出.txt")});
}

} // namespace
} // namespace moban
