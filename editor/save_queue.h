#pragma once
// Saves of the open chapter, from any thread, one at a time. Each save writes a
// snapshot taken on the GUI thread; a snapshot older than one already written is
// skipped, so a slow automatic save can never put older text over newer text.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/gbk.h"
#include "library/library_tree.h"

namespace moban {

struct SaveFile {
    GbkString path;
    std::string bytes;
};

struct SaveSnapshot {
    std::uint64_t generation = 0;
    std::vector<SaveFile> files; // files with an empty path are not written
    GbkString configFolder;
    GbkString chapterTreeFile;
    GbkString pathTreeFile;
    // Shared, read-only: saves of an unchanged library share one copy of it.
    std::shared_ptr<const LibraryTree> tree = std::make_shared<const LibraryTree>();
};

struct SaveOutcome {
    std::uint64_t generation = 0;
    bool superseded = false;       // a newer snapshot was already written; nothing done
    std::vector<GbkString> failed; // files that could not be written (old content intact)
    bool ok() const { return failed.empty(); }
};

class SaveQueue {
public:
    // Called on the GUI thread when a snapshot is taken: later snapshots get larger numbers.
    std::uint64_t NextGeneration();
    // Writes the snapshot unless a newer one was written first. Safe from any thread.
    SaveOutcome Write(const SaveSnapshot& snapshot);

private:
    // Rewrites a tree file unless it still holds exactly this tree as last written here.
    bool WriteTreeFile(const GbkString& file, const LibraryTree& tree, int side);

    std::mutex mutex_;
    std::uint64_t issued_ = 0;
    std::uint64_t written_ = 0;
    // What the two tree files were last written with, and their stamps right after.
    struct WrittenTree {
        GbkString file;
        std::uint64_t revision;
        FileStamp stamp;
    };
    std::optional<WrittenTree> writtenTrees_[2];
};

} // namespace moban
