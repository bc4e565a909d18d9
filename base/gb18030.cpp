/*
 * Converts between Unicode code points and GB18030 bytes, covering the four-byte forms and the
 * two-byte codes beyond CP936. Decoding turns the bytes into a linear index and looks it up in
 * ranges sorted by index. Encoding searches copies of the same ranges sorted by code point; these
 * copies are built once on first use. Supplementary-plane characters need no table: they are
 * computed from the fixed offset kSupplementaryStart.
 */
#include "base/gb18030.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/gb18030_table.h"

namespace moban {

namespace {

// ((0x90-0x81)*10*126)*10 = 15*12600 = 189000.
constexpr std::uint32_t kSupplementaryStart = 189000; // linear index of 90 30 81 30
constexpr char32_t kReplacement = 0xFFFD;

std::uint32_t LinearFourByte(const unsigned char* b) {
    // Mixed radix 10, 126, 10, counting from 81 30 81 30. For example, 81 31 81 30 gives
    // ((0*10+1)*126+0)*10 = 1260.
    return ((static_cast<std::uint32_t>(b[0] - 0x81) * 10 + (b[1] - 0x30)) * 126 + (b[2] - 0x81)) * 10 + (b[3] - 0x30);
}

void WriteFourByte(std::uint32_t linear, char* out) {
    // Inverse of LinearFourByte, peeling digits from the last byte. For example, 1260 gives 0x30,
    // then 0x81, then 0x31, then 0x81, which is 81 31 81 30.
    out[3] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    out[2] = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    out[1] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    out[0] = static_cast<char>(0x81 + linear);
}

// Looks up an index in ranges sorted by index.
char32_t ByIndex(const Gb18030Range* ranges, std::size_t count, std::uint32_t index) {
    const Gb18030Range* end = ranges + count;
    const Gb18030Range* it =
        std::upper_bound(ranges, end, index, [](std::uint32_t i, const Gb18030Range& r) { return i < r.index; });
    // No range starts at or before index; 0 is the "unmapped" answer that callers test for.
    if (it == ranges) return 0;
    --it;
    // upper_bound leaves it on the last range starting at or before index; the index maps only if
    // it falls inside that range's count.
    return index < it->index + it->count ? static_cast<char32_t>(it->codePoint + (index - it->index)) : 0;
}

// The same ranges sorted by code point, for the way back.
struct ReverseTable {
    std::vector<Gb18030Range> ranges;
    // Copies and re-sorts the ranges so Find can binary-search by code point.
    ReverseTable(const Gb18030Range* src, std::size_t count) : ranges(src, src + count) {
        std::sort(ranges.begin(), ranges.end(),
                  [](const Gb18030Range& a, const Gb18030Range& b) { return a.codePoint < b.codePoint; });
    }
    bool Find(char32_t cp, std::uint32_t& index) const {
        auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                                   [](char32_t c, const Gb18030Range& r) { return c < r.codePoint; });
        if (it == ranges.begin()) return false;
        --it;
        if (cp >= it->codePoint + it->count) return false;
        index = it->index + (cp - it->codePoint);
        return true;
    }
};

const ReverseTable& BmpReverse() {
    // A function-local static, so the sorted copy is built on the first call and shared
    // afterwards.
    static const ReverseTable table(kGb18030BmpRanges, kGb18030BmpRangeCount);
    return table;
}

const ReverseTable& ExtraReverse() {
    static const ReverseTable table(kGb18030ExtraPairRanges, kGb18030ExtraPairRangeCount);
    return table;
}

} // namespace

char32_t DecodeFourByte(const unsigned char* bytes) {
    std::uint32_t linear = LinearFourByte(bytes);
    if (linear >= kSupplementaryStart) {
        // 90 30 81 30 gives U+10000; indexes past U+10FFFF become U+FFFD.
        std::uint32_t cp = 0x10000 + (linear - kSupplementaryStart);
        return cp <= 0x10FFFF ? static_cast<char32_t>(cp) : kReplacement;
    }
    char32_t cp = ByIndex(kGb18030BmpRanges, kGb18030BmpRangeCount, linear);
    return cp != 0 ? cp : kReplacement;
}

char32_t DecodeExtraPair(unsigned char lead, unsigned char trail) {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F) return 0;
    // Asked for every two-byte character of every text, so a bitmap answers "not ours" first.
    static const std::vector<bool> listed = [] {
        std::vector<bool> bits(126 * 190);
        for (std::size_t i = 0; i < kGb18030ExtraPairRangeCount; ++i) {
            const Gb18030Range& r = kGb18030ExtraPairRanges[i];
            for (std::uint32_t k = 0; k < r.count; ++k)
                bits[r.index + k] = true;
        }
        return bits;
    }();
    // Each lead has 190 trails (0x40..0xFE without 0x7F). For example, 81 80 gives 0 + 64 - 1 =
    // 63.
    std::uint32_t index = static_cast<std::uint32_t>(lead - 0x81) * 190 + (trail - 0x40) - (trail > 0x7F ? 1 : 0);
    if (!listed[index]) return 0;
    return ByIndex(kGb18030ExtraPairRanges, kGb18030ExtraPairRangeCount, index);
}

bool EncodedByOurTable(char32_t codePoint) {
    // Every private-use code point is routed here, whether or not a table lists it.
    if (codePoint >= 0xE000 && codePoint <= 0xF8FF) return true;
    std::uint32_t index = 0;
    return codePoint >= 0x80 && codePoint < 0x10000 && BmpReverse().Find(codePoint, index);
}

std::size_t EncodeGb18030(char32_t codePoint, char* out) {
    // Surrogates and values beyond U+10FFFF are encoded as U+FFFD.
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = kReplacement;
    std::uint32_t index = 0;
    if (ExtraReverse().Find(codePoint, index)) {
        std::uint32_t trail = index % 190;
        out[0] = static_cast<char>(0x81 + index / 190);
        // Undoes the 0x7F skip: trail position 63 gives 0x40+63+1 = 0x80.
        out[1] = static_cast<char>(0x40 + trail + (trail >= 0x3F ? 1 : 0));
        return 2;
    }
    if (codePoint >= 0x10000) {
        WriteFourByte(kSupplementaryStart + (codePoint - 0x10000), out);
        return 4;
    }
    // A BMP code point missing from the table takes the index found for U+FFFD.
    if (!BmpReverse().Find(codePoint, index)) BmpReverse().Find(kReplacement, index);
    WriteFourByte(index, out);
    return 4;
}

} // namespace moban
