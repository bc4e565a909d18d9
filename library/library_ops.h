#pragma once
// The commands that change or use the library, over the tree model and the file
// layer. They never show anything: each returns what the window needs to mirror the
// change in its two tree controls and which message, if any, to show.
#include <string>

#include "base/files.h"
#include "base/gbk.h"
#include "library/library_tree.h"

namespace moban {

// The text a new item carries until the author has typed its name.
inline constexpr GbkView kPlaceholderName = "    ";

// A new book: the placeholder at the end of the top level. Its path is set when it is named.
AddedItem NewBook(LibraryTree& tree);

// A new chapter: the placeholder as the last child of the selected book, or of the
// selected chapter's book (so it lands at the end of that book, not after the
// selected chapter). Index -1 when no book or chapter is selected; the caller must
// then leave label editing refused, as nothing is being named.
AddedItem NewChapter(LibraryTree& tree, int selected);

enum class NamingOutcome {
    Named,     // item renamed, path set, a chapter's files exist
    Cancelled, // the placeholder was kept (Esc): the new item is taken out again
    Refused,   // the name cannot be a file name: the new item is taken out again
    Failed,    // a chapter's file could not be made: what this call made is removed, the item taken out
};
struct NamingResult {
    NamingOutcome outcome = NamingOutcome::Cancelled;
    ItemRange removed;   // the item taken out, for Cancelled and Refused
    std::string message; // UTF-8, for Refused and Failed
};

// The end of label editing of the new item with the text typed. The name is checked
// before anything is made, also against the lengths the file system holds for every
// file the item needs. A book gets the path <run>\书籍\name (its folder comes with
// its first chapter). A chapter of book B gets <run>\书籍\B\name.txt, and its chapter,
// outline and notes files are created empty only where they do not exist yet, so a
// name shared with another chapter keeps that chapter's text, outline and notes.
// A cancelled edit keeps the placeholder, which as a folder name would resolve to the
// 书籍 folder itself; it makes nothing and removes the item.
NamingResult FinishNaming(LibraryTree& tree, GbkView run, int item, GbkView typed);

// A copy of chapter `item` as a new chapter at the end of its book, named after it with
// "（外部修改）" (and a number when that name is taken), its chapter, outline and notes
// files holding `texts`. Index -1 when item is no chapter of a book or nothing could be made.
AddedItem AddCopyBeside(LibraryTree& tree, GbkView run, int item, const std::string (&texts)[3]);

// What "删除源文件" may delete: inside `run`, and the folders of the imported books.
DeletePolicy LibraryDeletePolicy(const LibraryTree& tree, GbkView run);

enum class DeletedKind { Nothing, Book, ImportedBook, Chapter };
struct FileDeletion {
    DeletedKind kind = DeletedKind::Nothing;
    // The book folder's deletion, or the chapter file's (Missing when it was not there).
    DeleteResult result = DeleteResult::Missing;
    ItemRange removed;
};

// "删除源文件": deletes the item's files and removes it (with its children) from the
// tree, the removal happening even when a deletion fails or is refused.
// - A top-level item whose path does not end in ".txt" (any letter case, so a ".TXT"
//   chapter is never taken for a book) is a book: an imported one deletes its own
//   folder, one made in the program <run>\书籍\name, both to the recycle bin where the
//   system has one. A name that cannot be a folder
//   name is refused rather than resolved to some other folder.
// - Anything else is a chapter: its file, and the outline and notes of its name,
//   which chapters of the same name share (left alone when the name would make
//   their paths lead out of their folders).
FileDeletion DeleteItemFiles(LibraryTree& tree, GbkView run, int item);

// The command line that opens the file browser with the item's file selected: every
// pair of backslashes in the path collapsed to one, the path in double quotes. "" (no
// command) for a path that could not stay inside its quotes.
GbkString ExplorerCommandLine(GbkView path);

struct SearchResult {
    int index = kNoItem;
    std::string message; // UTF-8 "没有找到" when nothing matched
};
// The first item in tree order whose name is exactly text.
SearchResult FindByName(const LibraryTree& tree, GbkView text);

} // namespace moban
