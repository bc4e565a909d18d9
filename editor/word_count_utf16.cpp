#include "editor/word_count_utf16.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/codepage.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOBAN_HAVE_SSE2 1
#endif

namespace moban {
namespace {

// What a code unit adds to the count when the byte counter meets its GBK form on a
// character boundary. The first seven are tallied; the others need a look around:
// surrogates at their partner, kOffStep at the bytes that follow, because the byte
// counter's step over its GBK form does not end where the character ends.
enum Kind : unsigned char { kLower, kUpper, kDigit, kOther, kLineEnd, kFullWidth, kHanzi, kHigh, kLow, kOffStep };
constexpr unsigned kTallied = kHanzi + 1;

using Tally = std::uint64_t[kTallied];

constexpr bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// CountWords' stepping rule: a lead 0x81..0xFE before a digit byte starts a four-byte step.
constexpr bool StartsFourByteStep(unsigned char lead, unsigned char second) {
    return lead >= 0x81 && lead <= 0xFE && second >= 0x30 && second <= 0x39;
}

Kind AsciiKind(unsigned char b) {
    if (b >= 'a' && b <= 'z') return kLower;
    if (b >= 'A' && b <= 'Z') return kUpper;
    if (b >= '0' && b <= '9') return kDigit;
    if (b == '\r' || b == '\n') return kLineEnd;
    return kOther;
}

// The kind of one character's GBK bytes: tallied when the byte counter, starting on
// them, takes them in exactly one step that needs no byte after them.
Kind KindOfBytes(GbkView bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() == 1 && at(0) < 127) return AsciiKind(at(0));
    if (bytes.size() == 2 && at(0) >= 127 && !StartsFourByteStep(at(0), at(1)))
        return at(0) >= 0xA1 && at(0) <= 0xA3 ? kFullWidth : kHanzi;
    if (bytes.size() == 4 && StartsFourByteStep(at(0), at(1))) return kHanzi;
    return kOffStep;
}

struct KindTable {
    Kind kind[0x10000];
    Kind loneSurrogate; // a surrogate without its partner converts to U+FFFD's form
    // The longest stretch of code units around U+4E00 that all count as hanzi: the
    // block loop takes it with one range compare.
    char16_t hanziFirst;
    char16_t hanziLast;
};

KindTable BuildKinds() {
    KindTable t;
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
        const char16_t c = static_cast<char16_t>(u);
        t.kind[u] = IsHighSurrogate(c)  ? kHigh
                    : IsLowSurrogate(c) ? kLow
                                        : KindOfBytes(Utf16ToGbk(std::u16string_view(&c, 1)));
    }
    const char16_t lone = 0xD800;
    t.loneSurrogate = KindOfBytes(Utf16ToGbk(std::u16string_view(&lone, 1)));
    std::uint32_t first = 0x4E00, last = 0x4E00;
    while (first > 0 && t.kind[first - 1] == kHanzi)
        --first;
    while (last < 0xFFFF && t.kind[last + 1] == kHanzi)
        ++last;
    t.hanziFirst = static_cast<char16_t>(first);
    t.hanziLast = static_cast<char16_t>(last);
    return t;
}

// Built once, on first use, from the same converter the text would go through.
const KindTable& Kinds() {
    static const KindTable table = BuildKinds();
    return table;
}

void Add(Tally& tally, const WordCounts& c) {
    tally[kLower] += c.lowerLetters;
    tally[kUpper] += c.upperLetters;
    tally[kDigit] += c.digits;
    tally[kOther] += c.asciiOthers;
    tally[kFullWidth] += c.fullWidthSymbols;
    tally[kHanzi] += c.hanzi;
}

bool IsPairAt(std::u16string_view text, std::size_t p) {
    return IsHighSurrogate(text[p]) && p + 1 < text.size() && IsLowSurrogate(text[p + 1]);
}

// From p, a character the byte counter steps out of: converts one character at a time
// until one of the counter's steps ends where a character ends, or the text ends, and
// counts those bytes as CountWords counts them. Returns the position after them.
std::size_t CountOffStepRun(std::u16string_view text, std::size_t p, Tally& tally) {
    GbkString bytes;
    std::size_t step = 0; // where the counter's next step starts, within bytes
    do {
        const std::size_t len = IsPairAt(text, p) ? 2 : 1;
        bytes += Utf16ToGbk(text.substr(p, len));
        p += len;
        while (step < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[step]);
            if (b < 127) {
                ++step;
                continue;
            }
            if (step + 1 == bytes.size()) break; // the step's length depends on the next byte
            step += StartsFourByteStep(b, static_cast<unsigned char>(bytes[step + 1])) ? 4 : 2;
        }
    } while (step != bytes.size() && p < text.size());
    Add(tally, CountWords(bytes));
    return p;
}

// Counts the character at p, a boundary, and returns the position after it.
std::size_t CountOneChar(std::u16string_view text, std::size_t p, const KindTable& t, Tally& tally) {
    Kind k = t.kind[text[p]];
    if (k < kTallied) {
        ++tally[k];
        return p + 1;
    }
    if (k == kHigh && IsPairAt(text, p)) {
        // Every supplementary character has a four-byte form, or a two-byte one in a hanzi row.
        ++tally[kHanzi];
        return p + 2;
    }
    if (k != kOffStep) k = t.loneSurrogate;
    if (k < kTallied) {
        ++tally[k];
        return p + 1;
    }
    return CountOffStepRun(text, p, tally);
}

#ifdef MOBAN_HAVE_SSE2
inline unsigned Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

// For bytes 0..0x7F, where signed compares are exact.
inline __m128i InRange(__m128i v, char first, char last) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(first - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(last + 1))));
}

inline std::uint64_t SumBytes(__m128i counters) {
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
           static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Sixteen code units seen at once: each one below U+007F as its byte (0x7F standing for
// every other unit), whether it lies in the hanzi stretch, and the units that are neither.
struct Block {
    __m128i bytes;
    __m128i hanzi;
    unsigned rest;
};

// Byte counters, summed into the tally before any of them can pass 255.
class BlockCounters {
public:
    BlockCounters(char16_t hanziFirst, char16_t hanziLast)
        : first_(_mm_set1_epi16(static_cast<short>(hanziFirst))),
          span_(_mm_set1_epi16(static_cast<short>(hanziLast - hanziFirst))) {}

    Block Classify(__m128i v0, __m128i v1) const {
        const __m128i zero = _mm_setzero_si128();
        // Unsigned 16-bit compares through saturating subtraction: x <= limit when x -sat limit is 0.
        const auto below7F = [&](__m128i v) { return _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x7E)), zero); };
        const auto stretch = [&](__m128i v) {
            return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, first_), span_), zero);
        };
        const auto clamp = [](__m128i v) { return _mm_sub_epi16(v, _mm_subs_epu16(v, _mm_set1_epi16(0x7F))); };
        Block b;
        b.bytes = _mm_packus_epi16(clamp(v0), clamp(v1));
        b.hanzi = _mm_packs_epi16(stretch(v0), stretch(v1));
        const __m128i known = _mm_or_si128(_mm_packs_epi16(below7F(v0), below7F(v1)), b.hanzi);
        b.rest = ~Mask(known) & 0xFFFFu;
        return b;
    }

    // Counts the block's units: ASCII and hanzi-stretch ones from the block, the others from
    // their packed counts.
    void Add(const Block& b, std::uint64_t restCounts) {
        rest_ += restCounts;
        const __m128i v = b.bytes;
        low_ = _mm_sub_epi8(low_, _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
        lower_ = _mm_sub_epi8(lower_, InRange(v, 'a', 'z'));
        upper_ = _mm_sub_epi8(upper_, InRange(v, 'A', 'Z'));
        digit_ = _mm_sub_epi8(digit_, InRange(v, '0', '9'));
        lineEnd_ = _mm_sub_epi8(
            lineEnd_, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        hanzi_ = _mm_sub_epi8(hanzi_, b.hanzi);
        if (++rounds_ == 255) Flush();
    }

    void Finish(Tally& tally) {
        Flush();
        tally[kLower] += sums_[kLower];
        tally[kUpper] += sums_[kUpper];
        tally[kDigit] += sums_[kDigit];
        tally[kOther] += lowSum_ - sums_[kLower] - sums_[kUpper] - sums_[kDigit] - sums_[kLineEnd];
        tally[kHanzi] += sums_[kHanzi];
        tally[kFullWidth] += sums_[kFullWidth];
    }

private:
    void Flush() {
        sums_[kLower] += SumBytes(lower_);
        sums_[kUpper] += SumBytes(upper_);
        sums_[kDigit] += SumBytes(digit_);
        sums_[kLineEnd] += SumBytes(lineEnd_);
        sums_[kHanzi] += SumBytes(hanzi_);
        lowSum_ += SumBytes(low_);
        sums_[kFullWidth] += rest_ & 0xFFFF;
        sums_[kHanzi] += (rest_ >> 16) & 0xFFFF;
        rest_ = 0;
        low_ = lower_ = upper_ = digit_ = lineEnd_ = hanzi_ = _mm_setzero_si128();
        rounds_ = 0;
    }

    __m128i first_, span_;
    __m128i low_ = _mm_setzero_si128(), lower_ = _mm_setzero_si128(), upper_ = _mm_setzero_si128();
    __m128i digit_ = _mm_setzero_si128(), lineEnd_ = _mm_setzero_si128(), hanzi_ = _mm_setzero_si128();
    unsigned rounds_ = 0;
    Tally sums_ = {};
    std::uint64_t lowSum_ = 0;
    std::uint64_t rest_ = 0; // at most sixteen per field per block, summed every 255 blocks
};

// Packed counts of a block's other units: full-width symbols in bits 0-15, hanzi in bits
// 16-31, and from bit 32 the units that need a look around (ASCII kinds never get here, and
// would be sent round the careful way if they did). Chinese prose has a punctuation mark
// every few characters, so most blocks hold up to three of these: those are looked up
// without a branch, any further ones in a loop.
constexpr std::uint64_t kRestFullWidth = 1, kRestHanzi = std::uint64_t{1} << 16,
                        kRestLookAround = std::uint64_t{1} << 32;
constexpr std::uint64_t kRestCount[kOffStep + 1] = {kRestLookAround, kRestLookAround, kRestLookAround, kRestLookAround,
                                                    kRestLookAround, kRestFullWidth,  kRestHanzi,      kRestLookAround,
                                                    kRestLookAround, kRestLookAround};

// The lowest unit's packed count, or 0 when bits is empty; arithmetic rather than a branch,
// since how many such units a block holds is as good as random.
inline std::uint64_t LowestRestCount(const char16_t* block, unsigned bits, const KindTable& t) {
    const unsigned i = static_cast<unsigned>(std::countr_zero(bits | 0x10000u)) & 15;
    return kRestCount[t.kind[block[i]]] & (std::uint64_t{0} - (bits != 0));
}

inline std::uint64_t RestCounts(const char16_t* block, unsigned rest, const KindTable& t) {
    std::uint64_t sum = 0;
    for (int k = 0; k < 3; ++k) {
        sum += LowestRestCount(block, rest, t);
        rest &= rest - 1;
    }
    for (; rest != 0; rest &= rest - 1)
        sum += kRestCount[t.kind[block[std::countr_zero(rest)]]];
    return sum;
}
#endif

} // namespace

WordCounts CountWordsUtf16(std::u16string_view text) {
    const KindTable& t = Kinds();
    const std::size_t n = text.size();
    Tally tally = {};
    std::size_t p = 0;
#ifdef MOBAN_HAVE_SSE2
    // p is always a character boundary; a block that holds a surrogate, U+007F or the like
    // is counted one character at a time, which may end a little past the block.
    BlockCounters counters(t.hanziFirst, t.hanziLast);
    while (n - p >= 16) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p + 8));
        const Block b = counters.Classify(v0, v1);
        const std::uint64_t rest = RestCounts(text.data() + p, b.rest, t);
        if (rest < kRestLookAround) {
            counters.Add(b, rest);
            p += 16;
        } else {
            for (const std::size_t end = p + 16; p < end;)
                p = CountOneChar(text, p, t, tally);
        }
    }
    counters.Finish(tally);
#endif
    while (p < n)
        p = CountOneChar(text, p, t, tally);
    WordCounts c;
    c.lowerLetters = tally[kLower];
    c.upperLetters = tally[kUpper];
    c.digits = tally[kDigit];
    c.asciiOthers = tally[kOther];
    c.fullWidthSymbols = tally[kFullWidth];
    c.hanzi = tally[kHanzi];
    return c;
}

} // namespace moban
