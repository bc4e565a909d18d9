#include "editor/word_count.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOBAN_HAVE_SSE2 1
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
// Without a popcount instruction in the baseline, std::popcount is a library call.
inline unsigned BitCount(std::uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return (x * 0x01010101u) >> 24;
}

inline unsigned Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

// Signed compares: ASCII bytes are positive and every byte of 0x80 or more negative,
// so an ASCII range never admits a high byte.
inline __m128i InRange(__m128i v, char first, char last) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(first - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(last + 1))));
}

inline __m128i FullWidthRow(__m128i v) { return InRange(v, static_cast<char>(0xA1), static_cast<char>(0xA3)); }

inline std::uint64_t SumBytes(__m128i counters) {
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
           static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Byte counters summed into the tally before any of them can pass 255: each window
// adds at most 2 to a counter.
class WindowCounters {
public:
    // Thirty-two high bytes from a boundary: sixteen two-byte characters whose leads are
    // the even bytes.
    void AddHigh(__m128i v0, __m128i v1) {
        const __m128i evenBytes = _mm_set1_epi16(0x00FF);
        leadSymbols_ = _mm_sub_epi8(leadSymbols_, _mm_and_si128(FullWidthRow(v0), evenBytes));
        leadSymbols_ = _mm_sub_epi8(leadSymbols_, _mm_and_si128(FullWidthRow(v1), evenBytes));
        highWindows_ += 1;
        Tick();
    }
    // The low bytes of a window in which every low byte is a single-byte character.
    void AddLow(__m128i v0, __m128i v1) {
        AddLow(v0);
        AddLow(v1);
        Tick();
    }
    void Finish(Tally& tally) {
        Flush();
        tally[kFullWidth] += symbols_;
        tally[kHanzi] += highWindows_ * 16 - symbols_;
        tally[kLower] += sums_[0];
        tally[kUpper] += sums_[1];
        tally[kDigit] += sums_[2];
        tally[kOther] += sums_[4] - sums_[0] - sums_[1] - sums_[2] - sums_[3];
    }

private:
    void AddLow(__m128i v) {
        lower_ = _mm_sub_epi8(lower_, InRange(v, 'a', 'z'));
        upper_ = _mm_sub_epi8(upper_, InRange(v, 'A', 'Z'));
        digit_ = _mm_sub_epi8(digit_, InRange(v, '0', '9'));
        lineEnd_ = _mm_sub_epi8(
            lineEnd_, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        low_ = _mm_sub_epi8(low_, _mm_cmpgt_epi8(v, _mm_set1_epi8(-1)));
    }
    void Tick() {
        if (++rounds_ == 127) Flush();
    }
    void Flush() {
        symbols_ += SumBytes(leadSymbols_);
        sums_[0] += SumBytes(lower_);
        sums_[1] += SumBytes(upper_);
        sums_[2] += SumBytes(digit_);
        sums_[3] += SumBytes(lineEnd_);
        sums_[4] += SumBytes(low_);
        leadSymbols_ = lower_ = upper_ = digit_ = lineEnd_ = low_ = _mm_setzero_si128();
        rounds_ = 0;
    }

    __m128i leadSymbols_ = _mm_setzero_si128();
    __m128i lower_ = _mm_setzero_si128(), upper_ = _mm_setzero_si128(), digit_ = _mm_setzero_si128();
    __m128i lineEnd_ = _mm_setzero_si128(), low_ = _mm_setzero_si128();
    unsigned rounds_ = 0;
    std::uint64_t highWindows_ = 0, symbols_ = 0;
    std::uint64_t sums_[5] = {};
};

// Thirty-two bytes from p, a boundary, that mix high and low bytes. Runs of high bytes
// start on boundaries while no low byte is a second byte, so their leads are found
// without stepping: even offsets for runs that start at even offsets, odd ones for the
// rest (adding a run's start bit clears the run, which marks it). A lead in the last
// byte is left to the next window. Windows with a low second byte (a GBK extension
// character or a four-byte one) or the byte 0x7F are stepped through one character at
// a time. Returns the boundary where the next window starts.
std::size_t CountMixedWindow(const unsigned char* s, std::size_t n, std::size_t p, __m128i v0, __m128i v1,
                             std::uint32_t high, WindowCounters& counters, Tally& tally) {
    const __m128i del = _mm_set1_epi8(0x7F);
    const std::uint32_t starts = high & ~(high << 1);
    const std::uint32_t oddStartRuns = high & ~static_cast<std::uint32_t>(std::uint64_t{high} + (starts & 0xAAAAAAAAu));
    std::uint32_t leads = high & (0x55555555u ^ oddStartRuns);
    const bool lowSecondByte = ((leads << 1) & ~high) != 0;
    if (lowSecondByte || Mask(_mm_or_si128(_mm_cmpeq_epi8(v0, del), _mm_cmpeq_epi8(v1, del))) != 0) {
        const std::size_t end = p + 32;
        while (p < end)
            p = CountOneChar(s, n, p, tally);
        return p;
    }
    const std::uint32_t lastIsLead = leads >> 31;
    leads &= 0x7FFFFFFFu;
    const std::uint32_t fullWidth = Mask(FullWidthRow(v0)) | (Mask(FullWidthRow(v1)) << 16);
    const unsigned symbols = BitCount(leads & fullWidth);
    tally[kFullWidth] += symbols;
    tally[kHanzi] += BitCount(leads) - symbols;
    counters.AddLow(v0, v1);
    return p + 32 - lastIsLead;
}
#endif

} // namespace

WordCounts CountWords(GbkView text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    Tally tally{};
    std::size_t p = 0;
#ifdef MOBAN_HAVE_SSE2
    // p is always a character boundary. Thirty-two high bytes from a boundary are
    // sixteen two-byte characters (a four-byte one needs a second byte below 0x80).
    WindowCounters counters;
    while (n - p >= 32) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p + 16));
        const std::uint32_t high = Mask(v0) | (Mask(v1) << 16);
        if (high == 0xFFFFFFFFu) {
            counters.AddHigh(v0, v1);
            p += 32;
        } else {
            p = CountMixedWindow(s, n, p, v0, v1, high, counters, tally);
        }
    }
    counters.Finish(tally);
#endif
    while (p < n)
        p = CountOneChar(s, n, p, tally);
    return ToCounts(tally);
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
