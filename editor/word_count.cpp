#include "editor/word_count.h"

#include <bit>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOBAN_HAVE_SSE2 1
#endif

namespace moban {
namespace {

constexpr bool IsFullWidthRow(unsigned char b) {
    return b >= 0xA1 && b <= 0xA3;
}
constexpr bool IsFourByteSecond(unsigned char b) {
    return b >= 0x30 && b <= 0x39;
}

// Counts the one character at p and returns the position after it (n at most).
std::size_t CountOneChar(const unsigned char* s, std::size_t n, std::size_t p, WordCounts& c) {
    const unsigned char b = s[p];
    if (b >= 127) {
        if (b >= 0x81 && b <= 0xFE && p + 1 < n && IsFourByteSecond(s[p + 1])) {
            ++c.hanzi;
            return p + 4 < n ? p + 4 : n;
        }
        if (IsFullWidthRow(b)) {
            ++c.fullWidthSymbols;
        } else {
            ++c.hanzi;
        }
        return p + 2 < n ? p + 2 : n;
    }
    if (b >= 'a' && b <= 'z') {
        ++c.lowerLetters;
    } else if (b >= 'A' && b <= 'Z') {
        ++c.upperLetters;
    } else if (b >= '0' && b <= '9') {
        ++c.digits;
    } else if (b != '\r' && b != '\n') {
        ++c.asciiOthers;
    }
    return p + 1;
}

constexpr std::size_t kBlock = 32;
constexpr std::uint32_t kAll = 0xFFFFFFFFu;
constexpr std::uint32_t kEven = 0x55555555u;

// One bit per byte of a 32-byte block.
struct BlockMasks {
    std::uint32_t high; // 0x80 and above
    std::uint32_t del;  // 0x7F, which also starts a two-byte step
    std::uint32_t lower;
    std::uint32_t upper;
    std::uint32_t digit;
    std::uint32_t lineEnd;   // CR or LF
    std::uint32_t fullWidth; // 0xA1..0xA3
};

BlockMasks ScalarMasks(const unsigned char* s) {
    BlockMasks m{};
    for (unsigned i = 0; i < kBlock; ++i) {
        const unsigned char b = s[i];
        const std::uint32_t bit = 1u << i;
        if (b >= 0x80) m.high |= bit;
        if (b == 0x7F) m.del |= bit;
        if (b >= 'a' && b <= 'z') m.lower |= bit;
        if (b >= 'A' && b <= 'Z') m.upper |= bit;
        if (b >= '0' && b <= '9') m.digit |= bit;
        if (b == '\r' || b == '\n') m.lineEnd |= bit;
        if (IsFullWidthRow(b)) m.fullWidth |= bit;
    }
    return m;
}

#ifdef MOBAN_HAVE_SSE2
// Signed byte compares: ASCII is positive and every byte of 0x80 or more negative,
// so an ASCII range test never admits a high byte.
inline std::uint32_t InRange(__m128i lo16, __m128i hi16, char first, char last) {
    const __m128i below = _mm_set1_epi8(static_cast<char>(first - 1));
    const __m128i above = _mm_set1_epi8(static_cast<char>(last + 1));
    const __m128i a = _mm_and_si128(_mm_cmpgt_epi8(lo16, below), _mm_cmplt_epi8(lo16, above));
    const __m128i b = _mm_and_si128(_mm_cmpgt_epi8(hi16, below), _mm_cmplt_epi8(hi16, above));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(a)) | (static_cast<std::uint32_t>(_mm_movemask_epi8(b)) << 16);
}

inline std::uint32_t Equal(__m128i lo16, __m128i hi16, char value) {
    const __m128i v = _mm_set1_epi8(value);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo16, v))) |
           (static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi16, v))) << 16);
}

BlockMasks SimdMasks(const unsigned char* s) {
    const __m128i lo16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i hi16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    BlockMasks m;
    m.high = static_cast<std::uint32_t>(_mm_movemask_epi8(lo16)) |
             (static_cast<std::uint32_t>(_mm_movemask_epi8(hi16)) << 16);
    m.del = Equal(lo16, hi16, 0x7F);
    m.lower = InRange(lo16, hi16, 'a', 'z');
    m.upper = InRange(lo16, hi16, 'A', 'Z');
    m.digit = InRange(lo16, hi16, '0', '9');
    m.lineEnd = Equal(lo16, hi16, '\r') | Equal(lo16, hi16, '\n');
    m.fullWidth = InRange(lo16, hi16, static_cast<char>(0xA1), static_cast<char>(0xA3));
    return m;
}
#endif

// Counts the single-byte characters selected by `sel` (none of them 0x7F or high).
inline void CountAscii(const BlockMasks& m, std::uint32_t sel, WordCounts& c) {
    const std::uint32_t lower = m.lower & sel, upper = m.upper & sel, digit = m.digit & sel;
    c.lowerLetters += std::popcount(lower);
    c.upperLetters += std::popcount(upper);
    c.digits += std::popcount(digit);
    c.asciiOthers += std::popcount(sel & ~(lower | upper | digit | m.lineEnd));
}

// Counts `pairs` two-byte characters whose lead bytes are the bits of `leads`.
inline void CountPairs(const BlockMasks& m, std::uint32_t leads, std::uint32_t pairs, WordCounts& c) {
    const std::uint32_t symbols = std::popcount(m.fullWidth & leads);
    c.fullWidthSymbols += symbols;
    c.hanzi += pairs - symbols;
}

// p always sits on a character boundary. Inside a block, a run of ASCII bytes other
// than 0x7F is all single-byte characters, and a run of high bytes that starts on a
// boundary is all two-byte characters (a four-byte character needs a second byte
// below 0x80), so both are counted from masks; only the character where a run ends
// is stepped over one at a time.
template <BlockMasks (*Load)(const unsigned char*)> WordCounts CountBlocks(GbkView text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    WordCounts c;
    std::size_t p = 0;
    while (n - p >= kBlock) {
        const BlockMasks m = Load(s + p);
        const std::uint32_t leadLike = m.high | m.del;
        if (leadLike == 0) {
            CountAscii(m, kAll, c);
            p += kBlock;
            continue;
        }
        if (m.high == kAll) {
            CountPairs(m, kEven, kBlock / 2, c);
            p += kBlock;
            continue;
        }
        const unsigned ascii = static_cast<unsigned>(std::countr_zero(leadLike));
        if (ascii > 0) CountAscii(m, (1u << ascii) - 1, c);
        // A 64-bit complement keeps ones above the block, so the run length stays defined.
        const unsigned highRun = static_cast<unsigned>(std::countr_zero(~static_cast<std::uint64_t>(m.high) >> ascii));
        const unsigned pairs = highRun / 2;
        if (pairs > 0) {
            const std::uint32_t span = static_cast<std::uint32_t>(((std::uint64_t{1} << (2 * pairs)) - 1) << ascii);
            CountPairs(m, span & (ascii % 2 == 0 ? kEven : ~kEven), pairs, c);
        }
        p += ascii + 2 * pairs;
        if (p < n) p = CountOneChar(s, n, p, c);
    }
    while (p < n)
        p = CountOneChar(s, n, p, c);
    return c;
}

} // namespace

WordCounts CountWordsPortable(GbkView text) {
    return CountBlocks<ScalarMasks>(text);
}

#ifdef MOBAN_HAVE_SSE2
WordCounts CountWords(GbkView text) {
    return CountBlocks<SimdMasks>(text);
}
#else
WordCounts CountWords(GbkView text) {
    return CountBlocks<ScalarMasks>(text);
}
#endif

WordCounts CountWordsReference(GbkView text) {
    WordCounts c;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 127) {
            const bool fourByte =
                b >= 0x81 && b <= 0xFE && i + 1 < n && IsFourByteSecond(static_cast<unsigned char>(text[i + 1]));
            if (fourByte) {
                c.hanzi += 1;
                i += 4;
                continue;
            }
            if (b >= 161 && b <= 163) {
                c.fullWidthSymbols += 1;
            } else {
                c.hanzi += 1;
            }
            i += 2;
        } else {
            if (b >= 97 && b <= 122) {
                c.lowerLetters += 1;
            } else if (b >= 65 && b <= 90) {
                c.upperLetters += 1;
            } else if (b >= 48 && b <= 57) {
                c.digits += 1;
            } else if (b != 13 && b != 10) {
                c.asciiOthers += 1;
            }
            i += 1;
        }
    }
    return c;
}

} // namespace moban
