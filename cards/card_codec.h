#pragma once
// The scrambled hexadecimal form of card and template values. Every byte of the text
// is XORed with a fixed keystream and written as two uppercase hex digits and a comma,
// so "ab" becomes "xx,yy,". Files written this way must read back bit for bit, so the
// keystream arithmetic is fixed; it is deliberately not a textbook cipher.
#include <string_view>

#include "base/gbk.h"

namespace moban::CardCodec {

// Three characters per byte; the empty text gives the empty value.
std::string Encode(GbkView text);

// Commas are ignored and the rest is read in pairs of hex digits (either case); an odd
// last character is one digit alone. A pair is read like a hex number that stops at its
// first character that is no hex digit ("1G" gives 0x01, "G1" gives 0x00), so any value
// gives some bytes and never reads outside the input.
GbkString Decode(std::string_view value);

} // namespace moban::CardCodec
