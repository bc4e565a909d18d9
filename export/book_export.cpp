#include "export/book_export.h"

#include <cstdint>
#include <cstring>

#include "base/codepage.h"
#include "base/files.h"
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
    if (utf8_) text_ += "\xEF\xBB\xBF";
    fourByte_ = false;
    Append(bookName);
    text_ += kLineEnd;
}

void TxtBookWriter::ExpectBytes(std::size_t bytes) {
    // UTF-8 takes three bytes for GBK's two.
    if (utf8_) bytes += bytes / 2;
    const std::size_t room = bytes + bytes / 16 + 4096;
    if (room > text_.capacity()) text_.reserve(room);
}

void TxtBookWriter::Append(GbkView text) {
    if (utf8_) {
        AppendGbkAsUtf8(text, text_);
    } else {
        text_ += text;
        if (!fourByte_) fourByte_ = HasFourByteChar(text);
    }
}

void TxtBookWriter::AddChapter(const ExportChapter& chapter, GbkView text) {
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

std::string TxtBookWriter::Finish() {
    forced_ = !utf8_ && fourByte_;
    if (!forced_) return std::move(text_);
    std::string out = "\xEF\xBB\xBF";
    AppendGbkAsUtf8(text_, out);
    text_.clear();
    return out;
}

ExportResult ExportBook(const BookToExport& book, BookWriter& writer, GbkView outPath, const ExportOptions& options,
                        const ExportProgress& progress) {
    ExportResult result;
    writer.Begin(book.name);
    const std::size_t total = book.chapters.size();
    // The writer's room is guessed from the chapters read so far, again at every power of two
    // of them: asking each file's size beforehand would cost a quarter of the reading, and
    // growing by doubling copies the book and touches twice its memory.
    std::size_t read = 0;
    std::size_t nextGuess = 1;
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
            read += text.size() + chapter.name.size() + 8;
            if (options.typeset) writer.AddChapter(chapter, Typeset(text, options.blankLineBetween));
            else writer.AddChapter(chapter, text);
        } else {
            result.unreadable.push_back(chapter);
        }
        if (i + 1 == nextGuess) {
            nextGuess *= 2;
            writer.ExpectBytes(read / (i + 1) * total + read / (i + 1) * total / 4);
        }
        if (progress && !progress(i + 1, total)) {
            result.outcome = ExportOutcome::Cancelled;
            return result;
        }
    }
    const std::string file = writer.Finish();
    if (progress && !progress(total, total)) {
        result.outcome = ExportOutcome::Cancelled;
        return result;
    }
    const bool written = !writer.Failed() && WriteFileAtomic(outPath, file);
    result.outcome = written ? ExportOutcome::Written : ExportOutcome::WriteFailed;
    return result;
}

} // namespace moban
