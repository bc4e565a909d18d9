#include "base/gbk_search.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOBAN_HAVE_SSE2 1
#endif

namespace moban {

// Long stretches of plain hanzi or plain ASCII are skipped sixteen bytes at a time: a
// run of high bytes that starts on a boundary is all two-byte characters, since a
// four-byte character needs a second byte below 0x80.
std::size_t ScanBoundaryAtOrAfter(const unsigned char* s, std::size_t n, std::size_t w, std::size_t target) {
#ifdef MOBAN_HAVE_SSE2
    while (target > w && target - w >= 16) {
        const auto high =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + w))));
        if (high == 0 || high == 0xFFFF) {
            w += 16;
        } else if ((high & 1) == 0) {
            w += static_cast<unsigned>(std::countr_zero(high));
        } else {
            const auto run = static_cast<unsigned>(std::countr_zero(~high));
            w += run / 2 * 2;
            w += ScanCharLength(s, n, w);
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
