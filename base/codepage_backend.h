#pragma once
// The platform's code page 936 converter (glibc iconv "CP936" natively, MultiByteToWideChar
// and WideCharToMultiByte with 936 on Windows). Both are strict and all-or-nothing: on false
// nothing was appended, and the caller deals with the characters one by one.
#include <string>
#include <string_view>

#include "base/gbk.h"

namespace moban {

// bytes holds only ASCII and two-byte characters.
bool PlatformGbkToUtf16(GbkView bytes, std::u16string& out);
// text holds no surrogates.
bool PlatformUtf16ToGbk(std::u16string_view text, GbkString& out);

// The conversions made of the platform's converter and our GB18030 code alone, appending to
// out. They define the mapping: the lookup tables are filled from them and hand them every
// character the tables do not hold.
void ReferenceGbkToUtf16(GbkView gbk, std::u16string& out);
void ReferenceUtf16ToGbk(std::u16string_view utf16, GbkString& out);

} // namespace moban
