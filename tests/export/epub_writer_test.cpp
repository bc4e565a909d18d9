/*
 * Tests the EPUB export. SetUp lays out a small book on disk in a temporary folder, with GBK
 * chapter files and a pre-order library tree. Each test exports through EpubBookWriter and
 * ExportBook, then reads the archive back with the zip reader. The checks cover entry order, the
 * XHTML pages, the nav and NCX tables of contents, and the OPF package. Further tests cover a
 * large book written in pieces, identifier stability, XmlText escaping and the export setting in
 * the ini file.
 */
#include "export/epub_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "backup/zip_writer.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "export/export_settings.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

constexpr std::int64_t kModified = 1781427600; // 2026-06-14 09:00:00 UTC

// Every entry of the archive by name, in the archive's order.
std::vector<std::pair<std::string, std::string>> Entries(const GbkString& archive) {
    std::vector<std::pair<std::string, std::string>> out;
    // If the directory cannot be read, the expectation fails and an empty list is returned, so
    // callers see "<missing>" rather than crash; an entry that does not read back becomes
    // "<unreadable>".
    const std::optional<std::vector<ZipEntry>> entries = ReadZipDirectory(archive);
    EXPECT_TRUE(entries);
    if (!entries) return out;
    for (const ZipEntry& e : *entries)
        out.emplace_back(e.name, ReadZipEntry(archive, e).value_or("<unreadable>"));
    return out;
}

// Reopens the archive on every call; a name that is absent gives "<missing>", so a following
// find() yields npos and the failure prints the marker.
std::string Entry(const GbkString& archive, const std::string& name) {
    for (auto& [n, bytes] : Entries(archive)) {
        if (n == name) return bytes;
    }
    return "<missing>";
}

class EpubExport : public ::testing::Test {
protected:
    // Book 卷,一: chapters with commas, quotes, <, &, a four-byte character, an empty
    // chapter, one whose file is gone, and a volume with two chapters below it.
    void SetUp() override {
        const GbkString book = dir.Sub("书籍\\卷一");
        // parent is an index into the pre-order list: 0 is the book, 4 is the volume "第二卷 A&B", so
        // the chapters at 5 and 6 sit below it.
        auto item = [&](const char* nameUtf8, const char* fileUtf8, int parent) {
            return LibraryTree::Entry{Gbk(nameUtf8), book + "\\" + Gbk(fileUtf8), parent};
        };
        // No file is written for 第三章 or for the volume's own path, and the chapter at 6 has a name
        // of spaces alone.
        tree = LibraryTree::FromPreOrder({
            {Gbk("卷,一 <&>"), book, kNoItem},
            item("第一章 “开始”", "第一章.txt", 0),
            item("第二章 <空>", "第二章.txt", 0),
            item("第三章 丢失", "第三章.txt", 0),
            item("第二卷 A&B", "第二卷", 0),
            item("第四章 𠀀", "第四章.txt", 4),
            item("    ", "第五章.txt", 4),
            item("尾声", "尾声.txt", 0),
        });
        // The content mixes a full-width indent, ASCII quotes, markup and an entity, a blank line,
        // trailing tab and spaces, and a line of control characters; the page test expects
        // trimmed, escaped paragraphs with the blank and control-only lines gone.
        test::PutFile(dir.Sub("书籍\\卷一\\第一章.txt"),
                      Gbk("　　他说,\"好\"<b>&amp;\r\n\r\n  第二行\t \r\n\x01\x0c\r\n"));
        test::PutFile(dir.Sub("书籍\\卷一\\第二章.txt"), "");
        test::PutFile(dir.Sub("书籍\\卷一\\第四章.txt"), Gbk("𠀀字 1<2\n"));
        test::PutFile(dir.Sub("书籍\\卷一\\第五章.txt"), Gbk("无名"));
        test::PutFile(dir.Sub("书籍\\卷一\\尾声.txt"), Gbk("完"));
    }

    ExportResult Export(GbkView author = "") {
        // 8 * 3600 is 28800 seconds; the package test still expects kModified's own UTC stamp in
        // dcterms:modified.
        EpubBookWriter writer({GbkString(author), dir.Sub("书籍\\卷一"), kModified, 8 * 3600});
        // The result of BookNamed is dereferenced unchecked, so the tree must hold this book; each
        // call overwrites out.
        return ExportBook(*BookNamed(tree, Gbk("卷,一 <&>")), writer, out, {});
    }

    test::TempDir dir;
    GbkString out = dir.Sub("导出.epub");
    LibraryTree tree;
};

TEST_F(EpubExport, MimetypeComesFirstStoredWithoutExtraField) {
    ASSERT_EQ(Export().outcome, ExportOutcome::Written);
    const std::string bytes = test::FileBytes(out);
    // What readers look for at the archive's start: the name at 30, the type right after it.
    ASSERT_GT(bytes.size(), 58u);
    EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(bytes.substr(8, 2), std::string(2, '\0'));          // stored
    // Bytes 26–27 are the name length and 28–29 the extra-field length, little-endian, compared as
    // one four-byte run.
    EXPECT_EQ(bytes.substr(26, 4), std::string("\x08\0\0\0", 4)); // name length 8, no extra field
    // The 8-byte name plus the 20-byte type is 28 bytes, ending at offset 58, hence the size check
    // above.
    EXPECT_EQ(bytes.substr(30, 28), "mimetypeapplication/epub+zip");

    std::vector<std::string> names;
    for (auto& [name, content] : Entries(out)) {
        EXPECT_NE(content, "<unreadable>") << name;
        names.push_back(name);
    }
    // Only six pages exist for the seven items below the book: the missing 第三章 gets none, so
    // p00003 is the volume and p00006 is 尾声.
    const std::vector<std::string> expected = {"mimetype",           "META-INF/container.xml", "OEBPS/style.css",
                                               "OEBPS/title.xhtml",  "OEBPS/p00001.xhtml",     "OEBPS/p00002.xhtml",
                                               "OEBPS/p00003.xhtml", "OEBPS/p00004.xhtml",     "OEBPS/p00005.xhtml",
                                               "OEBPS/p00006.xhtml", "OEBPS/nav.xhtml",        "OEBPS/toc.ncx",
                                               "OEBPS/content.opf"};
    EXPECT_EQ(names, expected);
}

TEST_F(EpubExport, ChaptersBecomeEscapedParagraphsInUtf8) {
    const ExportResult result = Export();
    // Only the chapter whose file SetUp never writes is reported; the volume's absent path is not.
    ASSERT_EQ(result.unreadable.size(), 1u);
    EXPECT_EQ(result.unreadable[0].name, Gbk("第三章 丢失"));

    const std::string first = Entry(out, "OEBPS/p00001.xhtml");
    EXPECT_NE(first.find("<title>第一章 “开始”</title>"), std::string::npos) << first;
    // Indents and empty lines are the stylesheet's; control characters have no place in XML.
    EXPECT_NE(first.find("<h2>第一章 “开始”</h2>\n"
                         "<p>他说,&quot;好&quot;&lt;b&gt;&amp;amp;</p>\n"
                         "<p>第二行</p>\n"
                         "</body>"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("lang=\"zh-CN\""), std::string::npos);
    EXPECT_NE(first.find("href=\"style.css\""), std::string::npos);

    const std::string empty = Entry(out, "OEBPS/p00002.xhtml");
    EXPECT_NE(empty.find("<h2>第二章 &lt;空&gt;</h2>\n</body>"), std::string::npos) << empty;
    // The volume's heading is h1 while chapter headings are h2.
    EXPECT_NE(Entry(out, "OEBPS/p00003.xhtml").find("<h1>第二卷 A&amp;B</h1>"), std::string::npos);
    const std::string fourByte = Entry(out, "OEBPS/p00004.xhtml");
    EXPECT_NE(fourByte.find("<h2>第四章 \xF0\xA0\x80\x80</h2>\n<p>\xF0\xA0\x80\x80字 1&lt;2</p>"), std::string::npos)
        << fourByte;
    // A name of spaces alone still gives the page and its link a name.
    EXPECT_NE(Entry(out, "OEBPS/p00005.xhtml").find("<h2>无题</h2>\n<p>无名</p>"), std::string::npos);
    EXPECT_NE(Entry(out, "OEBPS/style.css").find("text-indent: 2em"), std::string::npos);
}

TEST_F(EpubExport, TablesOfContentsFollowVolumesAndChapters) {
    Export();
    const std::string nav = Entry(out, "OEBPS/nav.xhtml");
    // The volume's li holds a nested ol with its two chapters and closes only after that list.
    EXPECT_NE(nav.find("<nav epub:type=\"toc\" id=\"toc\">\n<h1>目录</h1>\n<ol>\n"
                       "<li><a href=\"p00001.xhtml\">第一章 “开始”</a></li>\n"
                       "<li><a href=\"p00002.xhtml\">第二章 &lt;空&gt;</a></li>\n"
                       "<li><a href=\"p00003.xhtml\">第二卷 A&amp;B</a>\n<ol>\n"
                       "<li><a href=\"p00004.xhtml\">第四章 \xF0\xA0\x80\x80</a></li>\n"
                       "<li><a href=\"p00005.xhtml\">无题</a></li>\n"
                       "</ol>\n</li>\n"
                       "<li><a href=\"p00006.xhtml\">尾声</a></li>\n"
                       "</ol>\n</nav>"),
              std::string::npos)
        << nav;
    const std::string ncx = Entry(out, "OEBPS/toc.ncx");
    // The ids and playOrder follow the page numbers, and the volume's navPoint stays open to
    // contain n4 and n5.
    EXPECT_NE(ncx.find("<navPoint id=\"n3\" playOrder=\"3\"><navLabel><text>第二卷 A&amp;B</text></navLabel>"
                       "<content src=\"p00003.xhtml\"/>\n"
                       "<navPoint id=\"n4\" playOrder=\"4\">"),
              std::string::npos)
        << ncx;
    EXPECT_NE(ncx.find("<content src=\"p00005.xhtml\"/>\n</navPoint>\n</navPoint>\n<navPoint id=\"n6\""),
              std::string::npos);
    // The depth is 2 because the one volume adds a level below the book.
    EXPECT_NE(ncx.find("<meta name=\"dtb:depth\" content=\"2\"/>"), std::string::npos);
}

TEST_F(EpubExport, PackageNamesTheBookItsAuthorAndTime) {
    Export(Gbk("墨&伴"));
    const std::string opf = Entry(out, "OEBPS/content.opf");
    // Computed from the same name and folder that Export passes to the writer.
    const std::string id = EpubIdentifier(Gbk("卷,一 <&>"), dir.Sub("书籍\\卷一"));
    EXPECT_NE(opf.find("<dc:identifier id=\"bookid\">" + id + "</dc:identifier>"), std::string::npos) << opf;
    EXPECT_NE(opf.find("<dc:title>卷,一 &lt;&amp;&gt;</dc:title>"), std::string::npos);
    EXPECT_NE(opf.find("<dc:language>zh-CN</dc:language>"), std::string::npos);
    EXPECT_NE(opf.find("<dc:creator>墨&amp;伴</dc:creator>"), std::string::npos);
    EXPECT_NE(opf.find("<meta property=\"dcterms:modified\">2026-06-14T09:00:00Z</meta>"), std::string::npos);
    // The spine ends with the sixth page, matching p00006.
    EXPECT_NE(opf.find("<itemref idref=\"p6\"/>\n</spine>"), std::string::npos);
    EXPECT_NE(Entry(out, "OEBPS/toc.ncx").find("content=\"" + id + "\""), std::string::npos);
    EXPECT_NE(Entry(out, "OEBPS/title.xhtml").find("<p class=\"author\">墨&amp;伴</p>"), std::string::npos);

    // Exporting again with no author rewrites out, and the creator element is then left out
    // entirely.
    Export();
    EXPECT_EQ(Entry(out, "OEBPS/content.opf").find("dc:creator"), std::string::npos);
}

TEST_F(EpubExport, ABookWithoutChaptersStillHasAContentsEntry) {
    // The chapter list is empty and the folder is never created.
    const BookToExport book{Gbk("空书"), dir.Sub("书籍\\空书"), {}};
    EpubBookWriter writer({"", book.path, kModified, 0});
    ASSERT_EQ(ExportBook(book, writer, out, {}).outcome, ExportOutcome::Written);
    // With no chapters, the contents list holds one link to the title page under the book's name.
    EXPECT_NE(Entry(out, "OEBPS/nav.xhtml").find("<ol>\n<li><a href=\"title.xhtml\">空书</a></li>\n</ol>"),
              std::string::npos);
}

// Written out in pieces while the chapters are read: every entry, early and late, still reads
// back whole, and the directory at the end points at the right places.
TEST(EpubExportInPieces, ABookOfManyMegabytesReadsBackWhole) {
    test::TempDir dir;
    BookToExport book{Gbk("长篇"), dir.Sub("长篇"), {}};
    std::string chapterText;
    // Each chapter is at least 12000 bytes of repeated lines, 400 chapters in all.
    while (chapterText.size() < 12000)
        chapterText += Gbk("山雨欲来风满楼，他说：“走吧。”\r\n");
    for (int i = 0; i < 400; ++i) {
        const GbkString path = dir.Sub("长篇\\" + std::to_string(i) + ".txt");
        // The index appended without a line end becomes each chapter's unique last paragraph,
        // checked below.
        test::PutFile(path, chapterText + std::to_string(i));
        book.chapters.push_back({Gbk("第") + std::to_string(i + 1) + Gbk("章"), path});
    }
    const GbkString out = dir.Sub("长篇.epub");
    EpubBookWriter writer({"", book.path, kModified, 0});
    ASSERT_EQ(ExportBook(book, writer, out, {}).outcome, ExportOutcome::Written);
    // 3u << 20 is 3,145,728 bytes.
    EXPECT_GT(test::FileBytes(out).size(), 3u << 20);
    const auto entries = Entries(out);
    // Four leading entries (mimetype, container, stylesheet, title page), 400 pages, then nav, NCX
    // and package, so page i sits at index 4 + i.
    ASSERT_EQ(entries.size(), 4u + 400u + 3u);
    for (int i : {0, 199, 399}) {
        const std::string& page = entries[4 + static_cast<std::size_t>(i)].second;
        EXPECT_NE(page.find("<p>山雨欲来风满楼，他说：“走吧。”</p>"), std::string::npos) << i;
        EXPECT_NE(page.find("<p>" + std::to_string(i) + "</p>"), std::string::npos) << i;
    }
}

TEST(EpubIdentifier, StableForTheSameBookAndAValidUuid) {
    const std::string a = EpubIdentifier(Gbk("书"), "D:\\a");
    EXPECT_EQ(a, EpubIdentifier(Gbk("书"), "D:\\a"));
    EXPECT_NE(a, EpubIdentifier(Gbk("书"), "D:\\b"));
    EXPECT_NE(a, EpubIdentifier(Gbk("书二"), "D:\\a"));
    // The third group must start with 8, the UUID version field, and the fourth with 8–b, the RFC
    // variant bits.
    EXPECT_TRUE(std::regex_match(a, std::regex("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                               "[0-9a-f]{12}")))
        << a;
}

TEST(XmlText, EscapesMarkupAndDropsWhatXmlCannotHold) {
    // The double quote is escaped and the apostrophe kept; the tab stays while other control
    // characters, CR and LF are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
        {"\t\x01x\x1f\r\n", "\tx"},
        {"", ""},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(XmlText(Gbk(in)), expected) << in;
    // U+FFFF in its four-byte form, beside one that stays.
    EXPECT_EQ(XmlText(Utf8ToGbk("\xEF\xBF\xBF\xEF\xBF\xBD")), "\xEF\xBF\xBD");
}

TEST(ExportSettings, AuthorKeyIsAddedOnceAndKept) {
    test::TempDir dir;
    const GbkString ini = dir.Sub("color.ini");
    // Reading alone returns the empty default; LoadExportSettings below adds the section and empty
    // key.
    EXPECT_EQ(ReadExportSettings(ini).author, "");
    EXPECT_FALSE(FileExists(ini)); // reading alone writes nothing
    EXPECT_EQ(LoadExportSettings(ini).author, "");
    EXPECT_EQ(test::FileBytes(ini), Gbk("[导出]\r\n作者=\r\n"));
    // Once a value is present, a further load returns it and leaves the file unchanged.
    IniWriteString(ini, Gbk("导出"), Gbk("作者"), Gbk("青灯"));
    EXPECT_EQ(LoadExportSettings(ini).author, Gbk("青灯"));
    EXPECT_EQ(test::FileBytes(ini), Gbk("[导出]\r\n作者=青灯\r\n"));
}

} // namespace
} // namespace moban
