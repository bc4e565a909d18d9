#include "editor/word_count.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOBAN_HAVE_SSE2 1
#endif
// AVX2 is compiled for one function only, so the program still runs on any x86-64.
#if defined(MOBAN_HAVE_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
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

inline std::size_t CountStepping(const unsigned char* s, std::size_t n, std::size_t p, std::size_t end,
                                 Tally& tally) {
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
// The vector forms count 64 bytes at a time. Each byte of 127 or more is a "wide"
// byte: a lead or a second byte. A run of wide bytes starts on a character boundary as
// long as every second byte is wide, so its leads are every other byte from the run's
// start: even offsets for runs that start at even offsets, odd ones for the rest (adding
// a run's start bit clears the run, which marks it). Every other byte is a character of
// its own. A window with a narrow second byte (a GBK extension character, a four-byte
// one, a wide byte before a narrow one) is stepped through one character at a time.
// Windows lie 64 bytes apart whatever they hold, so the next load never waits for this
// window's sums: a lead in the last byte is carried into the next window, which counts
// that character when its first byte turns out wide.
struct WindowLeads {
    std::uint64_t leads;
    std::uint64_t stepped; // not 0 when a lead has a narrow second byte
};

// carry is 1 when the byte before the window is a lead not yet counted.
inline WindowLeads FindLeads(std::uint64_t wide, std::uint64_t carry) {
    constexpr std::uint64_t even = 0x5555555555555555u;
    const std::uint64_t ours = wide & ~carry;
    const std::uint64_t starts = ours & ~(ours << 1);
    const std::uint64_t oddStartRuns = ours & ~(ours + (starts & ~even));
    const std::uint64_t leads = ours & (even ^ oddStartRuns);
    return {leads, ((leads << 1) | carry) & ~wide};
}

constexpr std::uint64_t kLastByte = std::uint64_t{1} << 63;

// Byte counters are summed before any of them can pass 255.
constexpr unsigned kWindowsPerSum = 255 / 4;

// Without a popcount instruction in the baseline, std::popcount is a library call.
inline unsigned BitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

inline std::uint64_t Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

// first <= byte < first + count, for every byte value: the unsigned difference moved
// into the signed range.
inline __m128i InRange(__m128i v, unsigned char first, unsigned char count) {
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(-128 + count)),
                          _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - first))));
}

// 127 and above: the saturating add moves 127 into the sign bit and keeps 255 there.
inline __m128i Wide(__m128i v) { return _mm_adds_epu8(v, _mm_set1_epi8(1)); }

inline std::uint64_t SumBytes(__m128i counters) {
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
           static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// The narrow bytes by kind, in byte counters; "other" is what the named kinds leave.
struct NarrowSums {
    std::uint64_t narrow = 0, lower = 0, upper = 0, digit = 0, lineEnd = 0;
    void AddTo(Tally& tally) const {
        tally[kLower] += lower;
        tally[kUpper] += upper;
        tally[kDigit] += digit;
        tally[kOther] += narrow - lower - upper - digit - lineEnd;
    }
};

// Returns where the scalar steps take over (fewer than 64 bytes from the end).
std::size_t CountWindowsSse2(const unsigned char* s, std::size_t n, Tally& tally) {
    NarrowSums sums;
    __m128i lower = _mm_setzero_si128(), upper = lower, digit = lower, lineEnd = lower;
    const auto flush = [&] {
        sums.lower += SumBytes(lower);
        sums.upper += SumBytes(upper);
        sums.digit += SumBytes(digit);
        sums.lineEnd += SumBytes(lineEnd);
        lower = upper = digit = lineEnd = _mm_setzero_si128();
    };
    std::uint64_t leadCount = 0, symbolCount = 0, carry = 0, carryFullWidth = 0;
    unsigned rounds = 0;
    std::size_t p = 0;
    while (n - p >= 64) {
        __m128i v[4];
        std::uint64_t wide = 0, fullWidth = 0;
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p + 16 * k));
            wide |= Mask(Wide(v[k])) << (16 * k);
            fullWidth |= Mask(InRange(v[k], 0xA1, 3)) << (16 * k);
        }
        const WindowLeads w = FindLeads(wide, carry);
        if (w.stepped != 0) {
            p = CountStepping(s, n, p - carry, p + 64, tally);
            carry = 0;
            continue;
        }
        const std::uint64_t counted = w.leads & ~kLastByte;
        symbolCount += BitCount(counted & fullWidth) + (carry & carryFullWidth);
        leadCount += BitCount(counted) + carry;
        carry = w.leads >> 63;
        carryFullWidth = fullWidth >> 63;
        sums.narrow += 64 - BitCount(wide);
        for (int k = 0; k < 4; ++k) {
            lower = _mm_sub_epi8(lower, InRange(v[k], 'a', 26));
            upper = _mm_sub_epi8(upper, InRange(v[k], 'A', 26));
            digit = _mm_sub_epi8(digit, InRange(v[k], '0', 10));
            lineEnd = _mm_sub_epi8(lineEnd, _mm_or_si128(_mm_cmpeq_epi8(v[k], _mm_set1_epi8('\r')),
                                                         _mm_cmpeq_epi8(v[k], _mm_set1_epi8('\n'))));
        }
        if (++rounds == kWindowsPerSum) {
            flush();
            rounds = 0;
        }
        p += 64;
    }
    flush();
    sums.AddTo(tally);
    tally[kFullWidth] += symbolCount;
    tally[kHanzi] += leadCount - symbolCount;
    return p - carry;
}
#endif

#ifdef MOBAN_HAVE_AVX2
#define MOBAN_AVX2_TARGET __attribute__((target("avx2,popcnt")))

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

MOBAN_AVX2_TARGET inline void Flush256(NarrowSums& sums, __m256i& lower, __m256i& upper, __m256i& digit,
                                       __m256i& lineEnd) {
    sums.lower += SumBytes256(lower);
    sums.upper += SumBytes256(upper);
    sums.digit += SumBytes256(digit);
    sums.lineEnd += SumBytes256(lineEnd);
    lower = upper = digit = lineEnd = _mm256_setzero_si256();
}

// The SSE2 form with twice the width and a popcount instruction. The constants and
// tallies are kept in locals so they stay in registers across the loop.
MOBAN_AVX2_TARGET std::size_t CountWindowsAvx2(const unsigned char* s, std::size_t n, Tally& tally) {
    NarrowSums sums;
    std::uint64_t leadCount = 0, symbolCount = 0, carry = 0, carryFullWidth = 0;
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i fullWidthBias = _mm256_set1_epi8(static_cast<char>(0x80 - 0xA1));
    const __m256i fullWidthBelow = _mm256_set1_epi8(static_cast<char>(-128 + 3));
    const __m256i lowerBias = _mm256_set1_epi8(static_cast<char>(0x80 - 'a'));
    const __m256i upperBias = _mm256_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m256i letterBelow = _mm256_set1_epi8(static_cast<char>(-128 + 26));
    const __m256i digitBias = _mm256_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m256i digitBelow = _mm256_set1_epi8(static_cast<char>(-128 + 10));
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    __m256i lower = _mm256_setzero_si256(), upper = lower, digit = lower, lineEnd = lower;
    unsigned rounds = 0;
    std::size_t p = 0;
    while (n - p >= 64) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + p + 32));
        const std::uint64_t wide = Mask256(_mm256_adds_epu8(v0, one)) | (Mask256(_mm256_adds_epu8(v1, one)) << 32);
        const WindowLeads w = FindLeads(wide, carry);
        if (w.stepped != 0) {
            p = CountStepping(s, n, p - carry, p + 64, tally);
            carry = 0;
            continue;
        }
        const std::uint64_t fullWidth =
            Mask256(_mm256_cmpgt_epi8(fullWidthBelow, _mm256_add_epi8(v0, fullWidthBias))) |
            (Mask256(_mm256_cmpgt_epi8(fullWidthBelow, _mm256_add_epi8(v1, fullWidthBias))) << 32);
        const std::uint64_t counted = w.leads & ~kLastByte;
        symbolCount += static_cast<unsigned>(__builtin_popcountll(counted & fullWidth)) + (carry & carryFullWidth);
        leadCount += static_cast<unsigned>(__builtin_popcountll(counted)) + carry;
        carry = w.leads >> 63;
        carryFullWidth = fullWidth >> 63;
        sums.narrow += 64 - static_cast<unsigned>(__builtin_popcountll(wide));
        for (const __m256i v : {v0, v1}) {
            lower = _mm256_sub_epi8(lower, _mm256_cmpgt_epi8(letterBelow, _mm256_add_epi8(v, lowerBias)));
            upper = _mm256_sub_epi8(upper, _mm256_cmpgt_epi8(letterBelow, _mm256_add_epi8(v, upperBias)));
            digit = _mm256_sub_epi8(digit, _mm256_cmpgt_epi8(digitBelow, _mm256_add_epi8(v, digitBias)));
            lineEnd = _mm256_sub_epi8(lineEnd, _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)));
        }
        if (++rounds == kWindowsPerSum) {
            Flush256(sums, lower, upper, digit, lineEnd);
            rounds = 0;
        }
        p += 64;
    }
    Flush256(sums, lower, upper, digit, lineEnd);
    sums.AddTo(tally);
    tally[kFullWidth] += symbolCount;
    tally[kHanzi] += leadCount - symbolCount;
    return p - carry;
}

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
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
    case CountPath::Stepping:
        return true;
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
    case CountPath::Stepping:
        break;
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
