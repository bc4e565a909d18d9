#pragma once
// An EPUB 3 book: one zip archive with the `mimetype` entry first and stored, the container
// file, the package document, a navigation document and an NCX table of contents (for the
// readers made before EPUB 3), one stylesheet, a title page and one XHTML file per volume
// and chapter. Every text is carried over as UTF-8, GB18030 four-byte forms included.
//
// A chapter's lines become paragraphs: spaces and full-width spaces around a line are left
// to the stylesheet's two-character indent, and empty lines to the paragraphs' spacing, so
// a typeset and an untypeset chapter look the same in a reader.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// Pages are made and deflated on helper threads (one fewer than the processors) while the
// chapters are read, and added to the archive in order: its bytes are the same however many
// threads there are.
class EpubBookWriter : public BookWriter {
public:
    explicit EpubBookWriter(EpubDetails details);
    ~EpubBookWriter() override;
    void Begin(GbkView bookName) override;
    void AddVolume(const ExportChapter& volume) override;
    void AddChapter(const ExportChapter& chapter, GbkView text) override;
    void Finish() override;
    std::size_t OutputSize() const override { return sink_.HeldSize(); }
    void TakeOutput(std::string& into) override { sink_.TakeInto(into); }
    bool Failed() const override { return failed_; }

private:
    struct TocEntry {
        std::string file;
        std::string label; // XML text
        int depth = 1;
    };
    struct Pending;
    void AddPage(const std::string& label, int depth, std::unique_ptr<Pending> page);
    void AddEntry(std::string name, std::string bytes);
    void Queue(std::unique_ptr<Pending> entry);
    // Takes the next entry no thread has taken and deflates it; false when there is none.
    bool DeflateNext(std::unique_lock<std::mutex>& lock, EntryDeflater& deflater, std::string& page);
    void HelperLoop();
    // Adds the entries at the queue's front that are deflated to the archive; with `all`, waits for the rest.
    void AddDeflated(std::unique_lock<std::mutex>& lock, bool all);
    void StopHelpers();

    EpubDetails details_;
    MemoryZipSink sink_;
    std::unique_ptr<ZipWriter> zip_;
    ZipTime time_;
    bool failed_ = false;
    std::string title_; // XML text
    std::string identifier_;
    std::vector<TocEntry> toc_;

    std::mutex mutex_;
    std::condition_variable work_;               // an entry was queued, or the helpers are to stop
    std::condition_variable deflated_;           // an entry is deflated
    std::deque<std::unique_ptr<Pending>> queue_; // entries not yet in the archive, in order
    std::size_t taken_ = 0;                      // the queue's first entries a thread has taken
    bool stopping_ = false;
    std::vector<std::thread> helpers_;
    std::unique_ptr<EntryDeflater> deflater_; // the calling thread's
    std::string page_;                        // the calling thread's page being made
};

} // namespace moban
