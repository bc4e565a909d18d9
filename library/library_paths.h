#pragma once
// Where the library's files lie below `run` (the program's folder, no trailing "\"),
// and which tree items open as chapters.
#include "base/gbk.h"
#include "library/library_tree.h"

namespace moban {

// The marker that ends the stored path of a book imported from a folder elsewhere.
inline constexpr char kImportedBookMarker = '^';

GbkString BookFolderPath(GbkView run, GbkView bookName);                       // <run>\书籍\book
GbkString ChapterFilePath(GbkView run, GbkView bookName, GbkView chapterName); // <run>\书籍\book\chapter.txt
// Outline and notes are named after the chapter alone: chapters of the same name share them.
GbkString OutlineFilePath(GbkView run, GbkView chapterName); // <run>\配置\情节\chapter情节.txt
GbkString NotesFilePath(GbkView run, GbkView chapterName);   // <run>\配置\便签\chapter便签.txt
GbkString OutlineFolderPath(GbkView run);                    // <run>\配置\情节
GbkString NotesFolderPath(GbkView run);                      // <run>\配置\便签

GbkString ImportedBookPath(GbkView folder); // folder + "^"
bool IsImportedBookPath(GbkView path);
// The folder of an imported book's path (the marker dropped); "" for any other path.
GbkString ImportedBookFolder(GbkView path);

// The name a book made in the program has on disk: the last component of its stored
// path when that is a name that can be a folder's, else "" (nothing to act on). Not its
// display text: a tree file written by an earlier build can hold a name with a leading
// space, which the reader trims from the text but not from the path, so the text would
// lead to another book's folder.
GbkString BookFolderName(const LibraryTree& tree, int book);
// The name a chapter's outline and notes files carry: its text, or the name its stored
// file has when that is the text with spaces at its ends that the tree file lost.
GbkString ChapterName(const LibraryTree& tree, int item);

// True when the path's extension is ".txt" in any letter case.
bool HasTextExtension(GbkView path);

// The double-click decision: a level-2 item, or a level-1 item whose path ends in
// ".txt" (any letter case), opens as a chapter; a book does not.
bool OpensAsChapter(const LibraryTree& tree, int item);

// The three files the editor shows for an item.
struct ChapterFiles {
    GbkString chapter;
    GbkString outline;
    GbkString notes;
};
ChapterFiles ChapterFilesOf(const LibraryTree& tree, GbkView run, int item);

} // namespace moban
