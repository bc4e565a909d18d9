#include "booksearch/book_search.h"

#include <algorithm>
#include <cstring>

#include "base/files.h"
#include "base/gbk_search.h"
#include "editor/word_count.h"
#include "export/book_export.h"
#include "library/library_paths.h"
#include "tools/find_replace.h"

namespace moban {

namespace {

using Bytes = const unsigned char*;

// A book's items below it that are chapter files (a folder item is no chapter).
std::vector<SearchChapter> FromBook(const std::optional<BookToExport>& book) {
    std::vector<SearchChapter> out;
    if (!book) return out;
    out.reserve(book->chapters.size());
    for (const ExportChapter& c : book->chapters) {
        if (HasTextExtension(c.path)) out.push_back({book->name, c.name, c.path});
    }
    return out;
}

// What the chapter box shows of a file: up to its first zero byte.
GbkView ShownPart(const std::string& bytes) {
    const GbkView all(bytes);
    return all.substr(0, all.find('\0'));
}

} // namespace

std::vector<SearchChapter> ChaptersOfBookOfItem(const LibraryTree& tree, int item) {
    return FromBook(BookOfItem(tree, item));
}

std::vector<SearchChapter> ChaptersOfBookNamed(const LibraryTree& tree, GbkView name) {
    return FromBook(BookNamed(tree, name));
}

std::vector<SearchChapter> ChaptersOfLibrary(const LibraryTree& tree) {
    std::vector<SearchChapter> out;
    for (int i = 0; i < tree.Count(); ++i) {
        if (!HasTextExtension(tree.Path(i))) continue;
        int top = i;
        while (tree.Parent(top) != kNoItem)
            top = tree.Parent(top);
        out.push_back({top == i ? GbkString() : tree.Text(top), tree.Text(i), tree.Path(i)});
    }
    return out;
}

void FindInText(GbkView text, GbkView needle, bool ignoreCase, std::size_t chapter, std::vector<SearchHit>& hits) {
    if (needle.empty() || needle.size() > text.size()) return;
    const auto* s = reinterpret_cast<Bytes>(text.data());
    const std::size_t n = text.size();
    const GbkScanner scanner(text, needle, ignoreCase, n);
    std::size_t line = 1;
    std::size_t counted = 0;   // line holds the number of the line at this byte
    std::size_t lineStart = 0; // of the line at `counted`
    std::size_t boundary = 0;  // a character boundary at or before the next match
    std::size_t lineEnd = 0;   // the end of the last match's line, without its CR LF
    bool lineEndKnown = false;
    for (std::size_t c = scanner.Next(0); c != GbkView::npos; c = scanner.Next(c + needle.size())) {
        // LF is never part of a multi-byte character, so counting bytes counts lines.
        const char* p = text.data() + counted;
        const char* const stop = text.data() + c;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop - p)))) != nullptr) {
            ++line;
            ++p;
            lineStart = static_cast<std::size_t>(p - text.data());
        }
        counted = c;
        const std::size_t end = c + needle.size();
        // Matches on one line share its end; a needle may itself hold a line end.
        if (!lineEndKnown || lineEnd < end) {
            const void* lf = std::memchr(text.data() + end, '\n', n - end);
            lineEnd = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : n;
            // CR is never part of a multi-byte character either.
            if (lineEnd > end && text[lineEnd - 1] == '\r') --lineEnd;
            lineEndKnown = true;
        }
        boundary = std::max(boundary, lineStart);
        const std::size_t from =
            c - lineStart > kContextBefore ? ScanBoundaryAtOrAfter(s, n, boundary, c - kContextBefore) : lineStart;
        const std::size_t to =
            lineEnd - end > kContextAfter ? ScanBoundaryAtOrAfter(s, n, end, end + kContextAfter) : lineEnd;
        SearchHit hit;
        hit.chapter = chapter;
        hit.line = line;
        hit.offset = c;
        hit.context.assign(text.substr(from, to - from));
        hit.markStart = c - from;
        hit.markLength = needle.size();
        hit.cutBefore = from > lineStart;
        hit.cutAfter = to < lineEnd;
        hits.push_back(std::move(hit));
        boundary = end;
    }
}

std::size_t CountInText(GbkView text, GbkView needle, bool ignoreCase) {
    if (needle.empty() || needle.size() > text.size()) return 0;
    const GbkScanner scanner(text, needle, ignoreCase, text.size());
    std::size_t count = 0;
    for (std::size_t c = scanner.Next(0); c != GbkView::npos; c = scanner.Next(c + needle.size()))
        ++count;
    return count;
}

FindReport FindAcross(const std::vector<SearchChapter>& chapters, GbkView needle, bool ignoreCase, const HitSink& sink,
                      const SearchProgress& progress) {
    FindReport report;
    std::vector<SearchHit> hits;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        std::optional<std::string> bytes = ReadFileBytes(chapters[i].path);
        if (!bytes) {
            report.unreadable.push_back(i);
        } else {
            hits.clear();
            FindInText(ShownPart(*bytes), needle, ignoreCase, i, hits);
            if (!hits.empty()) {
                report.hits += hits.size();
                ++report.chaptersWithHits;
                if (sink) sink(hits);
            }
        }
        if (progress && !progress(i + 1, chapters.size())) {
            report.cancelled = true;
            break;
        }
    }
    return report;
}

ReplaceReport ReplaceAcross(const std::vector<SearchChapter>& chapters, const ReplaceRequest& request,
                            const SearchProgress& progress) {
    ReplaceReport report;
    bool keptAny = false;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        if (progress && !progress(i, chapters.size())) {
            report.cancelled = true;
            break;
        }
        const SearchChapter& chapter = chapters[i];
        if (!request.skipPath.empty() && chapter.path == request.skipPath) continue;
        std::optional<std::string> bytes = ReadFileBytes(chapter.path);
        if (!bytes) {
            report.failed.push_back({i, ReplaceFailure::Unreadable});
            continue;
        }
        const GbkView shown = ShownPart(*bytes);
        const std::size_t count = CountInText(shown, request.needle, request.ignoreCase);
        if (count == 0) continue;
        GbkString changed = ReplaceAll(shown, request.needle, request.replacement, request.ignoreCase);
        changed.append(GbkView(*bytes).substr(shown.size()));
        // The cap is held once at the end: holding it reads every chapter's versions.
        const KeepOutcome kept =
            KeepVersionUncapped(request.run, chapter.path, *bytes, static_cast<std::int64_t>(CountWords(shown).Shown()),
                                request.now, request.utcOffset);
        keptAny = keptAny || kept == KeepOutcome::Kept;
        // An empty chapter holds no match, and one kept already holds these bytes: either way
        // the text before the change can be had back.
        if (kept == KeepOutcome::Failed) {
            report.failed.push_back({i, ReplaceFailure::VersionFailed});
            continue;
        }
        if (!WriteFileAtomic(chapter.path, changed)) {
            report.failed.push_back({i, ReplaceFailure::WriteFailed});
            continue;
        }
        ++report.chaptersChanged;
        report.replacements += count;
    }
    if (keptAny) HoldVersionsUnderCap(request.run, request.versionSettings.capBytes);
    if (progress && !report.cancelled) progress(chapters.size(), chapters.size());
    return report;
}

} // namespace moban
