#pragma once
// A file written piece by piece under a temporary name beside its target and put in place
// with one rename once it is whole, for output too large to be held in memory first (an
// export of a whole book). Until then the target keeps what it held; a file given up is
// removed. The temporary name is "<target>.~<hex>.tmp".
#include <cstdint>
#include <string_view>

#include "base/file_stream.h"
#include "base/gbk.h"

namespace moban {

class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile() { Discard(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file for target; false when it cannot (or target is a folder).
    bool Open(GbkView target);
    bool Write(std::string_view bytes);
    // Removes what was written and starts an empty temporary file again.
    bool Restart();
    // Flushes the file to the disk and renames it over the target; false leaves the target
    // as it was and the temporary file removed.
    bool Commit();
    // Removes the temporary file, if one is open.
    void Discard();

    const GbkString& TemporaryPath() const { return temp_; }

private:
    StreamFile file_;
    GbkString target_;
    GbkString temp_;
    bool failed_ = false;
};

// The temporary name StagedFile uses for target with the given number.
GbkString StagedPathFor(GbkView target, std::uint32_t number);
// A number for the next temporary name: random per process, so two copies of the program
// writing beside each other do not meet, then counting up.
std::uint32_t NextStagedNumber();

} // namespace moban
