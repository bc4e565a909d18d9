#pragma once
// Find and replace over every chapter of a book, or of the whole library, on the chapter
// files' bytes. Matching is the chapter find's (whole characters, GB18030 four-byte forms
// whole, the ASCII case switch), so a match never starts or ends inside a character. A
// chapter file is taken up to its first zero byte, as the chapter box shows it; bytes after
// it are never searched and never changed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "library/library_tree.h"
#include "versions/version_store.h"

namespace moban {

struct SearchChapter {
    GbkString book; // the top-level book it belongs to ("" for a chapter file at the top level)
    GbkString name; // as the chapter tree shows it
    GbkString path; // the chapter's file
};

// The chapters of the book of `item` (a book, or anything inside one) in tree order; empty
// when the item is in no book.
std::vector<SearchChapter> ChaptersOfBookOfItem(const LibraryTree& tree, int item);
// The chapters of the first top-level book named exactly `name`; empty when there is none.
std::vector<SearchChapter> ChaptersOfBookNamed(const LibraryTree& tree, GbkView name);
// Every chapter of the library in tree order.
std::vector<SearchChapter> ChaptersOfLibrary(const LibraryTree& tree);

struct SearchHit {
    std::size_t chapter = 0;    // index into the chapters searched
    std::size_t line = 0;       // 1-based, lines ending in LF
    std::size_t offset = 0;     // byte offset of the match in the file
    GbkString context;          // the line around the match, cut on character boundaries
    std::size_t markStart = 0;  // where the match lies in context
    std::size_t markLength = 0; // in bytes: the needle's length
    bool cutBefore = false;     // context starts after the line's start
    bool cutAfter = false;      // context ends before the line's end
};

// How much of a long line the context keeps on either side of the match, in bytes.
inline constexpr std::size_t kContextBefore = 40;
inline constexpr std::size_t kContextAfter = 80;

// Every occurrence in one text, in order; `chapter` is copied into the hits.
void FindInText(GbkView text, GbkView needle, bool ignoreCase, std::size_t chapter, std::vector<SearchHit>& hits);
// The number of occurrences replace-all takes (each search goes on after the last match).
std::size_t CountInText(GbkView text, GbkView needle, bool ignoreCase);

// Called after each chapter with the count done and the total; false cancels.
using SearchProgress = std::function<bool(std::size_t done, std::size_t total)>;
// Called with the hits of one chapter, in order, as soon as that chapter is searched.
using HitSink = std::function<void(std::vector<SearchHit>& hits)>;

struct FindReport {
    std::size_t hits = 0;
    std::size_t chaptersWithHits = 0;
    std::vector<std::size_t> unreadable; // chapters whose file is missing or cannot be read
    bool cancelled = false;
};

FindReport FindAcross(const std::vector<SearchChapter>& chapters, GbkView needle, bool ignoreCase, const HitSink& sink,
                      const SearchProgress& progress = {});

struct ReplaceRequest {
    GbkString run; // the program's folder: versions go below its 配置\版本
    GbkString needle;
    GbkString replacement;
    bool ignoreCase = false;
    std::int64_t now = 0;       // seconds since 1970, UTC: the versions' time
    std::int64_t utcOffset = 0; // seconds east of UTC
    VersionSettings versionSettings;
    // A chapter left alone here (the open one, which the chapter box changes itself).
    GbkString skipPath;
};

enum class ReplaceFailure {
    Unreadable,    // missing or unreadable: nothing done
    VersionFailed, // its version could not be kept: left unchanged rather than changed without one
    WriteFailed,   // the version is kept, the file could not be written (old content intact)
};

struct ReplaceReport {
    std::size_t chaptersChanged = 0;
    std::size_t replacements = 0;
    struct Failed {
        std::size_t chapter;
        ReplaceFailure why;
    };
    std::vector<Failed> failed; // in chapter order; the others were still done
    bool cancelled = false;     // chapters after the cancel are untouched
};

// Replaces every occurrence in every chapter. A chapter that changes is first kept as a
// version (its bytes as they were), then written whole through the crash-safe writer.
ReplaceReport ReplaceAcross(const std::vector<SearchChapter>& chapters, const ReplaceRequest& request,
                            const SearchProgress& progress = {});

} // namespace moban
