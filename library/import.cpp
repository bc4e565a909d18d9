/*
 * Adds existing files to the library model without copying them. It returns the kind of import and
 * the index range added, so the caller can mirror that range into the tree control.
 */
#include "library/import.h"

#include "base/files.h"
#include "library/import_names.h"
#include "library/library_paths.h"

namespace moban {

ImportResult ImportFolder(LibraryTree& tree, GbkView folder) {
    GbkString path(folder);
    const GbkString name = LastPathComponent(path); // also drops a trailing "\" from path
    // LastPathComponent has already stripped a trailing "\" from path, so each chapter path joins
    // onto it with a single separator.
    const AddedItem book = tree.AddLastChild(kNoItem, name, ImportedBookPath(path));
    int added = 1;
    for (const GbkString& file : FindTextFiles(path)) {
        tree.AddLastChild(book.index, DisplayNameOfTextFile(file), JoinPath(path, file));
        ++added;
    }
    return {ImportKind::Folder, {book.index, added}, kNoItem};
}

ImportResult ImportTextFile(LibraryTree& tree, GbkView file, int selected) {
    const AddedItem item = tree.AddLastChild(tree.Parent(selected), FileNameWithoutExtension(file), file);
    return {ImportKind::TextFile, {item.index, 1}, item.parent};
}

ImportResult ImportPath(LibraryTree& tree, GbkView path, int selected) {
    if (path.empty()) return {};
    const GbkString extension = ExtensionOf(path);
    if (extension.empty()) return ImportFolder(tree, path);
    if (extension == ".txt") return ImportTextFile(tree, path, selected);
    return {};
}

} // namespace moban
