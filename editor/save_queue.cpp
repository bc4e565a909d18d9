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
        if (!WriteFileAtomic(f.path, f.bytes)) outcome.failed.push_back(f.path);
    }
    if (!FolderExists(snapshot.configFolder)) CreateDirectoryPath(snapshot.configFolder);
    if (!SaveTreeFile(snapshot.chapterTreeFile, snapshot.tree, TreeSide::Texts))
        outcome.failed.push_back(snapshot.chapterTreeFile);
    if (!SaveTreeFile(snapshot.pathTreeFile, snapshot.tree, TreeSide::Paths))
        outcome.failed.push_back(snapshot.pathTreeFile);
    written_ = snapshot.generation;
    return outcome;
}

} // namespace moban
