#pragma once
// Find and replace on the chapter text. Matching steps over the text a character at a
// time by the code page's own boundaries (a lead byte 0x81-0xFE with its trail byte, a
// GB18030 four-byte character whole, the euro sign 0x80 alone), so an occurrence always
// begins and ends on character boundaries counted from where the scan starts. Ignoring case folds the
// ASCII letters A-Z and a-z of single-byte characters only: the trail byte of a
// double-byte character is never folded, so no other hanzi is ever matched.
#include <cstddef>
#include <optional>

#include "base/gbk.h"
#include "base/gbk_search.h"

namespace moban {

// The next occurrence from the editor's selection (0-based start and length), as a
// 1-based byte position. Downward: the first occurrence at or after selStart +
// selLength, scanning from there. Upward: the last occurrence lying wholly before
// selStart, scanning from the start of the text. No wrap-around; an empty needle
// finds nothing.
std::optional<std::size_t> FindNext(GbkView text, std::size_t selStart, std::size_t selLength, GbkView needle,
                                    bool downward, bool ignoreCase);

// The text with `length` bytes from the 1-based `position` replaced; a length
// reaching past the end replaces up to the end. A position outside the text
// (0, or past the last byte) leaves the text as it is.
GbkString ReplaceAt(GbkView text, std::size_t position, std::size_t length, GbkView replacement);

// "替换" with the occurrence remembered by the last search: the replaced text, or
// nullopt when nothing is remembered or the text at that position is no longer an
// occurrence of the needle (the author edited the chapter since), so a stale position
// can never cut a character in half or replace the wrong words.
std::optional<GbkString> ReplaceFound(GbkView text, std::optional<std::size_t> remembered, GbkView needle,
                                      GbkView replacement, bool ignoreCase);

// Every occurrence, scanning from the first byte and continuing after each replaced
// match, so "aa" by "b" in "aaa" gives "ba". An empty needle leaves the text unchanged.
GbkString ReplaceAll(GbkView text, GbkView needle, GbkView replacement, bool ignoreCase);
// The same, and `position` (a byte position in text) follows its character into the new
// text; a position inside a replaced occurrence (not on its
// first byte) moves to the end of its replacement.
GbkString ReplaceAll(GbkView text, GbkView needle, GbkView replacement, bool ignoreCase, std::size_t& position);

} // namespace moban
