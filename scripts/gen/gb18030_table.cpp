// Generates base/gb18030_table.cpp from glibc's GB18030 and CP936 converters:
//   g++ -O2 -o /tmp/gb18030_table scripts/gen/gb18030_table.cpp && /tmp/gb18030_table > base/gb18030_table.cpp
// The output holds (1) the ranges of the four-byte area below U+10000, each a run of
// consecutive four-byte indexes mapped to consecutive code points, and (2) the same kind
// of runs for the two-byte codes of GB18030 that the CP936 converter does not know.
//
// glibc follows GB18030-2022, which moved 24 two-byte codes from private-use code points to
// standard ones and left the private-use ones without any form. Windows code page 936 still
// reads those codes as the private-use code points, and text decoded that way holds them, so
// the table keeps the earlier mapping for them: each code stands for its private-use code
// point, and a displaced standard code point below U+10000 takes back the four-byte form it
// had, the index that continues the run before it (four-byte forms follow code point order).
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

bool Decode(iconv_t cd, const unsigned char* in, std::size_t n, std::uint32_t& cp) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char inBuf[4];
    for (std::size_t i = 0; i < n; ++i)
        inBuf[i] = static_cast<char>(in[i]);
    char outBuf[16];
    char* ip = inBuf;
    char* op = outBuf;
    std::size_t il = n, ol = sizeof outBuf;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return false;
    if (op - outBuf != 4) return false;
    cp = *reinterpret_cast<std::uint32_t*>(outBuf);
    return true;
}

struct Range {
    std::uint32_t index;
    std::uint32_t codePoint;
    std::uint32_t count;
};

// Two-byte code (lead << 8 | trail) -> the private-use code point code page 936 reads it as.
struct PrivateUsePair {
    unsigned code;
    std::uint32_t privateUse;
};
constexpr PrivateUsePair kCp936PrivateUse[] = {
    {0xA6D9, 0xE78D}, {0xA6DA, 0xE78E}, {0xA6DB, 0xE78F}, {0xA6DC, 0xE790}, {0xA6DD, 0xE791}, {0xA6DE, 0xE792},
    {0xA6DF, 0xE793}, {0xA6EC, 0xE794}, {0xA6ED, 0xE795}, {0xA6F3, 0xE796}, {0xFE51, 0xE816}, {0xFE52, 0xE817},
    {0xFE53, 0xE818}, {0xFE59, 0xE81E}, {0xFE61, 0xE826}, {0xFE66, 0xE82B}, {0xFE67, 0xE82C}, {0xFE6C, 0xE831},
    {0xFE6D, 0xE832}, {0xFE76, 0xE83B}, {0xFE7E, 0xE843}, {0xFE90, 0xE854}, {0xFE91, 0xE855}, {0xFEA0, 0xE864},
};

const PrivateUsePair* Cp936PrivateUse(unsigned lead, unsigned trail) {
    for (const PrivateUsePair& p : kCp936PrivateUse) {
        if (p.code == (lead << 8 | trail)) return &p;
    }
    return nullptr;
}

void AppendRun(std::vector<Range>& ranges, std::uint32_t index, std::uint32_t codePoint) {
    if (!ranges.empty()) {
        Range& last = ranges.back();
        if (last.index + last.count == index && last.codePoint + last.count == codePoint) {
            ++last.count;
            return;
        }
    }
    ranges.push_back({index, codePoint, 1});
}

} // namespace

int main() {
    iconv_t gb = iconv_open("UTF-32LE", "GB18030");
    iconv_t cp936 = iconv_open("UTF-32LE", "CP936");
    if (gb == (iconv_t)-1 || cp936 == (iconv_t)-1) return 1;

    const std::uint32_t kBmpFourByteCount = 39420; // 0x81308130 .. 0x8439FE39
    std::vector<std::uint32_t> byIndex(kBmpFourByteCount, 0);
    for (std::uint32_t idx = 0; idx < kBmpFourByteCount; ++idx) {
        unsigned char b[4];
        std::uint32_t v = idx;
        b[3] = static_cast<unsigned char>(0x30 + v % 10);
        v /= 10;
        b[2] = static_cast<unsigned char>(0x81 + v % 126);
        v /= 126;
        b[1] = static_cast<unsigned char>(0x30 + v % 10);
        v /= 10;
        b[0] = static_cast<unsigned char>(0x81 + v);
        std::uint32_t cp;
        if (Decode(gb, b, 4, cp) && cp < 0x10000) byIndex[idx] = cp;
    }

    // Runs over the two-byte index (lead - 0x81) * 190 + trail position, 0x7F skipped.
    std::vector<Range> extras;
    std::vector<std::uint32_t> displaced;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            unsigned char b[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            std::uint32_t viaGb, viaCp;
            if (!Decode(gb, b, 2, viaGb)) continue;
            if (Decode(cp936, b, 2, viaCp)) continue;
            if (const PrivateUsePair* p = Cp936PrivateUse(lead, trail)) {
                if (viaGb < 0x10000) displaced.push_back(viaGb);
                viaGb = p->privateUse;
            }
            AppendRun(extras, (lead - 0x81) * 190 + (trail - 0x40) - (trail > 0x7F ? 1 : 0), viaGb);
        }
    }

    // Ranges of the four-byte area as glibc has it, to find where each displaced code point continues a run.
    std::vector<Range> glibcRanges;
    for (std::uint32_t idx = 0; idx < kBmpFourByteCount; ++idx) {
        if (byIndex[idx] != 0) AppendRun(glibcRanges, idx, byIndex[idx]);
    }
    for (std::uint32_t cp : displaced) {
        const Range* before = nullptr;
        for (const Range& r : glibcRanges) {
            if (r.codePoint < cp && (!before || r.codePoint > before->codePoint)) before = &r;
        }
        std::uint32_t idx = before ? before->index + (cp - before->codePoint) : kBmpFourByteCount;
        if (idx >= kBmpFourByteCount || byIndex[idx] != 0) {
            std::fprintf(stderr, "no free four-byte form for U+%04X\n", cp);
            return 1;
        }
        byIndex[idx] = cp;
    }
    std::vector<Range> ranges;
    for (std::uint32_t idx = 0; idx < kBmpFourByteCount; ++idx) {
        if (byIndex[idx] != 0) AppendRun(ranges, idx, byIndex[idx]);
    }

    std::printf("// Generated by scripts/gen/gb18030_table.cpp from the GB18030 mapping; do not edit.\n");
    std::printf("#include \"base/gb18030_table.h\"\n\nnamespace moban {\n\n");
    std::printf("const Gb18030Range kGb18030BmpRanges[] = {\n");
    for (const Range& r : ranges)
        std::printf("    {%u, 0x%04X, %u},\n", r.index, r.codePoint, r.count);
    std::printf(
        "};\nconst std::size_t kGb18030BmpRangeCount = sizeof kGb18030BmpRanges / sizeof kGb18030BmpRanges[0];\n\n");
    std::printf("const Gb18030Range kGb18030ExtraPairRanges[] = {\n");
    for (const Range& r : extras)
        std::printf("    {%u, 0x%04X, %u},\n", r.index, r.codePoint, r.count);
    std::printf("};\nconst std::size_t kGb18030ExtraPairRangeCount =\n"
                "    sizeof kGb18030ExtraPairRanges / sizeof kGb18030ExtraPairRanges[0];\n\n");
    std::printf("} // namespace moban\n");
    return 0;
}
