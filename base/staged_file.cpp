/*
 * Stages output in a temporary file beside its target and renames it over the target on Commit.
 * Open retries names from NextStagedNumber until CreateNew succeeds. Write keeps the first failure
 * in failed_, so later writes and Commit refuse. Commit or Discard ends the staging and clears
 * temp_, so the destructor's Discard then does nothing.
 */
#include "base/staged_file.h"

#include <atomic>
#include <cstdio>
#include <random>

#include "base/files.h"

namespace moban {

std::uint32_t NextStagedNumber() {
    static const std::uint32_t base = std::random_device{}();
    static std::atomic<std::uint32_t> sequence{0};
    return base + sequence++;
}

GbkString StagedPathFor(GbkView target, std::uint32_t number) {
    char suffix[24];
    // A 32-bit number prints as at most 8 hex digits, so the suffix fits in 24 bytes.
    std::snprintf(suffix, sizeof suffix, ".~%x.tmp", static_cast<unsigned>(number));
    return GbkString(target) + suffix;
}

bool StagedFile::Open(GbkView target) {
    Discard();
    if (target.empty() || FolderExists(target)) return false;
    target_ = GbkString(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp_ = StagedPathFor(target, NextStagedNumber());
        if (file_.CreateNew(temp_)) {
            failed_ = false;
            return true;
        }
        // Only a name already taken is worth another try.
        if (!PathExists(temp_)) break;
    }
    temp_.clear();
    return false;
}

bool StagedFile::Write(std::string_view bytes) {
    if (!file_.IsOpen() || failed_) return false;
    if (!file_.Write(bytes)) failed_ = true;
    return !failed_;
}

bool StagedFile::Restart() {
    // target_ is copied first because Open reassigns target_ from its argument.
    const GbkString target = target_;
    return Open(target);
}

bool StagedFile::Commit() {
    if (!file_.IsOpen()) return false;
    bool ok = !failed_ && file_.Flush();
    ok = file_.Close() && ok;
    if (ok && RenameReplacing(temp_, target_)) {
        temp_.clear();
        return true;
    }
    Discard();
    return false;
}

void StagedFile::Discard() {
    if (temp_.empty()) return;
    file_.Close();
    DeleteFileAt(temp_);
    temp_.clear();
}

} // namespace moban
