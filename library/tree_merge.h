#pragma once
// A tree file changed on disk by something else (a second copy of the program, a sync
// client) is merged into the library by paths rather than overwritten: no item either
// side made is lost.
#include "library/library_tree.h"

namespace moban {

// Adds to `ours` every item of `theirs` whose path ours lacks (letter case ignored): a
// chapter under the book of ours with its book's path (or under its own book, added
// too), a book at the end of the top level. Items without a path are left out. Returns
// how many items were added.
int MergeOutsideTree(LibraryTree& ours, const LibraryTree& theirs);

} // namespace moban
