#pragma once
// Files read and written a piece at a time, for work too large to hold in memory (a
// backup of the whole library). Paths are GBK with backslashes, as in base/files.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"

namespace moban {

class StreamFile {
public:
    StreamFile() = default;
    ~StreamFile();
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    // Opens an existing file for reading; other programs may go on reading, writing and
    // replacing it meanwhile.
    bool OpenRead(GbkView path);
    // Creates a new file for writing; false when one is already there.
    bool CreateNew(GbkView path);

    bool IsOpen() const { return handle_ != kClosed; }
    // Bytes read into buffer (0 at the end), or -1 on an error.
    std::int64_t Read(char* buffer, std::size_t size);
    bool Write(std::string_view bytes);
    // Moves to an absolute position (writes go there next).
    bool Seek(std::uint64_t position);
    // Flushes what was written to the disk itself.
    bool Flush();
    bool Close();

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;
};

// Puts `from` in place of `to` with one rename that reaches the disk (an existing `to`
// is replaced). False leaves both as they were.
bool RenameReplacing(GbkView from, GbkView to);

// Last write time of a file in seconds since 1970 (UTC).
std::optional<std::int64_t> FileModifiedSeconds(GbkView path);

struct FolderEntry {
    GbkString name;
    bool folder = false;
    bool link = false; // a symbolic link or junction (never followed by a walk)
};
// The entries of a folder ("." and ".." never), in the order the system lists them.
std::vector<FolderEntry> ListFolderEntries(GbkView folder);

} // namespace moban
