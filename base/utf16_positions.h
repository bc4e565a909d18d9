#pragma once
// Positions in a GBK text and in its UTF-16 form, as an edit box counts them. A one- or
// two-byte character is one UTF-16 unit; a four-byte GB18030 character is one unit in
// the Basic Multilingual Plane and a surrogate pair (two units) above it. Converted
// ranges are widened to whole characters, so a selection never cuts one in half.
#include <cstddef>

#include "base/gbk.h"

namespace moban {

struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TextRange&) const = default;
};

// The UTF-16 range [start, end) of the text's UTF-16 form as bytes of the GBK text:
// the start moves back and the end forward to character boundaries; both are clamped
// to the text.
TextRange Utf16RangeToBytes(GbkView text, TextRange units);

// The byte range [start, end) of the GBK text as UTF-16 units of its UTF-16 form,
// widened the same way.
TextRange ByteRangeToUtf16(GbkView text, TextRange bytes);

} // namespace moban
