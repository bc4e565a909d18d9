#pragma once
// Our own half of the GBK conversion: the GB18030 four-byte forms and the two-byte
// codes the platform's code page 936 lacks. Used by the conversions on both backends.
#include <cstddef>

namespace moban {

// Code point of a well-formed four-byte sequence, or U+FFFD when it maps to nothing.
char32_t DecodeFourByte(const unsigned char* bytes);
// Code point of a two-byte code that glibc's CP936 lacks, or 0 for any other code. These
// codes are decoded by our table on both backends, the 24 that Windows code page 936 reads as
// private-use code points as it does.
char32_t DecodeExtraPair(unsigned char lead, unsigned char trail);
// True for a code point the platform converter is not asked about: one below U+10000 that
// GB18030 writes in four bytes (code page 936 has none of them), and every private-use code
// point, which the platforms map differently.
bool EncodedByOurTable(char32_t codePoint);
// GB18030 bytes (2 or 4) of a Unicode scalar value code page 936 cannot encode, and of every
// private-use code point; returns how many bytes were written into out. A surrogate code
// point is written as U+FFFD.
std::size_t EncodeGb18030(char32_t codePoint, char* out);

} // namespace moban
