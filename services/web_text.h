#pragma once
// What the start-up checks take from the three web pages: the page decoding and the
// cuts between fixed markers. The HTTP reading itself lives with the checks.
#include <optional>
#include <string>
#include <string_view>

#include "base/gbk.h"

namespace moban {

// Page bytes to GBK text: percent escapes ("%" and two hexadecimal digits, either case)
// become the byte they name, "+" stays "+", and a "%" without two hexadecimal digits
// after it is kept as it is; the result is read as UTF-8 and converted to GBK, with the
// characters GBK lacks in their GB18030 four-byte form.
GbkString DecodeWebText(std::string_view bytes);

// The characters "0" to "9" of the GBK text, in order (never bytes inside a character).
std::string ExtractDigits(std::string_view text);

// The usage counter label (UTF-8): "使用次数：" followed by the digits of the 100 bytes
// that begin at the first "浏览" of the decoded usage page (none when it is missing).
std::string UsageCounterText(GbkView usagePage);

// The version the download page announces: the text between the first "|" and the
// first following titleEnd (the download site's title ending, as GBK). nullopt when
// either marker is missing or titleEnd is empty: an unreadable page is no news.
std::optional<GbkString> AnnouncedVersion(GbkView downloadPage, GbkView titleEnd);

// Whether to ask "发现新版本是否更新？": a version was announced, it is not empty, and
// it differs, byte for byte, from the version the program shows.
bool ShouldOfferUpdate(const std::optional<GbkString>& announced, GbkView shownVersion);

// The notice of the decoded notice page: the text after the "提示信息…<p>" start marker
// up to the following "</p> </div>", markup included; nullopt when a marker is missing.
std::optional<GbkString> CutNotice(GbkView noticePage);

// The notice to show the author: the cut notice, except the placeholder "测试测试".
std::optional<GbkString> NoticeToShow(GbkView noticePage);

// The notice as the message box shows it (UTF-8, plain text, never interpreted): at most
// kNoticeShownChars characters, a longer one cut there and ended with "…".
inline constexpr std::size_t kNoticeShownChars = 2000;
std::string NoticeBoxText(GbkView notice);

} // namespace moban
