// Find and replace across a book, or the whole library, of a real library folder.
#include <cstdio>
#include <string>

#include "base/settings_paths.h"
#include "booksearch/book_search.h"
#include "cli/cli.h"
#include "library/tree_file.h"
#include "versions/local_clock.h"

namespace moban::cli {

namespace {

// "--case" ignores the case of ASCII letters, as the find window's case switch does when ticked.
bool ParseCaseSwitch(const Args& args, std::size_t fixed, bool& ignoreCase) {
    // ignoreCase is set only when exactly one argument follows the fixed ones and it is "--case".
    // The check passes for exactly fixed arguments or for fixed plus "--case"; with fixed 3, a
    // fourth argument "--nocase" fails.
    ignoreCase = args.size() == fixed + 1 && args[fixed] == "--case";
    return args.size() == fixed || ignoreCase;
}

// The chapters of the book named on the command line; "*" names the whole library.
bool ChaptersNamed(const std::string& run, const std::string& book, std::vector<SearchChapter>& chapters) {
    const LibraryTree tree = LoadTreeFiles(ChapterTreeFile(run), PathTreeFile(run));
    if (book == "*") {
        chapters = ChaptersOfLibrary(tree);
        return true;
    }
    chapters = ChaptersOfBookNamed(tree, book);
    // An empty chapter list is an error only when no tree item has the book's text, so a book that
    // exists but has no chapters gives an empty result instead of "no such book".
    return !chapters.empty() || tree.FindText(book) != kNoItem;
}

} // namespace

int CmdFindAll(const Args& args) {
    const char* usage = "usage: find-all LIBRARYFOLDER BOOKNAME|* NEEDLE [--case]";
    bool ignoreCase = false;
    // At least LIBRARYFOLDER, BOOKNAME and NEEDLE are required, with only "--case" allowed after
    // them.
    if (args.size() < 3 || !ParseCaseSwitch(args, 3, ignoreCase)) return Usage(usage);
    if (args[2].empty()) return Usage("empty needle");
    std::vector<SearchChapter> chapters;
    if (!ChaptersNamed(ArgPath(args[0]), args[1], chapters)) return Usage("no such book: " + args[1]);
    std::string out;
    // Each batch of hits FindAcross hands over is written at once as path, line and offset
    // separated by tabs. The buffer is then cleared, so hits are never held beyond one batch.
    const FindReport report = FindAcross(chapters, args[2], ignoreCase, [&](std::vector<SearchHit>& hits) {
        for (const SearchHit& h : hits)
            out += chapters[h.chapter].path + "\t" + std::to_string(h.line) + "\t" + std::to_string(h.offset) + "\n";
        WriteOut(out);
        out.clear();
    });
    // The indexes in report.unreadable point into chapters; any of them makes the exit code 1.
    for (std::size_t i : report.unreadable)
        std::fprintf(stderr, "moban-cli: unreadable chapter: %s\n", chapters[i].path.c_str());
    return report.unreadable.empty() ? 0 : 1;
}

int CmdReplaceAllBook(const Args& args) {
    const char* usage = "usage: replace-all-book LIBRARYFOLDER BOOKNAME NEEDLE REPLACEMENT [--case]";
    ReplaceRequest request;
    // Four fixed arguments here, with the case switch written straight into the request.
    if (args.size() < 4 || !ParseCaseSwitch(args, 4, request.ignoreCase)) return Usage(usage);
    if (args[2].empty()) return Usage("empty needle");
    request.run = ArgPath(args[0]);
    std::vector<SearchChapter> chapters;
    if (!ChaptersNamed(request.run, args[1], chapters)) return Usage("no such book: " + args[1]);
    request.needle = args[2];
    request.replacement = args[3];
    // The time is taken once and passed in with its UTC offset, so every chapter in this run is
    // handled with the same moment.
    request.now = SecondsNow();
    request.utcOffset = LocalUtcOffset(request.now);
    const ReplaceReport report = ReplaceAcross(chapters, request);
    WriteOut("replaced " + std::to_string(report.replacements) + " in " + std::to_string(report.chaptersChanged) +
             " chapters\n");
    for (const ReplaceReport::Failed& f : report.failed) {
        // Unreadable and VersionFailed get their own messages; every other failure kind is
        // reported as a write failure.
        const char* why = f.why == ReplaceFailure::Unreadable      ? "unreadable chapter"
                          : f.why == ReplaceFailure::VersionFailed ? "no version could be kept, chapter unchanged"
                                                                   : "cannot write chapter";
        std::fprintf(stderr, "moban-cli: %s: %s\n", why, chapters[f.chapter].path.c_str());
    }
    // Any failed chapter gives exit 1, even when the others were replaced.
    return report.failed.empty() ? 0 : 1;
}

} // namespace moban::cli
