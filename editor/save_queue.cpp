#include "editor/save_queue.h"

#include "base/files.h"
#include "library/tree_file.h"

namespace moban {

std::uint64_t SaveQueue::NextGeneration() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++issued_;
}

SaveOutcome SaveQueue::Write(const SaveSnapshot& snapshot) {
    std::lock_guard<std::mutex> lock(mutex_);
    SaveOutcome outcome;
    outcome.generation = snapshot.generation;
    if (snapshot.generation <= written_) {
        outcome.superseded = true;
        return outcome;
    }
    for (const SaveFile& f : snapshot.files) {
        if (f.path.empty()) continue;
        // The folder may have gone since the chapter was opened (its book deleted from
        // disk): it is made again rather than the author's text being lost.
        GbkString folder = ParentFolder(f.path);
        if (!folder.empty() && !FolderExists(folder)) CreateDirectoryPath(folder);
        if (!WriteFileAtomic(f.path, f.bytes)) outcome.failed.push_back(f.path);
    }
    if (!FolderExists(snapshot.configFolder)) CreateDirectoryPath(snapshot.configFolder);
    if (!WriteTreeFile(snapshot.chapterTreeFile, *snapshot.tree, 0)) outcome.failed.push_back(snapshot.chapterTreeFile);
    if (!WriteTreeFile(snapshot.pathTreeFile, *snapshot.tree, 1)) outcome.failed.push_back(snapshot.pathTreeFile);
    written_ = snapshot.generation;
    return outcome;
}

bool SaveQueue::WriteTreeFile(const GbkString& file, const LibraryTree& tree, int side) {
    // Most saves are keystroke saves of an unchanged library: a file that still holds the
    // same tree (same bytes, as its unchanged size and write time show) is not rebuilt.
    std::optional<WrittenTree>& last = writtenTrees_[side];
    if (last && last->file == file && last->revision == tree.Revision() &&
        FileStampOf(file) == std::optional(last->stamp))
        return true;
    last.reset();
    if (!SaveTreeFile(file, tree, side == 0 ? TreeSide::Texts : TreeSide::Paths)) return false;
    if (std::optional<FileStamp> stamp = FileStampOf(file)) last = WrittenTree{file, tree.Revision(), *stamp};
    return true;
}

} // namespace moban
