#pragma once
// Suffix tests on GBK text. A trail byte can equal "^" or "\", so a byte comparison
// at the end is only trusted when it starts on a character boundary.
#include "base/gbk.h"

namespace moban {

// True when the text's last character is the single-byte character c.
inline bool EndsWithChar(GbkView text, char c) {
    return !text.empty() && FindLastByteChar(text, c) == text.size() - 1;
}

// True when a character starts at byte pos (pos == text.size() counts as one).
inline bool IsCharBoundary(GbkView text, std::size_t pos) {
    std::size_t at = 0;
    while (at < pos)
        at = NextCharPos(text, at);
    return at == pos;
}

// True when text ends with suffix and the suffix starts on a character boundary.
inline bool EndsWithWhole(GbkView text, GbkView suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix &&
           IsCharBoundary(text, text.size() - suffix.size());
}

} // namespace moban
