#include "base/utf16_positions.h"

#include <algorithm>

#include "base/gb18030.h"

namespace moban {
namespace {

using Bytes = const unsigned char*;

struct Cursor {
    std::size_t bytes = 0;
    std::size_t units = 0;
};

// Bytes and UTF-16 units of the character at i.
inline void Step(Bytes s, std::size_t n, Cursor& c) {
    const unsigned char b = s[c.bytes];
    if (b < 0x80) {
        ++c.bytes;
        ++c.units;
        return;
    }
    const std::size_t len = CharLengthAt(GbkView(reinterpret_cast<const char*>(s), n), c.bytes);
    // Only a four-byte sequence from lead byte 0x90 on can name a character above U+FFFF.
    c.units += (len == 4 && b >= 0x90 && DecodeFourByte(s + c.bytes) >= 0x10000) ? 2 : 1;
    c.bytes += len;
}

// Runs of plain ASCII go eight bytes at a time: most of a chapter's punctuation and
// line breaks are ASCII, and a long chapter is walked at every search.
inline bool AsciiBlock(Bytes s, std::size_t n, std::size_t i) {
    if (n - i < 8) return false;
    unsigned char any = 0;
    for (int k = 0; k < 8; ++k)
        any |= s[i + k];
    return any < 0x80;
}

// Walks from c to the first character boundary whose byte (or unit) count is not
// below target, leaving c on the last boundary before it in *before.
template <bool ByUnits> Cursor WalkTo(Bytes s, std::size_t n, Cursor c, std::size_t target, Cursor* before) {
    Cursor last = c;
    for (;;) {
        const std::size_t at = ByUnits ? c.units : c.bytes;
        if (at >= target || c.bytes >= n) break;
        last = c;
        if (target - at >= 8 && AsciiBlock(s, n, c.bytes)) {
            c.bytes += 8;
            c.units += 8;
            continue;
        }
        Step(s, n, c);
    }
    if (before) *before = last;
    return c;
}

template <bool FromUnits> TextRange Convert(GbkView text, TextRange range) {
    const auto* s = reinterpret_cast<Bytes>(text.data());
    const std::size_t n = text.size();
    Cursor before;
    Cursor start = WalkTo<FromUnits>(s, n, Cursor{}, range.start, &before);
    // A start inside a character moves back to the character's beginning.
    if ((FromUnits ? start.units : start.bytes) > range.start) start = before;
    // An empty range (a caret) stays empty.
    const Cursor stop = range.end <= range.start ? start : WalkTo<FromUnits>(s, n, start, range.end, nullptr);
    return FromUnits ? TextRange{start.bytes, stop.bytes} : TextRange{start.units, stop.units};
}

} // namespace

TextRange Utf16RangeToBytes(GbkView text, TextRange units) { return Convert<true>(text, units); }

TextRange ByteRangeToUtf16(GbkView text, TextRange bytes) { return Convert<false>(text, bytes); }

} // namespace moban
