#pragma once
// The chapter's live word count: letters, digits and characters, without punctuation.
#include <cstdint>

#include "base/gbk.h"

namespace moban {

struct WordCounts {
    std::uint64_t lowerLetters = 0;
    std::uint64_t upperLetters = 0;
    std::uint64_t digits = 0;
    std::uint64_t asciiOthers = 0;      // spaces, ASCII punctuation, tabs, control bytes (not CR, LF)
    std::uint64_t fullWidthSymbols = 0; // double-byte characters of rows 0xA1..0xA3
    std::uint64_t hanzi = 0;            // every other multi-byte character

    // What the author sees: letters, digits and characters; symbols of both kinds left out.
    std::uint64_t Shown() const { return lowerLetters + upperLetters + digits + hanzi; }
    bool operator==(const WordCounts&) const = default;
};

// A byte of 127 or more starts a two-byte character, so the byte 127 and a lone
// lead byte at the end count once. A lead byte 0x81..0xFE followed by 0x30..0x39
// starts a GB18030 four-byte character, counted once as hanzi (fewer bytes when the
// text ends early). Runs on every keystroke, so it counts sixty-four bytes at a time
// with the widest vectors the processor has, stepping one character at a time only
// through the rare windows holding a four-byte character or a second byte below 127.
WordCounts CountWords(GbkView text);

// The forms CountWords picks from by the processor it runs on, named for the tests and
// benchmarks: one character at a time, SSE2 (every x86-64) and AVX2.
enum class CountPath { Stepping, Sse2, Avx2 };

// Whether this build on this processor has the form.
bool CountPathRuns(CountPath path);

// CountWords through the given form, which must run here.
WordCounts CountWordsBy(CountPath path, GbkView text);

// One byte at a time, the definition as written: the yardstick for the fast forms.
WordCounts CountWordsReference(GbkView text);

} // namespace moban
