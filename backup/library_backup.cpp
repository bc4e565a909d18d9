/*
 * Builds and writes one backup archive of the library. PlanBackup lists the 配置 and 书籍 trees in
 * name order, then the imported chapters the tree files name. WriteBackupArchive opens a new
 * temporary file beside the target, may compare the plan with an older archive by name, size and
 * CRC-32, streams each item through ZipWriter, and renames the result over the target.
 * RunLibraryBackup names the archive from the date and chooses the archive to compare with at
 * exit. It removes rotated archives only after a write succeeds.
 */
#include "backup/library_backup.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>

#include "backup/zip_writer.h"
#include "base/codepage.h"
#include "base/file_stream.h"
#include "base/files.h"
#include "base/files_backend.h"
#include "base/leftovers.h"
#include "base/settings_paths.h"
#include "base/staged_file.h"
#include "library/library_paths.h"
#include "library/tree_file.h"

namespace moban {

namespace {

// Deeper than any library; stops a folder loop the link checks cannot see.
constexpr int kMaxDepth = 64;
// The buffer size FileCrc reads with, one piece at a time.
constexpr std::size_t kPiece = 64 * 1024;

// Lowercases ASCII only where paths ignore case, so the set in PlanBackup and every path test
// below follow the platform's rule.
GbkString Comparable(GbkView path) { return PathsIgnoreCase() ? AsciiLower(path) : GbkString(path); }

bool SamePath(GbkView a, GbkView b) { return Comparable(a) == Comparable(b); }

// True when path lies inside folder (below it, not the folder itself).
bool Inside(GbkView path, GbkView folder) {
    // The added backslash keeps a sibling out: for folder "D:\a", the path "D:\ab\x" fails because
    // "d:\a\" does not prefix it; the boundary check stops a match that ends inside a double-byte
    // GBK character.
    const GbkString p = Comparable(path);
    const GbkString f = Comparable(folder) + "\\";
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && IsCharBoundary(p, f.size());
}

// Splits at every backslash and keeps empty parts: "D:\书\a.txt" gives "D:", "书", "a.txt", and a
// leading backslash gives an empty first part that ImportedArchiveName drops.
std::vector<GbkString> SplitPath(GbkView path) {
    std::vector<GbkString> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = FindByteChar(path, '\\', start);
        parts.emplace_back(path.substr(start, slash == GbkView::npos ? GbkView::npos : slash - start));
        if (slash == GbkView::npos) break;
        start = slash + 1;
    }
    return parts;
}

// A file the writer's own temporary naming made, whose target is there: not library data.
bool IsWriterLeftover(GbkView folder, GbkView name) {
    // A leftover-looking name whose target is gone is not skipped, so that file is still backed
    // up.
    std::optional<LeftoverName> leftover = ParseLeftoverName(name);
    return leftover && FileExists(JoinPath(folder, leftover->target));
}

// Appends to the caller's list; an empty exclude leaves nothing out.
struct Walk {
    std::vector<BackupItem>& items;
    GbkView exclude;

    // The folder entry goes in before its contents; at kMaxDepth the entry is kept but nothing
    // below it. skipChild is not passed to the recursion, so 版本 is skipped only directly under 配置.
    void Folder(const GbkString& path, const std::string& name, int depth, GbkView skipChild = {}) {
        items.push_back({path, name + "/", true});
        if (depth >= kMaxDepth) return;
        std::vector<FolderEntry> entries = ListFolderEntries(path);
        // Sorted, so two archives of one library list their files alike.
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        for (const FolderEntry& e : entries) {
            const GbkString child = JoinPath(path, e.name);
            const std::string childName = name + "/" + GbkToUtf8(e.name);
            if (e.folder) {
                // Links are never followed: they may lead out of the library or round in a loop.
                if (e.link || e.name == skipChild || (!exclude.empty() && SamePath(child, exclude))) continue;
                Folder(child, childName, depth + 1);
            } else if (!IsWriterLeftover(path, e.name) && !TemporaryArchiveTarget(e.name)) {
                items.push_back({child, childName, false});
            }
        }
    }
};

std::string FolderOf(GbkView path) { return GbkToUtf8(ParentFolder(path)); }

// Closes the stream before deleting, so the delete does not meet the writer's own open handle.
void RemoveTemporary(StreamFile& out, const GbkString& temp) {
    out.Close();
    DeleteFileAt(temp);
}

// Returns nullopt when the file cannot be opened or read, or on cancel; that compares unequal to
// any stored CRC, so the library then counts as changed.
std::optional<std::uint32_t> FileCrc(GbkView path, const std::atomic<bool>* cancel) {
    StreamFile f;
    if (!f.OpenRead(path)) return std::nullopt;
    std::string buffer(kPiece, '\0');
    uLong crc = crc32(0, nullptr, 0);
    for (;;) {
        if (cancel && cancel->load()) return std::nullopt;
        const std::int64_t got = f.Read(buffer.data(), buffer.size());
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    }
    return static_cast<std::uint32_t>(crc);
}

} // namespace

// "D:\书\..\第一章.txt" gives "导入/D/书/第一章.txt": the ".." is only dropped, not resolved against the
// part before it.
std::string ImportedArchiveName(GbkView path) {
    std::string name = "导入";
    for (GbkString part : SplitPath(path)) {
        if (part.empty() || part == "." || part == "..") continue;
        if (EndsWithChar(part, ':')) part.pop_back(); // "D:" becomes the folder "D"
        if (part.empty()) continue;
        name += "/" + GbkToUtf8(part);
    }
    return name;
}

// Order is 配置, then 书籍, then imported chapters in tree order; each of these is added only once,
// compared by Comparable path.
std::vector<BackupItem> PlanBackup(GbkView run, GbkView excludeFolder) {
    std::vector<BackupItem> items;
    Walk walk{items, excludeFolder};
    const GbkString config = ConfigFolder(run);
    const GbkString books = GbkString(run) + Gbk("\\书籍");
    if (FolderExists(config)) walk.Folder(config, "配置", 0, Gbk("版本"));
    if (FolderExists(books)) walk.Folder(books, "书籍", 0);

    const LibraryTree tree = LoadTreeFiles(ChapterTreeFile(run), PathTreeFile(run));
    std::set<GbkString> seen;
    for (int i = 0; i < tree.Count(); ++i) {
        const GbkString& path = tree.Path(i);
        // Skips what the two walks already cover, non-text paths and imported-book paths.
        if (!HasTextExtension(path) || IsImportedBookPath(path) || Inside(path, books) || Inside(path, config))
            continue;
        if (!FileExists(path) || !seen.insert(Comparable(path)).second) continue;
        items.push_back({path, ImportedArchiveName(path), false});
    }
    return items;
}

bool LibraryMatchesArchive(const std::vector<BackupItem>& items, GbkView archivePath, const std::atomic<bool>* cancel) {
    std::optional<std::vector<ZipEntry>> entries = ReadZipDirectory(archivePath);
    // A different entry count fails at once, before any file is read.
    if (!entries || entries->size() != items.size()) return false;
    std::map<std::string, const ZipEntry*> byName;
    for (const ZipEntry& e : *entries)
        byName[e.name] = &e;
    for (const BackupItem& item : items) {
        auto it = byName.find(item.name);
        if (it == byName.end()) return false;
        // A folder matches by its name alone.
        if (item.folder) continue;
        const ZipEntry& e = *it->second;
        const std::optional<FileStamp> stamp = FileStampOf(item.source);
        // The size is checked before the CRC, so a changed size fails without reading the file.
        if (!stamp || static_cast<std::uint64_t>(stamp->size) != e.size) return false;
        if (FileCrc(item.source, cancel) != std::optional<std::uint32_t>(e.crc)) return false;
    }
    return true;
}

BackupOutcome WriteBackupArchive(GbkView run, GbkView archivePath, GbkView excludeFolder,
                                 const BackupOptions& options) {
    BackupOutcome outcome;
    std::vector<BackupItem> items = PlanBackup(run, excludeFolder);
    // An archive written inside the library does not hold its own earlier self.
    std::erase_if(items, [&](const BackupItem& item) { return !item.folder && SamePath(item.source, archivePath); });
    const GbkString folder = ParentFolder(archivePath);
    if (!folder.empty() && !FolderExists(folder) && CreateDirectoryPath(folder) < 0) {
        outcome.problem = "备份文件夹“" + GbkToUtf8(folder) + "”无法建立，书库没有备份。";
        return outcome;
    }
    StreamFile out;
    GbkString temp;
    // CreateNew with up to 16 fresh staged numbers, so an existing file is never opened and
    // overwritten.
    for (int attempt = 0; attempt < 16 && !out.IsOpen(); ++attempt) {
        temp = TemporaryArchivePath(archivePath, NextStagedNumber());
        out.CreateNew(temp);
    }
    if (!out.IsOpen()) {
        outcome.problem = "无法在“" + FolderOf(archivePath) + "”写入备份文件，书库没有备份。\r\n" +
                          "请检查磁盘是否已满、文件夹是否只读。";
        return outcome;
    }
    auto cancelled = [&] { return options.cancel && options.cancel->load(); };
    // Cancel keeps the temporary file or deletes it as the options ask; RunLibraryBackup keeps it.
    auto stop = [&] {
        outcome.kind = BackupOutcome::Cancelled;
        if (options.keepTemporaryOnCancel) out.Close();
        else RemoveTemporary(out, temp);
        return outcome;
    };

    // A missing compare file means a full write; a match deletes the new empty temporary file and
    // reports Unchanged.
    if (!options.compareWith.empty() && FileExists(options.compareWith)) {
        const bool same = LibraryMatchesArchive(items, options.compareWith, options.cancel);
        if (cancelled()) return stop();
        if (same) {
            RemoveTemporary(out, temp);
            outcome.kind = BackupOutcome::Unchanged;
            return outcome;
        }
    }

    ZipWriter zip(out, options.level);
    // Used as the entry time when a source has no readable modified time.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    ZipResult result = ZipResult::Ok;
    GbkString failedSource;
    for (const BackupItem& item : items) {
        const ZipTime time = ZipTimeOf(FileModifiedSeconds(item.source).value_or(now), options.utcOffset);
        if (item.folder) {
            result = zip.AddFolder(item.name, time);
        } else {
            result = zip.AddFile(item.name, item.source, time, options.cancel);
            // An unreadable file is left out and the backup goes on; it is listed only if it still
            // exists.
            if (result == ZipResult::Unreadable) {
                // One that went away since the listing is simply no longer part of the library.
                if (PathExists(item.source)) outcome.unreadable.push_back(item.source);
                result = ZipResult::Ok;
                continue;
            }
            if (result == ZipResult::Ok) {
                ++outcome.files;
                outcome.bytes += zip.Entries().back().size;
            }
        }
        if (result != ZipResult::Ok) {
            failedSource = item.source;
            break;
        }
    }
    // Finish, then flush and close; each runs only after the earlier steps succeeded.
    if (result == ZipResult::Ok) result = zip.Finish();
    if (result == ZipResult::Ok && (!out.Flush() || !out.Close())) result = ZipResult::WriteFailed;
    // A failure while cancel is set counts as a cancel, so its temporary file is handled as a
    // cancel's would be.
    if (result == ZipResult::Cancelled || (result != ZipResult::Ok && cancelled())) return stop();
    if (result != ZipResult::Ok) {
        RemoveTemporary(out, temp);
        const std::string kept = "\r\n之前的备份保持不变。";
        switch (result) {
        case ZipResult::ReadFailed:
            outcome.problem = "读取“" + GbkToUtf8(failedSource) + "”时出错，书库没有备份。" + kept;
            break;
        case ZipResult::TooLarge:
            outcome.problem = "书库超出了 zip 文件能装下的大小（4 GB 或 65535 个文件），没有备份。" + kept;
            break;
        default:
            outcome.problem = "备份文件写入“" + FolderOf(archivePath) + "”失败，可能磁盘已满或文件夹只读。" + kept;
            break;
        }
        return outcome;
    }
    // The rename comes only after a complete, closed archive, so a failed backup never replaces
    // the previous archive; on failure the temporary file is deleted.
    if (!RenameReplacing(temp, archivePath)) {
        DeleteFileAt(temp);
        outcome.problem =
            "备份文件无法改名为“" + GbkToUtf8(archivePath) + "”（可能正被其他程序打开）。" + "\r\n之前的备份保持不变。";
        return outcome;
    }
    outcome.kind = BackupOutcome::Written;
    return outcome;
}

// With an empty targetName, only temporary files whose target parses as a dated backup name are
// removed; other temporary archives in the folder stay.
int RemoveTemporaryArchives(GbkView folder, GbkView targetName) {
    int removed = 0;
    for (const FolderEntry& e : ListFolderEntries(folder)) {
        if (e.folder || e.link) continue;
        std::optional<GbkString> target = TemporaryArchiveTarget(e.name);
        if (!target) continue;
        const bool ours = targetName.empty() ? ParseBackupArchiveName(*target).has_value() : *target == targetName;
        if (ours && DeleteFileAt(JoinPath(folder, e.name))) ++removed;
    }
    return removed;
}

BackupOutcome RunLibraryBackup(const BackupRequest& request) {
    const GbkString name = BackupArchiveName(BackupDateOf(request.now, request.utcOffset));
    const GbkString path = JoinPath(request.folder, name);
    BackupOutcome outcome;
    // A daily backup does nothing when today's archive exists; an exit backup has no such check
    // and writes to that same name.
    if (request.reason == BackupReason::Daily && FileExists(path)) {
        outcome.kind = BackupOutcome::Skipped;
        return outcome;
    }
    std::vector<GbkString> names;
    for (const FolderEntry& e : ListFolderEntries(request.folder)) {
        if (!e.folder) names.push_back(e.name);
    }
    BackupOptions options;
    options.cancel = request.cancel;
    options.keepTemporaryOnCancel = true;
    options.utcOffset = request.utcOffset;
    // Compares with the archive whose parsed date is latest; with no dated archive compareWith
    // stays empty and the backup is written.
    if (request.reason == BackupReason::Exit) {
        std::optional<BackupDate> newest;
        for (const GbkString& n : names) {
            std::optional<BackupDate> date = ParseBackupArchiveName(n);
            if (date && (!newest || *date > *newest)) {
                newest = date;
                options.compareWith = JoinPath(request.folder, n);
            }
        }
    }
    // The backup folder is passed as excludeFolder, so older archives are never put inside a new
    // one.
    outcome = WriteBackupArchive(request.run, path, request.folder, options);
    if (outcome.kind != BackupOutcome::Written) return outcome;
    // The new name joins the list only if it was not there before, so ArchivesToRemove sees it
    // exactly once.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    for (const GbkString& n : ArchivesToRemove(names, name))
        DeleteFileAt(JoinPath(request.folder, n));
    return outcome;
}

} // namespace moban
