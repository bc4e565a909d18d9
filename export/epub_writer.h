#pragma once
// An EPUB 3 book: one zip archive with the `mimetype` entry first and stored, the container
// file, the package document, a navigation document and an NCX table of contents (for the
// readers made before EPUB 3), one stylesheet, a title page and one XHTML file per volume
// and chapter. Every text is carried over as UTF-8, GB18030 four-byte forms included.
//
// A chapter's lines become paragraphs: spaces and full-width spaces around a line are left
// to the stylesheet's two-character indent, and empty lines to the paragraphs' spacing, so
// a typeset and an untypeset chapter look the same in a reader.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backup/zip_writer.h"
#include "export/book_export.h"

namespace moban {

struct EpubDetails {
    GbkString author;           // "" leaves the book without one
    GbkString identity;         // what makes the book itself (its folder): the same book keeps its identifier
    std::int64_t modified = 0;  // seconds since 1970 (UTC): the book's modification time
    std::int64_t utcOffset = 0; // seconds east of UTC, for the archive's entry times
};

// "urn:uuid:…" made from the book's name and identity alone, so that a reader takes a book
// exported again for the same book.
std::string EpubIdentifier(GbkView bookName, GbkView identity);

// Text (GBK) as XML character data in UTF-8: &, <, >, " escaped; characters XML cannot hold
// (control characters but tab, U+FFFE, U+FFFF) left out.
std::string XmlText(GbkView text);

class EpubBookWriter : public BookWriter {
public:
    explicit EpubBookWriter(EpubDetails details);
    void Begin(GbkView bookName) override;
    void ExpectBytes(std::size_t bytes) override;
    void AddVolume(const ExportChapter& volume) override;
    void AddChapter(const ExportChapter& chapter, GbkView text) override;
    std::string Finish() override;
    bool Failed() const override { return failed_; }

private:
    struct TocEntry {
        std::string file;
        std::string label; // XML text
        int depth = 1;
    };
    void AddPage(std::string label, int depth, std::string body);
    void AddEntry(std::string name, std::string bytes);
    // Deflates the pending entries on every processor at once and adds them in order.
    void FlushPending();

    EpubDetails details_;
    MemoryZipSink sink_;
    std::unique_ptr<ZipWriter> zip_;
    ZipTime time_;
    bool failed_ = false;
    std::string title_; // XML text
    std::string identifier_;
    std::vector<TocEntry> toc_;
    std::vector<std::pair<std::string, std::string>> pending_; // name and bytes, in order
};

} // namespace moban
