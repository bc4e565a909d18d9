#pragma once
// Conversions between GBK bytes (with GB18030 four-byte forms for characters GBK
// lacks), UTF-16 and UTF-8. Nothing is ever turned into "?": every Unicode scalar
// value has a GB18030 form. Malformed input bytes become U+FFFD on the way to Unicode.
#include <string>
#include <string_view>

#include "base/gbk.h"

namespace moban {

std::u16string GbkToUtf16(GbkView gbk);
GbkString Utf16ToGbk(std::u16string_view utf16);

std::string GbkToUtf8(GbkView gbk);
// Appends the UTF-8 form of gbk to out. With xml, as XML character data: &, <, >, " escaped,
// and what XML cannot hold (control characters but tab, U+FFFE, U+FFFF) left out.
void AppendGbkAsUtf8(GbkView gbk, std::string& out, bool xml = false);
GbkString Utf8ToGbk(std::string_view utf8);
// Malformed UTF-8 becomes U+FFFD, one per byte that starts no valid sequence.
std::u16string Utf8ToUtf16(std::string_view utf8);

// The system's own texts: a UTF-8 literal from the source as GBK bytes.
inline GbkString Gbk(Utf8View utf8) { return Utf8ToGbk(utf8); }

#ifdef _WIN32
// On Windows wchar_t is UTF-16; these are the boundary to the W API.
std::wstring GbkToWide(GbkView gbk);
GbkString WideToGbk(std::wstring_view wide);
// The same into a string the caller keeps: its memory is reused from one call to the next,
// which matters for multi-megabyte chapters converted at every save.
void WideToGbkInto(std::wstring_view wide, GbkString& out);
std::wstring Utf8ToWide(std::string_view utf8);
#endif

} // namespace moban
