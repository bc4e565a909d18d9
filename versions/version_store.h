#pragma once
// The versions of chapters, kept below <run>\配置\版本 so the books and the tree files stay
// exactly as they are. Each chapter has a folder of its own: its file name (readable) and
// a checksum of its path (so two chapters of one name in two books never share one). In
// it, each version is a file of the chapter's bytes named "<time>-<n>.txt", and
// "版本.ini" keeps the chapter's path and each version's time, size and count. The files
// are the truth: a damaged or missing index still lists every version, only its count
// is then unknown.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"

namespace moban {

struct VersionSettings {
    std::int64_t interval = 10 * 60;               // seconds between versions kept at saves
    std::uint64_t capBytes = 500ull * 1024 * 1024; // all versions of the library together
};

struct VersionInfo {
    GbkString file;          // file name inside the chapter's folder
    std::int64_t time = 0;   // seconds since 1970, UTC
    std::uint64_t size = 0;  // bytes
    std::int64_t count = -1; // the word count; -1 when the index has lost it
};

// One chapter's versions as a folder holds them.
struct ChapterVersions {
    GbkString folder;               // the chapter's folder below 配置\版本
    GbkString chapterPath;          // as the index names it ("" when the index is lost)
    std::vector<VersionInfo> items; // oldest first
};

GbkString VersionsRoot(GbkView run); // <run>\配置\版本
// The folder of a chapter's versions. A chapter inside <run> is keyed by its path below
// <run>, so moving the program's folder keeps its versions; any other by its full path.
GbkString ChapterVersionsFolder(GbkView run, GbkView chapterPath);

ChapterVersions ListVersions(GbkView run, GbkView chapterPath);
ChapterVersions ListVersionsIn(GbkView folder);
// Every chapter folder below 配置\版本, those of deleted chapters too.
std::vector<ChapterVersions> ListAllVersions(GbkView run);
std::optional<std::string> ReadVersion(const ChapterVersions& versions, const VersionInfo& version);

enum class KeepOutcome {
    Kept,
    Identical, // the same bytes as the newest version: nothing kept
    Empty,     // an empty text is no version
    Failed,    // the version could not be written (full disk, read-only folder)
};
// Keeps bytes as the chapter's newest version (time `now`), then thins the chapter's
// versions and holds all of them under the cap, the oldest going first. Versions are
// written through the crash-safe writer, the version file before the index.
KeepOutcome KeepVersion(GbkView run, GbkView chapterPath, std::string_view bytes, std::int64_t count, std::int64_t now,
                        std::int64_t utcOffset, const VersionSettings& settings);
// The same without holding the library's versions under the cap, which reads every chapter's
// folder: for keeping the versions of many chapters at once, followed by one HoldVersionsUnderCap.
KeepOutcome KeepVersionUncapped(GbkView run, GbkView chapterPath, std::string_view bytes, std::int64_t count,
                                std::int64_t now, std::int64_t utcOffset);

// Thins one chapter's versions as of `now`; returns how many were removed.
int ThinVersions(ChapterVersions& versions, std::int64_t now, std::int64_t utcOffset);
// Removes the oldest versions of the whole library until they take at most capBytes; the
// newest version of each chapter always stays. Returns how many were removed.
int HoldVersionsUnderCap(GbkView run, std::uint64_t capBytes);

} // namespace moban
