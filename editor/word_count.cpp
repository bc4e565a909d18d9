#include "editor/word_count.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOBAN_HAVE_SSE2 1
#endif
#ifdef __GNUC__
#define MOBAN_ALWAYS_INLINE __attribute__((always_inline)) inline
#define MOBAN_NOINLINE __attribute__((noinline))
#else
#define MOBAN_ALWAYS_INLINE inline
#define MOBAN_NOINLINE
#endif
// AVX2 is compiled for one function only, so the program still runs on any x86-64.
#if defined(MOBAN_HAVE_SSE2) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define MOBAN_HAVE_AVX2 1
#endif

namespace moban {
namespace {

enum Kind : unsigned char { kLower, kUpper, kDigit, kOther, kLineEnd, kFullWidth, kHanzi, kKinds };

// Kind of each single byte below 127.
constexpr auto kSingleKinds = [] {
    struct Table {
        unsigned char kind[127];
    } t{};
    for (int b = 0; b < 127; ++b) {
        t.kind[b] = (b >= 'a' && b <= 'z')     ? kLower
                    : (b >= 'A' && b <= 'Z')   ? kUpper
                    : (b >= '0' && b <= '9')   ? kDigit
                    : (b == '\r' || b == '\n') ? kLineEnd
                                               : kOther;
    }
    return t;
}();

using Tally = std::uint64_t[kKinds];

// Counts the one character at p and returns the position after it (n at most). A byte
// of 127 or more starts a two-byte step; a lead 0x81..0xFE before 0x30..0x39 a four-byte one.
inline std::size_t CountOneChar(const unsigned char* s, std::size_t n, std::size_t p, Tally& tally) {
    const unsigned char b = s[p];
    if (b < 127) {
        ++tally[kSingleKinds.kind[b]];
        return p + 1;
    }
    if (b >= 0x81 && b <= 0xFE && p + 1 < n && static_cast<unsigned char>(s[p + 1] - 0x30) < 10) {
        ++tally[kHanzi];
        return p + 4 < n ? p + 4 : n;
    }
    ++tally[static_cast<unsigned char>(b - 0xA1) < 3 ? kFullWidth : kHanzi];
    return p + 2 < n ? p + 2 : n;
}

inline std::size_t CountStepping(const unsigned char* s, std::size_t n, std::size_t p, std::size_t end, Tally& tally) {
    while (p < end)
        p = CountOneChar(s, n, p, tally);
    return p;
}

WordCounts ToCounts(const Tally& t) {
    WordCounts c;
    c.lowerLetters = t[kLower];
    c.upperLetters = t[kUpper];
    c.digits = t[kDigit];
    c.asciiOthers = t[kOther];
    c.fullWidthSymbols = t[kFullWidth];
    c.hanzi = t[kHanzi];
    return c;
}

#ifdef MOBAN_HAVE_SSE2
// The vector forms count 64-byte windows at fixed places, a block of them at a time, in
// two passes: one finds the two-byte characters and lists the vectors that hold narrow
// bytes, the other counts the narrow bytes of those (few, in Chinese prose) by kind.
//
// Each byte of 127 or more is a "wide" byte: a lead or a second byte. A run of wide
// bytes starts on a character boundary as long as every second byte is wide, so its
// leads are every other byte from the run's start: even offsets for runs that start at
// even offsets, odd ones for the rest (adding a run's start bit clears the run, which
// marks it). Every byte below 127 is a character of its own. A window with a narrow
// second byte (a GBK extension character, a four-byte one, a wide byte before a narrow
// one) is stepped through one character at a time, and so is a window the stepping has
// run into. A lead in a window's last byte is counted there and carried into the next
// window, whose first byte is then its second byte. What the passes counted in windows
// that were then stepped through is taken back at the end.
struct WindowLeads {
    std::uint64_t leads;
    std::uint64_t stepped; // not 0 when a lead has a narrow second byte
};

// carry is 1 when the byte before the window is a lead whose character is in this window.
inline WindowLeads FindLeads(std::uint64_t wide, std::uint64_t carry) {
    constexpr std::uint64_t odd = 0xAAAAAAAAAAAAAAAAu;
    const std::uint64_t ours = wide & ~carry;
    const std::uint64_t starts = ours & ~(ours << 1);
    const std::uint64_t oddStartRuns = ours & ~(ours + (starts & odd));
    const std::uint64_t leads = ours & ~(odd ^ oddStartRuns);
    return {leads, ((leads << 1) | carry) & ~wide};
}

// The narrow bytes of the windows by kind, from byte counters.
struct NarrowSums {
    std::uint64_t narrow = 0, lower = 0, upper = 0, digit = 0, lineEnd = 0;
};

// Windows per block: the block is read again by the narrow pass while still in the first
// level cache, and its byte counters (one per listed vector, four vectors per window at
// most) cannot pass 255.
constexpr std::size_t kBlockWindows = 63;

// Without a popcount instruction in the baseline, std::popcount is a library call.
inline unsigned BitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// What the passes counted in windows that were then stepped through, to be taken back:
// their narrow bytes by kind, their wide bytes, and the character carried into them.
struct SteppedSums {
    std::uint64_t wide = 0, leads = 0, symbols = 0;
    Tally narrow{};
    std::uint64_t narrowBytes = 0;
};

// Steps through the window at p, from the carried lead or from where the last steps
// ended; the carried character, already counted by the lead pass, is taken back. Rare,
// and kept out of the window loop. Returns where the steps ended.
MOBAN_NOINLINE std::size_t StepWindow(const unsigned char* s, std::size_t n, std::size_t p, std::uint64_t wideBytes,
                                      std::uint64_t carry, std::uint64_t carryFullWidth, std::size_t resume,
                                      SteppedSums& sums, Tally& tally) {
    sums.wide += BitCount(wideBytes);
    sums.leads += carry;
    sums.symbols += carryFullWidth;
    for (std::size_t i = p; i < p + 64; ++i) {
        if (s[i] < 127) {
            ++sums.narrow[kSingleKinds.kind[s[i]]];
            ++sums.narrowBytes;
        }
    }
    return CountStepping(s, n, p < resume ? resume : p - carry, p + 64, tally);
}

// What the lead pass carries from window to window, and its sums; kept in registers. A
// lead in a window's last byte is counted in that window; should the next window be
// stepped through, the steps count that character again and the first count is taken back.
struct LeadPass {
    std::uint64_t symbols = 0; // full-width leads
    std::uint64_t carry = 0, carryFullWidth = 0;
    std::size_t resume = 0; // where stepping got to; windows that start before it are stepped

    // The window at p, from its wide bytes and its bytes in rows 0xA1..0xA3. Popcount is
    // passed in so each form uses the instruction it may.
    template <class PopCount>
    MOBAN_ALWAYS_INLINE void Window(const unsigned char* s, std::size_t n, std::size_t p, std::uint64_t wideBytes,
                                    std::uint64_t fullWidth, SteppedSums& stepped, Tally& tally, PopCount popcount) {
        const WindowLeads w = FindLeads(wideBytes, carry);
        if ((w.stepped != 0) | (p < resume)) {
            resume = StepWindow(s, n, p, wideBytes, carry, carryFullWidth, resume, stepped, tally);
            carry = carryFullWidth = 0;
            return;
        }
        const std::uint64_t symbolLeads = w.leads & fullWidth;
        symbols += popcount(symbolLeads);
        carry = w.leads >> 63;
        carryFullWidth = symbolLeads >> 63;
    }

    // Adds what both passes found over `windows` windows; returns where the scalar steps
    // take over, at the carried lead if there is one.
    MOBAN_ALWAYS_INLINE std::size_t Finish(std::size_t windows, const NarrowSums& narrow, const SteppedSums& stepped,
                                           Tally& tally) {
        // The leads need no count of their own: outside stepped windows every wide byte is
        // a lead or its second byte, but for the second bytes of leads carried into a
        // stepped window or past the last window.
        const std::uint64_t wide = windows * 64 - narrow.narrow - stepped.wide; // outside stepped windows
        const std::uint64_t allLeads = (wide + stepped.leads + carry) / 2 - stepped.leads - carry;
        const std::uint64_t allSymbols = symbols - stepped.symbols - carryFullWidth;
        tally[kFullWidth] += allSymbols;
        tally[kHanzi] += allLeads - allSymbols;
        const std::uint64_t lower = narrow.lower - stepped.narrow[kLower];
        const std::uint64_t upper = narrow.upper - stepped.narrow[kUpper];
        const std::uint64_t digit = narrow.digit - stepped.narrow[kDigit];
        const std::uint64_t lineEnd = narrow.lineEnd - stepped.narrow[kLineEnd];
        tally[kLower] += lower;
        tally[kUpper] += upper;
        tally[kDigit] += digit;
        tally[kOther] += narrow.narrow - stepped.narrowBytes - lower - upper - digit - lineEnd;
        const std::size_t end = windows * 64 - carry;
        return resume > end ? resume : end;
    }
};

inline std::uint64_t Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

// first <= byte < first + count, for every byte value: the unsigned difference moved
// into the signed range.
inline __m128i InRange(__m128i v, unsigned char first, unsigned char count) {
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(-128 + count)),
                          _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - first))));
}

inline std::uint64_t SumBytes(__m128i counters) {
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
           static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Returns where the scalar steps take over (fewer than 64 bytes from the end).
std::size_t CountWindowsSse2(const unsigned char* s, std::size_t n, Tally& tally) {
    const std::size_t windows = n / 64;
    LeadPass pass;
    SteppedSums stepped;
    NarrowSums narrow;
    const unsigned char* narrowAt[4 * kBlockWindows];
    for (std::size_t block = 0; block < windows; block += kBlockWindows) {
        const std::size_t blockEnd = windows - block < kBlockWindows ? windows : block + kBlockWindows;
        std::size_t listed = 0;
        for (std::size_t w = block; w < blockEnd; ++w) {
            std::uint64_t wide = 0, fullWidth = 0;
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + w * 64 + 16 * k));
                // 127 and above: the saturating add moves 127 into the sign bit and keeps 255 there.
                wide |= Mask(_mm_adds_epu8(v, _mm_set1_epi8(1))) << (16 * k);
                fullWidth |= Mask(InRange(v, 0xA1, 3)) << (16 * k);
            }
            for (int k = 0; k < 4; ++k) {
                narrowAt[listed] = s + w * 64 + 16 * k;
                listed += ((wide >> (16 * k)) & 0xFFFF) != 0xFFFF;
            }
            pass.Window(s, n, w * 64, wide, fullWidth, stepped, tally, [](std::uint64_t x) { return BitCount(x); });
        }
        __m128i narrowBytes = _mm_setzero_si128(), lower = narrowBytes, upper = lower, digit = lower, lineEnd = lower;
        for (std::size_t i = 0; i < listed; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(narrowAt[i]));
            narrowBytes = _mm_sub_epi8(narrowBytes, InRange(v, 0, 127));
            lower = _mm_sub_epi8(lower, InRange(v, 'a', 26));
            upper = _mm_sub_epi8(upper, InRange(v, 'A', 26));
            digit = _mm_sub_epi8(digit, InRange(v, '0', 10));
            lineEnd = _mm_sub_epi8(
                lineEnd, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        }
        narrow.narrow += SumBytes(narrowBytes);
        narrow.lower += SumBytes(lower);
        narrow.upper += SumBytes(upper);
        narrow.digit += SumBytes(digit);
        narrow.lineEnd += SumBytes(lineEnd);
    }
    return pass.Finish(windows, narrow, stepped, tally);
}
#endif

#ifdef MOBAN_HAVE_AVX2
#define MOBAN_AVX2_TARGET __attribute__((target("avx2,popcnt,bmi")))

MOBAN_AVX2_TARGET inline std::uint64_t Mask256(__m256i v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

MOBAN_AVX2_TARGET inline std::uint64_t SumBytes256(__m256i counters) {
    const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
    return static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
}

// The narrow pass over the listed 32-byte vectors of one block (at most 255 of them, so
// no byte counter overflows). A function of its own so its constants do not crowd the
// lead pass out of registers.
MOBAN_AVX2_TARGET MOBAN_NOINLINE void CountNarrowAvx2(const unsigned char* const* at, std::size_t listed,
                                                      NarrowSums& narrow) {
    const __m256i lowerBias = _mm256_set1_epi8(static_cast<char>(0x80 - 'a'));
    const __m256i upperBias = _mm256_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m256i letterBelow = _mm256_set1_epi8(static_cast<char>(-128 + 26));
    const __m256i digitBias = _mm256_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m256i digitBelow = _mm256_set1_epi8(static_cast<char>(-128 + 10));
    // Indexed by a byte's low four bits: CR and LF at their own places, elsewhere a wide
    // byte no narrow byte equals (wide bytes themselves look up 0).
    // clang-format off
    const __m256i lineEnds = _mm256_setr_epi8(
        -128, -127, -126, -125, -124, -123, -122, -121, -120, -119, '\n', -117, -116, '\r', -114, -113,
        -128, -127, -126, -125, -124, -123, -122, -121, -120, -119, '\n', -117, -116, '\r', -114, -113);
    // clang-format on
    const __m256i narrowBias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i narrowBelow = _mm256_set1_epi8(static_cast<char>(-128 + 127));
    __m256i narrowBytes = _mm256_setzero_si256(), lower = narrowBytes, upper = lower, digit = lower, lineEnd = lower;
#pragma GCC unroll 2
    for (std::size_t i = 0; i < listed; ++i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at[i]));
        narrowBytes = _mm256_sub_epi8(narrowBytes, _mm256_cmpgt_epi8(narrowBelow, _mm256_add_epi8(v, narrowBias)));
        lower = _mm256_sub_epi8(lower, _mm256_cmpgt_epi8(letterBelow, _mm256_add_epi8(v, lowerBias)));
        upper = _mm256_sub_epi8(upper, _mm256_cmpgt_epi8(letterBelow, _mm256_add_epi8(v, upperBias)));
        digit = _mm256_sub_epi8(digit, _mm256_cmpgt_epi8(digitBelow, _mm256_add_epi8(v, digitBias)));
        lineEnd = _mm256_sub_epi8(lineEnd, _mm256_cmpeq_epi8(_mm256_shuffle_epi8(lineEnds, v), v));
    }
    narrow.narrow += SumBytes256(narrowBytes);
    narrow.lower += SumBytes256(lower);
    narrow.upper += SumBytes256(upper);
    narrow.digit += SumBytes256(digit);
    narrow.lineEnd += SumBytes256(lineEnd);
}

// The SSE2 form with twice the width and the popcount and and-not instructions.
MOBAN_AVX2_TARGET std::size_t CountWindowsAvx2(const unsigned char* s, std::size_t n, Tally& tally) {
    const std::size_t windows = n / 64;
    LeadPass pass;
    SteppedSums stepped;
    NarrowSums narrow;
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i fullWidthBias = _mm256_set1_epi8(static_cast<char>(0x80 - 0xA1));
    const __m256i fullWidthBelow = _mm256_set1_epi8(static_cast<char>(-128 + 3));
    const unsigned char* narrowAt[2 * kBlockWindows];
    for (std::size_t block = 0; block < windows; block += kBlockWindows) {
        const std::size_t blockEnd = windows - block < kBlockWindows ? windows : block + kBlockWindows;
        std::size_t listed = 0;
#pragma GCC unroll 2
        for (std::size_t w = block; w < blockEnd; ++w) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + w * 64));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + w * 64 + 32));
            const std::uint64_t wide = Mask256(_mm256_adds_epu8(v0, one)) | (Mask256(_mm256_adds_epu8(v1, one)) << 32);
            const std::uint64_t fullWidth =
                Mask256(_mm256_cmpgt_epi8(fullWidthBelow, _mm256_add_epi8(v0, fullWidthBias))) |
                (Mask256(_mm256_cmpgt_epi8(fullWidthBelow, _mm256_add_epi8(v1, fullWidthBias))) << 32);
            narrowAt[listed] = s + w * 64;
            listed += static_cast<std::uint32_t>(wide) != 0xFFFFFFFFu;
            narrowAt[listed] = s + w * 64 + 32;
            listed += (wide >> 32) != 0xFFFFFFFFu;
            pass.Window(s, n, w * 64, wide, fullWidth, stepped, tally,
                        [](std::uint64_t x) { return static_cast<unsigned>(__builtin_popcountll(x)); });
        }
        CountNarrowAvx2(narrowAt, listed, narrow);
    }
    return pass.Finish(windows, narrow, stepped, tally);
}

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
}
#endif

CountPath FastestPath() {
#ifdef MOBAN_HAVE_AVX2
    if (ProcessorHasAvx2()) return CountPath::Avx2;
#endif
#ifdef MOBAN_HAVE_SSE2
    return CountPath::Sse2;
#else
    return CountPath::Stepping;
#endif
}

} // namespace

bool CountPathRuns(CountPath path) {
    switch (path) {
    case CountPath::Stepping: return true;
    case CountPath::Sse2:
#ifdef MOBAN_HAVE_SSE2
        return true;
#else
        return false;
#endif
    case CountPath::Avx2:
#ifdef MOBAN_HAVE_AVX2
        return ProcessorHasAvx2();
#else
        return false;
#endif
    }
    return false;
}

WordCounts CountWordsBy(CountPath path, GbkView text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    Tally tally{};
    std::size_t p = 0;
    switch (path) {
    case CountPath::Stepping: break;
    case CountPath::Sse2:
#ifdef MOBAN_HAVE_SSE2
        p = CountWindowsSse2(s, n, tally);
#endif
        break;
    case CountPath::Avx2:
#ifdef MOBAN_HAVE_AVX2
        p = CountWindowsAvx2(s, n, tally);
#endif
        break;
    }
    CountStepping(s, n, p, n, tally);
    return ToCounts(tally);
}

WordCounts CountWords(GbkView text) {
    static const CountPath fastest = FastestPath();
    return CountWordsBy(fastest, text);
}
WordCounts CountWordsReference(GbkView text) {
    WordCounts c;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 127) {
            const bool fourByte = b >= 0x81 && b <= 0xFE && i + 1 < n && text[i + 1] >= 0x30 && text[i + 1] <= 0x39;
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
