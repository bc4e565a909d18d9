/*
 * Windows side of the code page 936 conversions. The two platform calls first ask for the output
 * length, then convert into the grown string, and shrink back on any mismatch, so false appends
 * nothing. The wide-string entry points convert GBK through the table-driven appenders and UTF-8
 * through Utf8ToUtf16.
 */
#include <windows.h>

#include "base/codepage.h"
#include "base/codepage_backend.h"
#include "base/codepage_tables.h"

namespace moban {

namespace {
// Always 936 by number: the program must not depend on the system's ANSI code page.
constexpr UINT kGbkCodePage = 936;
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W API takes UTF-16");
} // namespace

bool PlatformGbkToUtf16(GbkView bytes, std::u16string& out) {
    // Empty input returns true at once, because a zero-length call would return 0 and read as
    // failure.
    if (bytes.empty()) return true;
    int inSize = static_cast<int>(bytes.size());
    // MB_ERR_INVALID_CHARS fails the whole call on any unmappable bytes; this call with no buffer
    // only counts the UTF-16 units.
    int n = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes.data(), inSize, nullptr, 0);
    if (n <= 0) return false;
    std::size_t old = out.size();
    out.resize(old + static_cast<std::size_t>(n));
    if (MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes.data(), inSize,
                            reinterpret_cast<wchar_t*>(out.data() + old), n) != n) {
        out.resize(old);
        return false;
    }
    return true;
}

bool PlatformUtf16ToGbk(std::u16string_view text, GbkString& out) {
    if (text.empty()) return true;
    const wchar_t* in = reinterpret_cast<const wchar_t*>(text.data());
    int inSize = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, in, inSize, nullptr, 0, nullptr, &usedDefault);
    // usedDefault means some unit had no GBK form and got the default character; with best-fit
    // look-alikes also off, that counts as failure.
    if (n <= 0 || usedDefault) return false;
    std::size_t old = out.size();
    out.resize(old + static_cast<std::size_t>(n));
    if (WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, in, inSize, out.data() + old, n, nullptr,
                            &usedDefault) != n ||
        usedDefault) {
        out.resize(old);
        return false;
    }
    return true;
}

std::wstring GbkToWide(GbkView gbk) {
    std::wstring out;
    AppendGbkAsUtf16(gbk, out);
    return out;
}

GbkString WideToGbk(std::wstring_view wide) {
    GbkString out;
    AppendUtf16AsGbk(wide.data(), wide.size(), out);
    return out;
}

void WideToGbkInto(std::wstring_view wide, GbkString& out) {
    out.clear();
    AppendUtf16AsGbk(wide.data(), wide.size(), out);
}

std::wstring Utf8ToWide(std::string_view utf8) {
    std::u16string u = Utf8ToUtf16(utf8);
    // The unit-by-unit copy is exact because wchar_t is asserted to have the size of char16_t.
    return std::wstring(u.begin(), u.end());
}

} // namespace moban
