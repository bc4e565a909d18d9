#pragma once
// GBK (code page 936) byte strings. Characters GBK lacks are stored in their
// GB18030 four-byte form, so a string may hold 1-, 2- and 4-byte characters.
// Positions and lengths always count bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace moban {

// Author text, file contents and paths inside the program. Never UTF-8.
using GbkString = std::string;
using GbkView = std::string_view;
// The system's own texts as written in the source (UTF-8 literals).
using Utf8View = std::string_view;

// A byte that starts a multi-byte character (0x81..0xFE).
constexpr bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Length in bytes of the character that starts at pos: 1, 2 or 4, never past the end.
std::size_t CharLengthAt(GbkView text, std::size_t pos);

// Position of the character after the one at pos (text.size() at most).
inline std::size_t NextCharPos(GbkView text, std::size_t pos) { return pos + CharLengthAt(text, pos); }

// Byte position of the first single-byte character c at or after pos, stepping by
// whole characters so a trail byte equal to c is never taken; npos when absent.
std::size_t FindByteChar(GbkView text, char c, std::size_t pos = 0);
// Byte position of the last single-byte character c, stepping by whole characters; npos when absent.
std::size_t FindLastByteChar(GbkView text, char c);

// ASCII-only lower case; multi-byte characters are left untouched.
GbkString AsciiLower(GbkView text);

// True when a character starts at byte pos (pos == text.size() counts as one).
inline bool IsCharBoundary(GbkView text, std::size_t pos) {
    std::size_t at = 0;
    while (at < pos)
        at = NextCharPos(text, at);
    return at == pos;
}

// Suffix tests. A trail byte can equal "^" or "\", so a byte comparison at the end is
// only trusted when it starts on a character boundary.
// True when the text's last character is the single-byte character c.
inline bool EndsWithChar(GbkView text, char c) { return !text.empty() && FindLastByteChar(text, c) == text.size() - 1; }
// True when text ends with suffix and the suffix starts on a character boundary.
inline bool EndsWithWhole(GbkView text, GbkView suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix &&
           IsCharBoundary(text, text.size() - suffix.size());
}

} // namespace moban
