#pragma once
// Table-driven conversions for whole chapters. The platform converters cost about 10 ms per
// megabyte, so the common characters are looked up in tables filled once from the reference
// conversions; every character the tables do not hold (four-byte forms, surrogates, malformed
// bytes) is handed to the reference conversion on its own. Both conversions are stateless and
// split the text into the same characters, so the output is the reference's, byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/codepage_backend.h"
#include "base/gbk.h"

namespace moban {

constexpr unsigned kPairTrailFirst = 0x40;
constexpr unsigned kPairTrailCount = 0xFF - kPairTrailFirst;

struct CodepageTables {
    // UTF-16 code unit -> its bytes: a value below 0x100 is one byte, any other is
    // lead << 8 | trail. 0: ask the reference.
    std::uint16_t toGbk[0x10000];
    // Two-byte code (lead 0x81-0xFE, trail 0x40-0xFE) -> its one UTF-16 code unit. 0: ask the reference.
    char16_t toUtf16[126 * kPairTrailCount];
};

// Filled at the first call, which costs a conversion of every code unit and two-byte code.
const CodepageTables& GetCodepageTables();

// Appends the UTF-16 form of gbk to out (char16_t, or wchar_t on Windows).
template <typename Char> void AppendGbkAsUtf16(GbkView gbk, std::basic_string<Char>& out) {
    const char16_t* table = GetCodepageTables().toUtf16;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(gbk.data());
    const std::size_t n = gbk.size();
    // Kept true: room for at least one unit per byte still to come, which the table path never exceeds.
    std::size_t at = out.size();
    out.resize(at + n);
    std::u16string slow;
    for (std::size_t pos = 0; pos < n;) {
        unsigned char b = in[pos];
        if (b < 0x80) {
            out[at++] = static_cast<Char>(b);
            ++pos;
            continue;
        }
        if (b >= 0x81 && b <= 0xFE && pos + 1 < n && in[pos + 1] >= kPairTrailFirst && in[pos + 1] != 0xFF) {
            char16_t u = table[(b - 0x81) * kPairTrailCount + (in[pos + 1] - kPairTrailFirst)];
            if (u != 0) {
                out[at++] = static_cast<Char>(u);
                pos += 2;
                continue;
            }
        }
        std::size_t len = CharLengthAt(gbk, pos);
        slow.clear();
        ReferenceGbkToUtf16(gbk.substr(pos, len), slow);
        pos += len;
        if (at + slow.size() + (n - pos) > out.size()) out.resize(at + slow.size() + (n - pos));
        for (char16_t u : slow)
            out[at++] = static_cast<Char>(u);
    }
    out.resize(at);
}

// Appends the GBK form of the n UTF-16 code units at text (char16_t, or wchar_t on Windows) to out.
template <typename Char> void AppendUtf16AsGbk(const Char* text, std::size_t n, GbkString& out) {
    const std::uint16_t* table = GetCodepageTables().toGbk;
    // Kept true: room for two bytes per code unit still to come, which the table path never exceeds.
    std::size_t at = out.size();
    out.resize(at + 2 * n);
    GbkString slow;
    for (std::size_t pos = 0; pos < n;) {
        char16_t u = static_cast<char16_t>(text[pos]);
        if (u < 0x80) {
            out[at++] = static_cast<char>(u);
            ++pos;
            continue;
        }
        if (std::uint16_t bytes = table[u]; bytes != 0) {
            if (bytes >= 0x100) out[at++] = static_cast<char>(bytes >> 8);
            out[at++] = static_cast<char>(bytes & 0xFF);
            ++pos;
            continue;
        }
        char16_t piece[2] = {u, 0};
        std::size_t len = 1;
        if (u >= 0xD800 && u <= 0xDBFF && pos + 1 < n) {
            piece[1] = static_cast<char16_t>(text[pos + 1]);
            if (piece[1] >= 0xDC00 && piece[1] <= 0xDFFF) len = 2;
        }
        slow.clear();
        ReferenceUtf16ToGbk(std::u16string_view(piece, len), slow);
        pos += len;
        if (at + slow.size() + 2 * (n - pos) > out.size()) out.resize(at + slow.size() + 2 * (n - pos));
        for (char c : slow)
            out[at++] = c;
    }
    out.resize(at);
}

} // namespace moban
