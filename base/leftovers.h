#pragma once
// The temporary files of WriteFileAtomic, and what becomes of the ones a killed or
// crashed writer leaves behind.
//
// A temporary file is named "<target>.~<writer>-<sequence>-<size>-<crc>.tmp" (numbers
// in lowercase hexadecimal, the CRC-32 with 8 digits): the name carries the length and
// checksum of the whole content, so a leftover whose bytes match its name is known to
// be complete, while one cut short (or zero-filled by a power cut) is not. The writer
// needs no second rename and no trailer inside the data file for this.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "base/gbk.h"

namespace moban {

// The temporary file's path for writing bytes in place of target; writer tells apart
// processes (the process id), sequence the writes of one process.
GbkString TemporaryPathFor(GbkView target, std::string_view bytes, std::uint32_t writer, std::uint32_t sequence);

enum class LeftoverKind {
    Temporary,       // today's naming: size and checksum in the name
    LegacyTemporary, // "<target>.<hex>-<hex>-<hex>.tmp" of earlier builds: completeness unknown
    LegacyBackup,    // "<target>.<hex>-<hex>-<hex>.bak" of earlier builds: the whole old file, renamed
};
struct LeftoverName {
    GbkString target; // the file name it was written for
    LeftoverKind kind = LeftoverKind::Temporary;
    std::uint64_t size = 0; // Temporary only
    std::uint32_t crc = 0;  // Temporary only
};
// A file name (no folder) that matches one of the writer's namings exactly; nullopt otherwise.
std::optional<LeftoverName> ParseLeftoverName(GbkView fileName);

// True when the leftover at path can stand for its target: a Temporary whose size and
// checksum match its name, or a LegacyBackup.
bool LeftoverComplete(GbkView path, const LeftoverName& name);

struct Recovery {
    bool recovered = false; // the file was missing and is back
    GbkString source;       // the leftover's file name it came from
    int removed = 0;        // leftovers removed
    int kept = 0;           // leftovers of this file left in place
};
// For a data file about to be read: when it is missing and a complete leftover exists,
// the newest complete one (last write time, then name) is written in its place. Then
// the leftovers of this file last written before runStart (FileTimeNow units) are
// removed, except while the file is still missing: then they may hold the only copy of
// its text and stay. Only names ParseLeftoverName accepts are ever touched.
Recovery RecoverFile(GbkView path, std::int64_t runStart);

// The present time in the units of FileStamp::writeTime.
std::int64_t FileTimeNow();

} // namespace moban
