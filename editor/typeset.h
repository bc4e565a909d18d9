#pragma once
// One-click typesetting of chapter text (一键排版), on GBK bytes:
// - each paragraph (a line with anything but spaces) starts with two full-width spaces;
//   ASCII spaces, tabs and full-width spaces (and a stray CR) at both ends of a line go first;
// - lines with nothing but spaces go; between two paragraphs come none or exactly one
//   empty line, none before the first or after the last;
// - a half-width , . ? ! : ; right after a Chinese character becomes ，。？！：；
//   but one after a Latin letter or digit (a URL, 3.14, "Mr. Li") stays, and so does a
//   run of dots (an ellipsis typed as "...") and a dot before a letter or digit;
// - every other character stays, in its order. Each line keeps its own line end (CR LF
//   or LF); an empty line put between paragraphs takes the line end of the one before.
// Typesetting typeset text changes nothing.
#include "base/gbk.h"

namespace moban {

// The two full-width spaces (U+3000 U+3000) a paragraph starts with, in GBK.
inline constexpr GbkView kParagraphIndent = "\xA1\xA1\xA1\xA1";

GbkString Typeset(GbkView text, bool blankLineBetween);

} // namespace moban
