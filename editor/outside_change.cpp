/*
 * Records what a file held after a read or write, then compares the disk with that record: the
 * stamp first, and size and checksum only once the stamp moved.
 */
#include "editor/outside_change.h"

#include "base/leftovers.h"

namespace moban {

FileWitness WitnessOf(std::string_view bytes, std::optional<FileStamp> stamp) {
    FileWitness w;
    w.known = true;
    w.existed = stamp.has_value();
    if (stamp) w.stamp = *stamp;
    w.size = bytes.size();
    w.crc = Crc32(bytes);
    return w;
}

DiskCheck CheckOnDisk(GbkView path, FileWitness& witness) {
    DiskCheck check;
    if (!witness.known || path.empty()) return check;
    std::optional<FileStamp> stamp = FileStampOf(path);
    // No stamp (the file gone or not readable) reports no change.
    if (!stamp) return check;
    if (witness.existed && *stamp == witness.stamp) return check;
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) return check;
    // Same size and checksum: the file was touched but not changed, so the witness takes the new
    // stamp and the next check stops at the stamp again.
    if (bytes->size() == witness.size && Crc32(*bytes) == witness.crc) {
        witness.existed = true;
        witness.stamp = *stamp;
        return check;
    }
    check.changed = true;
    check.bytes = std::move(*bytes);
    return check;
}

} // namespace moban
