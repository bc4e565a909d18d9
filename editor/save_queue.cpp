/*
 * Serializes every save under one mutex. A snapshot is dropped when its generation is not newer
 * than the last one written. Otherwise a due version of the chapter is kept, each file is written
 * atomically and witnessed, and the two tree files are rewritten only when their tree or stamp
 * changed. The per-chapter version state and the records of written trees live in the queue, so
 * the private helpers run only under the lock that Write or KeepVersionNow holds.
 */
#include "editor/save_queue.h"

#include "base/files.h"
#include "base/leftovers.h"
#include "editor/word_count.h"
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
    // Example: snapshots 5 and 6 are taken, 6 is written first; when 5 arrives, 5 <= 6 and it is
    // skipped.
    if (snapshot.generation <= written_) {
        outcome.superseded = true;
        return outcome;
    }
    // The version must be kept before the write, since it is the old text still on disk that
    // becomes the version.
    if (snapshot.versions && !snapshot.files.empty() && !snapshot.files[0].path.empty())
        outcome.versionFailed = !KeepDueVersion(*snapshot.versions, snapshot.files[0]);
    for (const SaveFile& f : snapshot.files) {
        if (f.path.empty()) continue;
        // The folder may have gone since the chapter was opened (its book deleted from
        // disk): it is made again rather than the author's text being lost.
        GbkString folder = ParentFolder(f.path);
        if (!folder.empty() && !FolderExists(folder)) CreateDirectoryPath(folder);
        if (!WriteFileAtomic(f.path, f.bytes)) {
            outcome.failed.push_back(f.path);
            continue;
        }
        // The witness is built from the stamp read after the write, so a later CheckOnDisk sees
        // this save as the program's own.
        outcome.written.push_back({f.path, WitnessOf(f.bytes, FileStampOf(f.path))});
    }
    if (!FolderExists(snapshot.configFolder)) CreateDirectoryPath(snapshot.configFolder);
    if (!WriteTreeFile(snapshot.chapterTreeFile, *snapshot.tree, 0)) outcome.failed.push_back(snapshot.chapterTreeFile);
    if (!WriteTreeFile(snapshot.pathTreeFile, *snapshot.tree, 1)) outcome.failed.push_back(snapshot.pathTreeFile);
    // A side whose tree write failed has an empty record and reports no stamp.
    for (int side = 0; side < 2; ++side) {
        if (writtenTrees_[side]) outcome.treeStamps[side] = writtenTrees_[side]->stamp;
    }
    // This advances even when some files failed, so an older snapshot cannot be written after this
    // one.
    written_ = snapshot.generation;
    return outcome;
}

KeepOutcome SaveQueue::KeepVersionNow(const VersionPolicy& policy, GbkView chapterPath, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    KeepOutcome kept = KeepVersion(policy.run, chapterPath, bytes, static_cast<std::int64_t>(CountWords(bytes).Shown()),
                                   policy.now, policy.utcOffset, policy.settings);
    // A version kept on request restarts this chapter's interval for automatic versions.
    if (kept == KeepOutcome::Kept) chapterVersions_[GbkString(chapterPath)].lastVersion = policy.now;
    return kept;
}

// Runs inside Write with mutex_ held, so it takes no lock of its own.
bool SaveQueue::KeepDueVersion(const VersionPolicy& policy, const SaveFile& chapter) {
    auto [it, added] = chapterVersions_.try_emplace(chapter.path);
    ChapterVersionState& state = it->second;
    if (added) {
        ChapterVersions versions = ListVersions(policy.run, chapter.path);
        // On the chapter's first save in this run, the last listed stored version gives the time,
        // or 0 when none exists, which makes the first changed save due.
        state.lastVersion = versions.items.empty() ? 0 : versions.items.back().time;
    }
    const std::uint32_t crc = Crc32(chapter.bytes);
    const bool unchanged = state.writtenCrc == crc;
    // This is updated even when no version is kept, so an identical next save stops at the
    // checksum without reading the file.
    state.writtenCrc = crc;
    // A clock moved back makes a version due at once rather than never.
    const bool due = policy.now - state.lastVersion >= policy.settings.interval || policy.now < state.lastVersion;
    if (unchanged || !due) return true;
    std::optional<std::string> onDisk = ReadFileBytes(chapter.path);
    if (!onDisk || *onDisk == chapter.bytes) return true;
    KeepOutcome kept =
        KeepVersion(policy.run, chapter.path, *onDisk, static_cast<std::int64_t>(CountWords(*onDisk).Shown()),
                    policy.now, policy.utcOffset, policy.settings);
    // lastVersion stays unchanged, so the next changed save tries again.
    if (kept == KeepOutcome::Failed) return false;
    state.lastVersion = policy.now;
    return true;
}

bool SaveQueue::WriteTreeFile(const GbkString& file, const LibraryTree& tree, int side) {
    // Most saves are keystroke saves of an unchanged library: a file that still holds the
    // same tree (same bytes, as its unchanged size and write time show) is not rebuilt.
    std::optional<WrittenTree>& last = writtenTrees_[side];
    if (last && last->file == file && last->revision == tree.Revision() &&
        FileStampOf(file) == std::optional(last->stamp))
        return true;
    // The record is cleared before writing, so a failed or partial write is never taken as current
    // later.
    last.reset();
    if (!SaveTreeFile(file, tree, side == 0 ? TreeSide::Texts : TreeSide::Paths)) return false;
    // Without a readable stamp nothing is recorded, and the next save rewrites the file.
    if (std::optional<FileStamp> stamp = FileStampOf(file)) last = WrittenTree{file, tree.Revision(), *stamp};
    return true;
}

} // namespace moban
