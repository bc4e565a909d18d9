#pragma once
// Export of a whole book into one file. The part common to every format is here: the
// book's chapters in tree order, each read from its file (optionally typeset), handed to
// a format's writer, and the writer's bytes written a piece at a time under a temporary name
// that replaces the chosen one only when the file is whole, so a cancelled or failed export
// leaves the chosen name as it was. A format is a BookWriter
// (TxtBookWriter here, EpubBookWriter in export/epub_writer.h).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "library/library_tree.h"

namespace moban {

struct ExportChapter {
    GbkString name; // as the chapter tree shows it
    GbkString path; // the chapter's file
    int depth = 1;  // 1 for an item of the book itself, 2 for one inside a volume, ...
    // An item with items below it: a volume whose name heads its chapters; no file is read for it.
    bool volume = false;
};

struct BookToExport {
    GbkString name;
    GbkString path;                      // the book's folder, as the path tree holds it
    std::vector<ExportChapter> chapters; // in tree order, volumes before their chapters
};

// The book of `item` (a book, or any item inside one) with its chapters in tree order;
// nullopt when the item is in no book (none, or a chapter file at the top level).
std::optional<BookToExport> BookOfItem(const LibraryTree& tree, int item);
// The first top-level book whose name is exactly `name`; nullopt when there is none.
std::optional<BookToExport> BookNamed(const LibraryTree& tree, GbkView name);

// A format: it is given the book name, then every volume and readable chapter in order, and
// makes the file's bytes as it goes; they are taken from it a piece at a time.
class BookWriter {
public:
    virtual ~BookWriter() = default;
    virtual void Begin(GbkView bookName) = 0;
    virtual void AddVolume(const ExportChapter& volume) = 0;
    virtual void AddChapter(const ExportChapter& chapter, GbkView text) = 0;
    // Makes the file's last bytes.
    virtual void Finish() = 0;
    // How many bytes are made and not yet taken.
    virtual std::size_t OutputSize() const = 0;
    // Moves the bytes made and not yet taken into `into` (emptied first); the writer goes on
    // in `into`'s old memory, so two buffers serve a whole export.
    virtual void TakeOutput(std::string& into) = 0;
    // True when the bytes taken so far are wrong and the file must be made again from Begin
    // (a TXT file that found, half-way, a character its encoding lacks).
    virtual bool StartAgain() const { return false; }
    // After Finish: the bytes are no whole file (past what the format can hold).
    virtual bool Failed() const { return false; }
};

// One TXT file, CR LF line ends:
//   book name
//   (empty line)
//   chapter name
//   chapter text (its own line ends kept, those at its end dropped; nothing for an empty chapter)
//   (empty line)
//   next chapter name ...
// A volume is its name alone, as an empty chapter would be. The file ends with the last chapter's last line and its
// line end. GBK, or UTF-8 with a byte-order mark when asked for or when a text holds a character GBK lacks (a GB18030
// four-byte form).
//
// A GBK file that meets such a character asks to start again (StartAgain) and is made
// again as UTF-8 from Begin.
class TxtBookWriter : public BookWriter {
public:
    explicit TxtBookWriter(bool utf8) : utf8_(utf8) {}
    void Begin(GbkView bookName) override;
    void AddVolume(const ExportChapter& volume) override { AddChapter(volume, {}); }
    void AddChapter(const ExportChapter& chapter, GbkView text) override;
    void Finish() override {}
    std::size_t OutputSize() const override { return text_.size(); }
    void TakeOutput(std::string& into) override;
    bool StartAgain() const override { return startAgain_; }
    // The file is UTF-8 though GBK was asked for.
    bool ForcedUtf8() const { return forced_; }
    bool Utf8() const { return utf8_ || forced_; }

private:
    // Appends GBK text in the file's encoding.
    void Append(GbkView text);

    bool utf8_;
    bool forced_ = false;
    bool startAgain_ = false;
    std::string text_; // made and not yet taken, in the file's encoding
};

// True when the text holds a character GBK lacks (a GB18030 four-byte form).
bool HasFourByteChar(GbkView text);

struct ExportOptions {
    bool typeset = false; // each chapter's text typeset on the way out
    bool blankLineBetween = true;
};

enum class ExportOutcome { Written, Cancelled, WriteFailed };
struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Written;
    // Chapters whose file is missing or cannot be read: left out of the file, told to the author.
    std::vector<ExportChapter> unreadable;
};

// Called after each chapter with the count done and the total; false cancels the export.
using ExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Reads every chapter in order into the writer and writes its bytes to a temporary file
// beside outPath, renamed to outPath once whole. Nothing is left when cancelled or failed.
ExportResult ExportBook(const BookToExport& book, BookWriter& writer, GbkView outPath, const ExportOptions& options,
                        const ExportProgress& progress = {});

} // namespace moban
