// Typesetting a text file and exporting a book of a real library folder.
#include <cstdio>
#include <string>

#include "base/files.h"
#include "base/settings_paths.h"
#include "cli/cli.h"
#include "editor/typeset.h"
#include "export/book_export.h"
#include "export/epub_writer.h"
#include "export/export_settings.h"
#include "library/tree_file.h"
#include "versions/local_clock.h"

namespace moban::cli {

namespace {

// Only "0" or "1" is accepted; anything else, such as "2" or "true", fails and leaves blank as it
// was, so the caller's default stays.
bool ParseBlankLines(const std::string& text, bool& blank) {
    if (text != "0" && text != "1") return false;
    blank = text == "1";
    return true;
}

} // namespace

int CmdTypeset(const Args& args) {
    const char* usage = "usage: typeset IN OUT [--blank-lines 0|1]";
    // Without the switch, Typeset is called with true.
    bool blank = true;
    // Only two shapes pass: exactly IN OUT, or IN OUT followed by the switch and a 0 or 1. The
    // switch cannot come first, and ParseBlankLines runs only once the four-argument shape is
    // confirmed.
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--blank-lines" && ParseBlankLines(args[3], blank)))
        return Usage(usage);
    std::string bytes;
    if (!ReadArgFile(args[0], bytes)) return Usage("cannot read " + args[0]);
    // A failed write exits with 1, not the usage code 2, because the arguments themselves were
    // fine.
    if (!WriteArgFile(args[1], Typeset(bytes, blank))) {
        std::fprintf(stderr, "moban-cli: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

int CmdExport(const Args& args) {
    const char* usage =
        "usage: export LIBRARYFOLDER BOOKNAME --txt|--epub OUT [--utf8] [--typeset] [--blank-lines 0|1]";
    // The format switch must be the third argument and OUT the fourth; the optional switches
    // follow from index 4 in any order.
    if (args.size() < 4 || (args[2] != "--txt" && args[2] != "--epub")) return Usage(usage);
    const bool epub = args[2] == "--epub";
    bool utf8 = false;
    ExportOptions options;
    for (std::size_t i = 4; i < args.size(); ++i) {
        // "--utf8" is taken only with --txt; with --epub it falls through to the usage error.
        if (args[i] == "--utf8" && !epub) {
            utf8 = true;
        } else if (args[i] == "--typeset") {
            options.typeset = true;
        } else if (args[i] == "--blank-lines" && i + 1 < args.size() &&
                   ParseBlankLines(args[i + 1], options.blankLineBetween)) {
            // Skips the 0 or 1 already consumed by ParseBlankLines; a missing or bad value gives
            // the usage error instead.
            ++i;
        } else {
            return Usage(usage);
        }
    }
    const GbkString run = ArgPath(args[0]);
    // The book is looked up by name in the tree built from both tree files of the folder.
    const LibraryTree tree = LoadTreeFiles(ChapterTreeFile(run), PathTreeFile(run));
    const std::optional<BookToExport> book = BookNamed(tree, args[1]);
    if (!book) return Usage("no such book: " + args[1]);
    TxtBookWriter txt(utf8);
    const std::int64_t now = SecondsNow();
    // Both writers are built, and the EPUB one gets the author from the folder's settings, the
    // book path and the current time with its UTC offset. The reference below picks the one that
    // is used.
    EpubBookWriter epubWriter({ReadExportSettings(ColorIniPath(run)).author, book->path, now, LocalUtcOffset(now)});
    BookWriter& writer = epub ? static_cast<BookWriter&>(epubWriter) : txt;
    const ExportResult result = ExportBook(*book, writer, ArgPath(args[3]), options);
    if (result.outcome != ExportOutcome::Written) {
        std::fprintf(stderr, "moban-cli: cannot write %s\n", args[3].c_str());
        return 1;
    }
    if (txt.ForcedUtf8()) std::fprintf(stderr, "moban-cli: GBK cannot hold every character; written as UTF-8\n");
    // Unreadable chapters are left out and reported, yet the exit code stays 0.
    for (const ExportChapter& c : result.unreadable)
        std::fprintf(stderr, "moban-cli: unreadable chapter left out: %s\t%s\n", c.name.c_str(), c.path.c_str());
    return 0;
}

} // namespace moban::cli
