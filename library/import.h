#pragma once
// Bringing existing text files into the library without copying them: a folder
// becomes a book of its "*.txt" files, a single ".txt" file one chapter.
#include "base/gbk.h"
#include "library/library_tree.h"

namespace moban {

enum class ImportKind { Nothing, Folder, TextFile };
struct ImportResult {
    ImportKind kind = ImportKind::Nothing;
    ItemRange added;      // the new book and its chapters, or the one new item
    int parent = kNoItem; // parent of added.first
};

// The book named after the folder, path folder + "^", with one chapter per text file
// directly in it (extension in any letter case), in the order the system lists them.
ImportResult ImportFolder(LibraryTree& tree, GbkView folder);

// The file joins the book of the selected chapter, else the top level.
ImportResult ImportTextFile(LibraryTree& tree, GbkView file, int selected);

// A path chosen in the folder browser or dropped on the tree: no extension is a
// folder, exactly ".txt" a single file, anything else is left alone. An empty path
// (the folder browser cancelled) imports nothing.
ImportResult ImportPath(LibraryTree& tree, GbkView path, int selected);

} // namespace moban
