#include "base/gbk_search.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOBAN_HAVE_SSE2 1
#endif

namespace moban {

// Long stretches of plain hanzi or plain ASCII are skipped sixteen bytes at a time: a
// run of lead bytes (0x81-0xFE) that starts on a boundary is all two-byte characters:
// each lead byte's partner in the run is a valid trail byte, and a four-byte character
// needs a second byte below 0x80. The euro sign 0x80 and 0xFF stand alone and end a run.
std::size_t ScanBoundaryAtOrAfter(const unsigned char* s, std::size_t n, std::size_t w, std::size_t target) {
#ifdef MOBAN_HAVE_SSE2
    const __m128i euro = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i ff = _mm_set1_epi8(static_cast<char>(0xFF));
    while (target > w && target - w >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + w));
        const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(block));
        if (high == 0) {
            w += 16;
        } else if ((high & 1) == 0) {
            w += static_cast<unsigned>(std::countr_zero(high));
        } else {
            const auto single = static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, euro), _mm_cmpeq_epi8(block, ff))));
            const auto run = static_cast<unsigned>(std::countr_zero(~(high & ~single)));
            if (run == 16) {
                w += 16;
            } else {
                // The run's last lead byte, if it has no partner inside the run, is stepped
                // by the rule itself, as is a single byte at the run's start.
                w += run / 2 * 2;
                w += ScanCharLength(s, n, w);
            }
        }
    }
#endif
    while (w < target)
        w += ScanCharLength(s, n, w);
    return w;
}

std::size_t FindChars(GbkView text, GbkView needle, std::size_t from, bool ignoreCase) {
    if (needle.empty() || from >= text.size()) return GbkView::npos;
    return GbkScanner(text, needle, ignoreCase, text.size()).Next(from);
}

} // namespace moban
