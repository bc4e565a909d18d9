#pragma once
// The GB18030 mapping data our own code needs: neither glibc's CP936 nor Windows code
// page 936 (nor Wine's) knows the four-byte forms or a few two-byte codes.
#include <cstddef>
#include <cstdint>

namespace moban {

// `count` consecutive indexes from `index` map to consecutive code points from `codePoint`.
struct Gb18030Range {
    std::uint32_t index;
    std::uint32_t codePoint;
    std::uint32_t count;
};

// Four-byte area below U+10000; index = linear position counted from 81 30 81 30.
extern const Gb18030Range kGb18030BmpRanges[];
extern const std::size_t kGb18030BmpRangeCount;
// Two-byte codes beyond CP936; index = (lead - 0x81) * 190 + trail position with 0x7F skipped.
extern const Gb18030Range kGb18030ExtraPairRanges[];
extern const std::size_t kGb18030ExtraPairRangeCount;

} // namespace moban
