// Chapter versions over a real library folder.
#include <string>

#include "base/files.h"
#include "cli/cli.h"
#include "editor/word_count.h"
#include "versions/local_clock.h"
#include "versions/version_store.h"

namespace moban::cli {

// Versions are numbered from 1 in the order ListVersions gives them; version-text takes N in the
// same numbering.
int CmdVersions(const Args& args) {
    if (args.size() != 2) return Usage("usage: versions LIBRARYFOLDER CHAPTERFILE");
    const ChapterVersions versions = ListVersions(ArgPath(args[0]), ArgPath(args[1]));
    int n = 0;
    for (const VersionInfo& v : versions.items) {
        std::string count = std::to_string(v.count);
        // A negative count means the index lost it. The count is then taken again from the
        // version's own text, or printed as "?" when that text cannot be read.
        if (v.count < 0) {
            // The index lost it: counted again from the version itself.
            std::optional<std::string> text = ReadVersion(versions, v);
            count = text ? std::to_string(CountWords(*text).Shown()) : "?";
        }
        // Each line is number, local time, size and shown count, separated by tabs.
        WriteOut(std::to_string(++n) + "\t" + LocalTimeText(v.time) + "\t" + std::to_string(v.size) + "\t" + count +
                 "\n");
    }
    return 0;
}

int CmdVersionText(const Args& args) {
    long long n = 0;
    if (args.size() != 3 || !ParseInt(args[2], n)) return Usage("usage: version-text LIBRARYFOLDER CHAPTERFILE N");
    const ChapterVersions versions = ListVersions(ArgPath(args[0]), ArgPath(args[1]));
    // N is checked against the list only after listing, and N of 1 selects items[0].
    if (n < 1 || n > static_cast<long long>(versions.items.size())) return Usage("no such version: " + args[2]);
    std::optional<std::string> text = ReadVersion(versions, versions.items[static_cast<std::size_t>(n - 1)]);
    if (!text) return Usage("cannot read version " + args[2]);
    WriteOut(*text);
    return 0;
}

int CmdKeepVersion(const Args& args) {
    if (args.size() != 2) return Usage("usage: keep-version LIBRARYFOLDER CHAPTERFILE");
    std::string bytes;
    // The version's text is the chapter file's current bytes, read whole.
    if (!ReadArgFile(args[1], bytes)) return Usage("cannot read " + args[1]);
    const std::int64_t now = SecondsNow();
    // The count stored with the version is the shown count of those same bytes; the version
    // settings are left at their defaults.
    const KeepOutcome kept =
        KeepVersion(ArgPath(args[0]), ArgPath(args[1]), bytes, static_cast<std::int64_t>(CountWords(bytes).Shown()),
                    now, LocalUtcOffset(now), VersionSettings{});
    // Identical and Empty are not failures: each prints its word and exits 0, and only Failed
    // leads to exit 1.
    switch (kept) {
    case KeepOutcome::Kept: WriteOut("kept\n"); return 0;
    case KeepOutcome::Identical: WriteOut("identical\n"); return 0;
    case KeepOutcome::Empty: WriteOut("empty\n"); return 0;
    case KeepOutcome::Failed: break;
    }
    std::fprintf(stderr, "moban-cli: the version could not be written\n");
    return 1;
}

} // namespace moban::cli
