#pragma once
// Whether a file of the open chapter was changed on disk by something else (a sync
// client, another editor, a second copy of the program) since the program read or last
// wrote it. Checked before every save, so a save never overwrites such a change unasked.
#include <cstdint>
#include <optional>
#include <string>

#include "base/files.h"
#include "base/gbk.h"

namespace moban {

// What the program last knew a file to hold: its stamp and the checksum of its bytes.
struct FileWitness {
    bool known = false;   // false: nothing read or written yet, nothing to compare
    bool existed = false; // the file was there
    FileStamp stamp;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// The witness of bytes just read from, or written to, a file whose stamp is now `stamp`.
FileWitness WitnessOf(std::string_view bytes, std::optional<FileStamp> stamp);

struct DiskCheck {
    bool changed = false;
    std::string bytes; // the file's bytes now, when changed
};
// Cheap while nothing changed: only the stamp is read. When the stamp moved, the file is
// read and compared by size and checksum; a file touched but not changed only updates
// the witness. A file removed from outside is no change to ask about: the next save
// writes it again, so nothing is lost.
DiskCheck CheckOnDisk(GbkView path, FileWitness& witness);

} // namespace moban
