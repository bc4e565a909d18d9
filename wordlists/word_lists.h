#pragma once
// The author's word lists in <run>\配置\词库: words to avoid and typos to fix.
//
// Every "*.txt" file of the folder is one category, named by its file name without the
// extension; "白名单.txt" is the whitelist. A file is GBK, or UTF-8 when it starts with a
// byte-order mark. One entry a line; "#" starts a comment that runs to the line's end;
// spaces (ASCII and full-width) around an entry are dropped. "错词@正词" is a typo with its
// fix. A line that cannot be an entry (bytes that are no character of its encoding, a
// control character, an "@" with nothing on one side or more than one "@", a fix equal to
// its typo, an "@" in the whitelist) is skipped and counted; the rest of the file still
// counts.
//
// One entry per word, ASCII letters compared without case: where two files list the same
// word, the first file in name order keeps it, except that a typo entry takes the place of
// a plain one (it can be fixed). A listed word equal to a whitelisted one is dropped: it is
// never reported. A whitelisted word inside a longer listed word does not protect that
// word; how the whitelist shields text is the matcher's rule (word_matcher.h).
#include <cstddef>
#include <string_view>
#include <vector>

#include "base/gbk.h"

namespace moban {

struct WordEntry {
    GbkString word;   // whole GBK characters, as the list writes it
    GbkString fix;    // the right word of a typo entry; empty for a word to avoid
    int category = 0; // index into WordLists::categories
    bool IsTypo() const { return !fix.empty(); }
};

// What loading made of one file.
struct WordListFileReport {
    GbkString name;  // the file name
    int entries = 0; // entries the file added (whitelisted and repeated words not counted)
    int damaged = 0; // lines skipped
    bool unreadable = false;
};

struct WordLists {
    std::vector<GbkString> categories; // in file name order
    std::vector<WordEntry> entries;
    std::vector<GbkString> whitelist;
    std::vector<WordListFileReport> files;
    int damagedLines = 0; // of every file together

    // No entry to check against: no folder, an empty one, or files of comments only.
    bool Empty() const { return entries.empty(); }
};

GbkString WordListFolder(GbkView run); // <run>\配置\词库
// The whitelist's file name, and the example file the program puts in a new folder.
GbkString WhitelistFileName();
GbkString ExampleFileName();
// The example file's bytes (GBK): only comments, explaining the format.
std::string ExampleFileText();
// Makes the folder with the example file when the folder is missing; an existing folder is
// left as it is, even an empty one. False when the folder or file could not be made.
bool EnsureWordListFolder(GbkView run);

// Reads every list file of folder. A missing or empty folder gives empty lists, no error.
WordLists LoadWordLists(GbkView folder);

// The lists of files given by name and bytes, as LoadWordLists makes them of a folder's
// files (tests and the command line).
struct WordListSource {
    GbkString fileName;
    std::string_view bytes;
};
WordLists BuildWordLists(std::vector<WordListSource> files);

} // namespace moban
