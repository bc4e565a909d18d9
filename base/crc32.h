#pragma once
// CRC-32 (IEEE 802.3, as zlib computes it) of whole files' bytes: the crash-safe writer puts it
// in every temporary file's name, so it runs over every byte the program writes.
#include <cstdint>
#include <string_view>

namespace moban {

std::uint32_t Crc32(std::string_view bytes);

} // namespace moban
