// A text checked against the word lists of a folder, one line per hit.
#include <string>

#include "cli/cli.h"
#include "wordlists/word_lists.h"
#include "wordlists/word_matcher.h"

namespace moban::cli {

int CmdCheckWords(const Args& args) {
    if (args.size() != 2) return Usage("usage: check-words LISTFOLDER FILE");
    std::string text;
    if (!ReadArgFile(args[1], text)) return Usage("cannot read " + args[1]);
    // A missing or empty folder is no error: there is nothing to check against.
    const WordLists lists = LoadWordLists(ArgPath(args[0]));
    if (lists.damagedLines > 0) std::fprintf(stderr, "moban-cli: %d damaged lines skipped\n", lists.damagedLines);
    for (const WordListFileReport& file : lists.files)
        if (file.unreadable) std::fprintf(stderr, "moban-cli: cannot read list %s\n", file.name.c_str());
    const WordMatcher matcher(lists);
    std::string out;
    for (const WordHit& hit : matcher.Find(text)) {
        const WordEntry& entry = lists.entries[hit.entry];
        out += std::to_string(hit.offset) + "\t" + std::to_string(hit.length) + "\t" +
               lists.categories[entry.category] + "\t" + entry.word + "\n";
    }
    WriteOut(out);
    return 0;
}

} // namespace moban::cli
