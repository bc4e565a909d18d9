/*
 * Keeps copies of a chapter's text, one file per version named "<time>-<n>.txt", in a folder per
 * chapter under the versions root. Beside them sits an index ini with the chapter's path and a
 * "time,size,count" entry per file. KeepVersionUncapped skips empty or unchanged text, writes the
 * new file atomically, thins the chapter's versions by age, rewrites the index and sweeps write
 * leftovers. KeepVersion then deletes the oldest versions of all chapters while the total passes
 * the cap. Listing trusts the files on disk and takes only the path and counts from the index.
 */
#include "versions/version_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/codepage.h"
#include "base/files.h"
#include "base/files_backend.h"
#include "base/ini.h"
#include "base/leftovers.h"
#include "base/settings_paths.h"
#include "versions/version_thinning.h"

namespace moban {

namespace {

constexpr const char* kIndexName = "版本.ini";
constexpr const char* kPathSection = "章节";
constexpr const char* kPathKey = "路径";
constexpr const char* kVersionSection = "版本";
// Enough of the chapter's name to tell the folders apart by eye.
constexpr std::size_t kReadableNameBytes = 40;

GbkString IndexPath(GbkView folder) { return JoinPath(folder, Gbk(kIndexName)); }

bool StartsWithIgnoringCase(GbkView text, GbkView prefix) {
    return text.size() >= prefix.size() && AsciiLower(text.substr(0, prefix.size())) == AsciiLower(prefix);
}

// The part of the path that names the chapter wherever the program's folder lies.
GbkString ChapterKey(GbkView run, GbkView chapterPath) {
    // With run "D:\moban", the path "D:\MOBAN\book\c1.txt" gives "book\c1.txt"; paths outside the
    // run folder stay whole but lowered, so ASCII case alone never makes two keys.
    const GbkString inside = GbkString(run) + "\\";
    if (StartsWithIgnoringCase(chapterPath, inside)) return AsciiLower(chapterPath.substr(inside.size()));
    return AsciiLower(chapterPath);
}

GbkString ReadableName(GbkView chapterPath) {
    GbkString name = LastComponent(chapterPath);
    if (AsciiLower(ExtensionOf(name)) == ".txt") name.resize(name.size() - 4);
    // Whole characters only, and nothing a folder name cannot hold.
    GbkString out;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t next = NextCharPos(name, at);
        if (out.size() + (next - at) > kReadableNameBytes) break;
        GbkView c = GbkView(name).substr(at, next - at);
        // Only single-byte characters are replaced: control bytes and the listed ones, dot and
        // space included, become '_'. A multi-byte character is copied whole, or not at all once
        // it would pass 40 bytes.
        const bool unsafe = c.size() == 1 && (static_cast<unsigned char>(c[0]) < 0x20 ||
                                              GbkView("\\/:*?\"<>|. ").find(c[0]) != GbkView::npos);
        out += unsafe ? GbkString("_") : GbkString(c);
        at = next;
    }
    return out;
}

std::optional<std::int64_t> ParseNumber(GbkView text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12a" and an empty text give nullopt, while a leading minus
    // is accepted.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "<time>-<n>.txt" -> time; nullopt for any other name.
std::optional<std::int64_t> TimeOfVersionFile(GbkView name) {
    if (name.size() < 7 || name.substr(name.size() - 4) != ".txt") return std::nullopt;
    GbkView stem = name.substr(0, name.size() - 4);
    // The search starts at 1 so that a leading minus of the time is not taken for the separator:
    // "-5-0.txt" gives -5 and "1700-3.txt" gives 1700. The sequence must parse, but its value is
    // dropped.
    const std::size_t dash = stem.find('-', 1);
    if (dash == GbkView::npos) return std::nullopt;
    if (!ParseNumber(stem.substr(dash + 1))) return std::nullopt;
    return ParseNumber(stem.substr(0, dash));
}

// Index value: "time,size,count".
GbkString IndexValue(const VersionInfo& v) {
    return std::to_string(v.time) + "," + std::to_string(v.size) + "," + std::to_string(v.count);
}

bool SaveIndex(const ChapterVersions& versions) {
    // Built from nothing, so the entries of removed versions vanish and the whole file is
    // replaced; each entry is keyed by its version's file name.
    IniFile ini;
    ini.SetString(Gbk(kPathSection), Gbk(kPathKey), versions.chapterPath);
    for (const VersionInfo& v : versions.items)
        ini.SetString(Gbk(kVersionSection), v.file, IndexValue(v));
    return ini.Save(IndexPath(versions.folder));
}

std::uint64_t FileSize(GbkView path) {
    std::optional<FileStamp> stamp = FileStampOf(path);
    // A file that cannot be stat'd counts as empty.
    return stamp ? static_cast<std::uint64_t>(stamp->size) : 0;
}

void RemoveVersions(ChapterVersions& versions, const std::vector<bool>& keep) {
    std::vector<VersionInfo> kept;
    for (std::size_t i = 0; i < versions.items.size(); ++i) {
        // A version that cannot be removed stays listed, so the index never loses a file.
        if (keep[i] || !DeleteFileAt(JoinPath(versions.folder, versions.items[i].file)))
            kept.push_back(versions.items[i]);
    }
    versions.items = std::move(kept);
}

// What a killed write left in a chapter's folder: a version whose temporary file was
// complete but never renamed comes back; the rest, older than this run, goes. Nothing
// else reads these folders at start, so without this they would pile up unseen.
void SweepLeftovers(GbkView folder, std::int64_t runStart) {
    // Collects each distinct target once, keeping only version files and the index; other
    // leftovers in the folder are ignored.
    std::vector<GbkString> targets;
    for (const GbkString& name : ListFileNames(folder)) {
        std::optional<LeftoverName> parsed = ParseLeftoverName(name);
        if (!parsed || (!TimeOfVersionFile(parsed->target) && parsed->target != Gbk(kIndexName))) continue;
        if (std::find(targets.begin(), targets.end(), parsed->target) == targets.end())
            targets.push_back(parsed->target);
    }
    for (const GbkString& target : targets) {
        const GbkString path = JoinPath(folder, target);
        RecoverFile(path, runStart);
        // Leftovers of a target that exists after recovery are left alone. When the target is
        // still missing, only leftovers written before runStart are deleted, so files written
        // since then are spared.
        if (FileExists(path)) continue;
        // A version whose write was cut short and never became a file: no complete copy
        // was found above, and the chapter's text lives on in the chapter itself.
        for (const GbkString& name : ListFileNames(folder)) {
            std::optional<LeftoverName> parsed = ParseLeftoverName(name);
            if (!parsed || parsed->target != target) continue;
            const GbkString leftover = JoinPath(folder, name);
            std::optional<FileStamp> stamp = FileStampOf(leftover);
            if (stamp && stamp->writeTime < runStart) DeleteFileAt(leftover);
        }
    }
}

} // namespace

GbkString VersionsRoot(GbkView run) { return ConfigFolder(run) + Gbk("\\版本"); }

GbkString ChapterVersionsFolder(GbkView run, GbkView chapterPath) {
    char crc[16];
    // The readable name alone can collide, as with the same file name in two folders; the key's
    // Crc32 in 8 hex digits keeps such chapters apart.
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(ChapterKey(run, chapterPath))));
    return JoinPath(VersionsRoot(run), ReadableName(chapterPath) + "-" + crc);
}

ChapterVersions ListVersionsIn(GbkView folder) {
    ChapterVersions versions;
    versions.folder = GbkString(folder);
    IniFile index;
    index.Load(IndexPath(folder));
    versions.chapterPath = index.GetString(Gbk(kPathSection), Gbk(kPathKey), "");
    for (GbkString& name : FindTextFiles(folder)) {
        std::optional<std::int64_t> time = TimeOfVersionFile(name);
        if (!time) continue;
        VersionInfo v;
        v.time = *time;
        v.size = FileSize(JoinPath(folder, name));
        // The index adds the count when it agrees with the file it describes.
        const GbkString entry = index.GetString(Gbk(kVersionSection), name, "");
        const std::size_t comma = entry.rfind(',');
        // An entry counts only if its first field equals the file's time and its second the file's
        // size; the count is then read after the last comma, -1 when unreadable. So
        // "1700000000,2048,1500" gives 1500 for a 2048-byte file and nothing once the file has
        // changed size.
        if (comma != GbkString::npos && entry.substr(0, entry.find(',')) == std::to_string(v.time) &&
            entry.substr(entry.find(',') + 1, comma - entry.find(',') - 1) == std::to_string(v.size)) {
            v.count = ParseNumber(GbkView(entry).substr(comma + 1)).value_or(-1);
        }
        v.file = std::move(name);
        versions.items.push_back(std::move(v));
    }
    // Oldest first, so items.back() is the newest, which KeepVersionUncapped and
    // HoldVersionsUnderCap rely on.
    std::sort(versions.items.begin(), versions.items.end(), [](const VersionInfo& a, const VersionInfo& b) {
        if (a.time != b.time) return a.time < b.time;
        // "-10" after "-9": the sequence is a number.
        return a.file.size() != b.file.size() ? a.file.size() < b.file.size() : a.file < b.file;
    });
    return versions;
}

ChapterVersions ListVersions(GbkView run, GbkView chapterPath) {
    ChapterVersions versions = ListVersionsIn(ChapterVersionsFolder(run, chapterPath));
    // A folder with no readable index, such as one not created yet, takes the path the caller
    // gave.
    if (versions.chapterPath.empty()) versions.chapterPath = GbkString(chapterPath);
    return versions;
}

std::vector<ChapterVersions> ListAllVersions(GbkView run) {
    std::vector<ChapterVersions> all;
    const GbkString root = VersionsRoot(run);
    for (const GbkString& name : ListFolderNames(root)) {
        ChapterVersions versions = ListVersionsIn(JoinPath(root, name));
        if (!versions.items.empty()) all.push_back(std::move(versions));
    }
    return all;
}

std::optional<std::string> ReadVersion(const ChapterVersions& versions, const VersionInfo& version) {
    return ReadFileBytes(JoinPath(versions.folder, version.file));
}

int ThinVersions(ChapterVersions& versions, std::int64_t now, std::int64_t utcOffset) {
    std::vector<std::int64_t> times;
    for (const VersionInfo& v : versions.items)
        times.push_back(v.time);
    const std::size_t before = versions.items.size();
    // VersionsToKeep gives one flag per time. The count returned leaves out versions whose file
    // could not be deleted, and the index is not saved here.
    RemoveVersions(versions, VersionsToKeep(times, now, utcOffset));
    return static_cast<int>(before - versions.items.size());
}

int HoldVersionsUnderCap(GbkView run, std::uint64_t capBytes) {
    std::vector<ChapterVersions> all = ListAllVersions(run);
    std::uint64_t total = 0;
    struct Candidate {
        std::int64_t time;
        std::size_t chapter;
        std::size_t item;
    };
    std::vector<Candidate> candidates;
    for (std::size_t c = 0; c < all.size(); ++c) {
        for (std::size_t i = 0; i < all[c].items.size(); ++i) {
            total += all[c].items[i].size;
            // The last item of each chapter, its newest, never becomes a candidate, so every
            // chapter keeps at least its latest version however far the total is over the cap.
            if (i + 1 < all[c].items.size()) candidates.push_back({all[c].items[i].time, c, i});
        }
    }
    if (total <= capBytes) return 0;
    // Oldest first across all chapters: with a cap of 500 MB and 510 MB in total, versions go from
    // the oldest on until at most 500 MB is counted.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.time < b.time; });
    std::vector<std::vector<bool>> keep(all.size());
    for (std::size_t c = 0; c < all.size(); ++c)
        keep[c].assign(all[c].items.size(), true);
    for (const Candidate& candidate : candidates) {
        if (total <= capBytes) break;
        keep[candidate.chapter][candidate.item] = false;
        total -= all[candidate.chapter].items[candidate.item].size;
    }
    int removed = 0;
    for (std::size_t c = 0; c < all.size(); ++c) {
        const std::size_t before = all[c].items.size();
        RemoveVersions(all[c], keep[c]);
        // Only chapters that lost a file get their index rewritten.
        if (all[c].items.size() == before) continue;
        removed += static_cast<int>(before - all[c].items.size());
        SaveIndex(all[c]);
    }
    return removed;
}

KeepOutcome KeepVersion(GbkView run, GbkView chapterPath, std::string_view bytes, std::int64_t count, std::int64_t now,
                        std::int64_t utcOffset, const VersionSettings& settings) {
    const KeepOutcome kept = KeepVersionUncapped(run, chapterPath, bytes, count, now, utcOffset);
    // The cap is enforced only after a new file was written; identical, empty or failed saves
    // leave the other chapters untouched.
    if (kept == KeepOutcome::Kept) HoldVersionsUnderCap(run, settings.capBytes);
    return kept;
}

KeepOutcome KeepVersionUncapped(GbkView run, GbkView chapterPath, std::string_view bytes, std::int64_t count,
                                std::int64_t now, std::int64_t utcOffset) {
    if (bytes.empty()) return KeepOutcome::Empty;
    // Taken before any write, so the sweep below spares the files this call creates.
    const std::int64_t runStart = FileTimeNow();
    ChapterVersions versions = ListVersions(run, chapterPath);
    // The index records the path as given now, even if it had listed another one.
    versions.chapterPath = GbkString(chapterPath);
    if (!versions.items.empty()) {
        const VersionInfo& newest = versions.items.back();
        // Only the newest version is compared, and only when the sizes match, so the file is read
        // just for a likely duplicate.
        if (newest.size == bytes.size() && ReadVersion(versions, newest) == std::optional<std::string>(bytes))
            return KeepOutcome::Identical;
    }
    if (CreateDirectoryPath(versions.folder) < 0) return KeepOutcome::Failed;
    VersionInfo added;
    added.time = now;
    added.size = bytes.size();
    added.count = count;
    // Takes the first free sequence number for this second: two saves in the same second give
    // "T-0.txt" and then "T-1.txt".
    for (int n = 0;; ++n) {
        added.file = std::to_string(now) + "-" + std::to_string(n) + ".txt";
        if (!PathExists(JoinPath(versions.folder, added.file))) break;
    }
    if (!WriteFileAtomic(JoinPath(versions.folder, added.file), bytes)) return KeepOutcome::Failed;
    versions.items.push_back(added);
    // Thinning sees the new version among the times, and its count of removals is not used.
    ThinVersions(versions, now, utcOffset);
    // The version is on disk; an index that cannot be written loses only counts.
    SaveIndex(versions);
    SweepLeftovers(versions.folder, runStart);
    return KeepOutcome::Kept;
}

} // namespace moban
