#pragma once
// Saves of the open chapter, from any thread, one at a time. Each save writes a
// snapshot taken on the GUI thread; a snapshot older than one already written is
// skipped, so a slow automatic save can never put older text over newer text.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/gbk.h"
#include "editor/outside_change.h"
#include "library/library_tree.h"
#include "versions/version_store.h"

namespace moban {

struct SaveFile {
    GbkString path;
    std::string bytes;
};

// How a save keeps the chapter's versions: the text on disk becomes a version before a
// save replaces it with a changed one, at most once per interval.
struct VersionPolicy {
    GbkString run;
    std::int64_t now = 0;       // seconds since 1970, UTC
    std::int64_t utcOffset = 0; // seconds east of UTC
    VersionSettings settings;
};

struct SaveSnapshot {
    std::uint64_t generation = 0;
    std::vector<SaveFile> files; // files with an empty path are not written
    GbkString configFolder;
    GbkString chapterTreeFile;
    GbkString pathTreeFile;
    // Shared, read-only: saves of an unchanged library share one copy of it.
    std::shared_ptr<const LibraryTree> tree = std::make_shared<const LibraryTree>();
    // Set: files[0] is the chapter, and its versions are kept.
    std::optional<VersionPolicy> versions;
};

struct SaveOutcome {
    std::uint64_t generation = 0;
    bool superseded = false;       // a newer snapshot was already written; nothing done
    std::vector<GbkString> failed; // files that could not be written (old content intact)
    bool versionFailed = false;    // the chapter was saved, but its version could not be kept
    // What each file written now holds, to tell later whether something else changed it.
    struct Written {
        GbkString path;
        FileWitness witness;
    };
    std::vector<Written> written;
    std::optional<FileStamp> treeStamps[2]; // the two tree files as they are after the save
    bool ok() const { return failed.empty(); }
};

class SaveQueue {
public:
    // Called on the GUI thread when a snapshot is taken: later snapshots get larger numbers.
    std::uint64_t NextGeneration();
    // Writes the snapshot unless a newer one was written first. Safe from any thread.
    SaveOutcome Write(const SaveSnapshot& snapshot);
    // Keeps bytes as a version of the chapter now (on request, or before the program changes
    // the chapter in bulk), one at a time with the saves' own versions.
    KeepOutcome KeepVersionNow(const VersionPolicy& policy, GbkView chapterPath, std::string_view bytes);

private:
    // Rewrites a tree file unless it still holds exactly this tree as last written here.
    bool WriteTreeFile(const GbkString& file, const LibraryTree& tree, int side);
    // Before the chapter's file is replaced: its text on disk as a version, when one is due.
    bool KeepDueVersion(const VersionPolicy& policy, const SaveFile& chapter);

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
    // Per chapter: when a version was last kept or found, and the checksum of what was last
    // written, so an unchanged save costs no reading of the file.
    struct ChapterVersionState {
        std::int64_t lastVersion = 0;
        std::optional<std::uint32_t> writtenCrc;
    };
    std::map<GbkString, ChapterVersionState> chapterVersions_;
};

} // namespace moban
