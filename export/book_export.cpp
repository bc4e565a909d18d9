#include "export/book_export.h"

#include <cstdint>
#include <cstring>

#include "base/codepage.h"
#include "base/files.h"
#include "base/staged_file.h"
#include "editor/typeset.h"
#include "library/library_paths.h"

namespace moban {

namespace {

constexpr GbkView kLineEnd = "\r\n";

BookToExport CollectBook(const LibraryTree& tree, int book) {
    BookToExport out;
    out.name = tree.Text(book);
    out.path = tree.Path(book);
    const int end = book + tree.SubtreeSize(book);
    out.chapters.reserve(static_cast<std::size_t>(end - book - 1));
    for (int i = book + 1; i < end; ++i)
        out.chapters.push_back({tree.Text(i), tree.Path(i), tree.Level(i) - 1, tree.SubtreeSize(i) > 1});
    return out;
}

bool IsBook(const LibraryTree& tree, int item) {
    return tree.IsItem(item) && tree.Level(item) == 1 && !HasTextExtension(tree.Path(item));
}

} // namespace

std::optional<BookToExport> BookOfItem(const LibraryTree& tree, int item) {
    if (!tree.IsItem(item)) return std::nullopt;
    while (tree.Parent(item) != kNoItem)
        item = tree.Parent(item);
    if (!IsBook(tree, item)) return std::nullopt;
    return CollectBook(tree, item);
}

std::optional<BookToExport> BookNamed(const LibraryTree& tree, GbkView name) {
    for (int i : tree.Children(kNoItem)) {
        if (tree.Text(i) == name && IsBook(tree, i)) return CollectBook(tree, i);
    }
    return std::nullopt;
}

bool HasFourByteChar(GbkView text) {
    // A four-byte form's second byte is a digit after a lead byte, and a digit right after a
    // lead byte is rare in Chinese text, so the scan jumps from one such digit to the next,
    // eight bytes a step. Whether that lead byte starts a character is told by the run of
    // lead-range bytes (0x81-0xFE) it ends: a character starts right after any other byte
    // (one of its own, or a two-byte character's trail), and inside the run every two bytes
    // make one character, so the lead byte starts one when it is an even distance in.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    auto digit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = kOnes * 0x80;
    auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    auto load = [p](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, p + at, 8);
        return word;
    };
    for (std::size_t at = 1; at < n; ++at) {
        if (at + 8 <= n) {
            const std::uint64_t t = load(at) ^ (kOnes * 0x30); // a digit's byte becomes 0-9
            if (((t - kOnes * 10) & ~t & kHighs) == 0) {
                at += 7;
                continue;
            }
        }
        if (!digit(p[at]) || !IsLeadByte(p[at - 1])) continue;
        const std::size_t lead = at - 1;
        std::size_t start = lead;
        while (start >= 8) {
            const std::uint64_t w = load(start - 8);
            // Eight lead-range bytes: each has its high bit, none is 0x80 or 0xFF.
            if ((w & kHighs) != kHighs || hasZeroByte(w ^ kHighs) || hasZeroByte(~w)) break;
            start -= 8;
        }
        while (start > 0 && IsLeadByte(p[start - 1]))
            --start;
        if ((lead - start) % 2 == 0 && lead + 3 < n && IsLeadByte(p[lead + 2]) && digit(p[lead + 3])) return true;
    }
    return false;
}

void TxtBookWriter::Begin(GbkView bookName) {
    text_.clear();
    startAgain_ = false;
    if (Utf8()) text_ += "\xEF\xBB\xBF";
    Append(bookName);
    text_ += kLineEnd;
}

void TxtBookWriter::Append(GbkView text) {
    if (Utf8()) {
        AppendGbkAsUtf8(text, text_);
        return;
    }
    text_ += text;
    if (HasFourByteChar(text)) {
        forced_ = true;
        startAgain_ = true;
    }
}

void TxtBookWriter::AddChapter(const ExportChapter& chapter, GbkView text) {
    if (startAgain_) return;
    // CR and LF are never part of a multi-byte character, so trimming bytes is safe.
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    text = text.substr(0, end);
    text_ += kLineEnd;
    Append(chapter.name);
    text_ += kLineEnd;
    if (!text.empty()) {
        Append(text);
        text_ += kLineEnd;
    }
}

void TxtBookWriter::TakeOutput(std::string& into) {
    into.clear();
    std::swap(into, text_);
}

namespace {

// The writer's bytes go to the file in pieces of about this size: large enough that the
// writes cost little, small enough that the two buffers stay in the processor's caches'
// neighbourhood instead of touching a whole book's worth of new memory.
constexpr std::size_t kPiece = std::size_t{1} << 20;

enum class Pass { Done, Cancelled, StartAgain, WriteFailed };

Pass WriteBook(const BookToExport& book, BookWriter& writer, StagedFile& file, const ExportOptions& options,
               const ExportProgress& progress, ExportResult& result) {
    writer.Begin(book.name);
    result.unreadable.clear();
    std::string piece;
    auto pass = [&](std::size_t atLeast) {
        if (writer.OutputSize() < atLeast) return true;
        writer.TakeOutput(piece);
        return file.Write(piece);
    };
    const std::size_t total = book.chapters.size();
    // Every chapter is read into this one buffer, whose memory is reused from one to the next.
    std::string bytes;
    for (std::size_t i = 0; i < total; ++i) {
        const ExportChapter& chapter = book.chapters[i];
        if (chapter.volume) {
            writer.AddVolume(chapter);
        } else if (ReadFileInto(chapter.path, bytes)) {
            // The chapter box shows a file up to its first zero byte, and so does the export.
            GbkView text(bytes);
            text = text.substr(0, text.find('\0'));
            if (options.typeset) writer.AddChapter(chapter, Typeset(text, options.blankLineBetween));
            else writer.AddChapter(chapter, text);
        } else {
            result.unreadable.push_back(chapter);
        }
        if (writer.StartAgain()) return Pass::StartAgain;
        if (!pass(kPiece)) return Pass::WriteFailed;
        if (progress && !progress(i + 1, total)) return Pass::Cancelled;
    }
    writer.Finish();
    if (writer.StartAgain()) return Pass::StartAgain;
    if (writer.Failed() || !pass(0)) return Pass::WriteFailed;
    if (progress && !progress(total, total)) return Pass::Cancelled;
    return Pass::Done;
}

} // namespace

ExportResult ExportBook(const BookToExport& book, BookWriter& writer, GbkView outPath, const ExportOptions& options,
                        const ExportProgress& progress) {
    ExportResult result;
    StagedFile file;
    if (!file.Open(outPath)) {
        result.outcome = ExportOutcome::WriteFailed;
        return result;
    }
    for (;;) {
        switch (WriteBook(book, writer, file, options, progress, result)) {
        case Pass::Done:
            result.outcome = file.Commit() ? ExportOutcome::Written : ExportOutcome::WriteFailed;
            return result;
        case Pass::Cancelled: result.outcome = ExportOutcome::Cancelled; return result;
        case Pass::WriteFailed: result.outcome = ExportOutcome::WriteFailed; return result;
        case Pass::StartAgain:
            if (!file.Restart()) {
                result.outcome = ExportOutcome::WriteFailed;
                return result;
            }
            break;
        }
    }
}

} // namespace moban
