/*
 * Turns raw page bytes into GBK text and cuts out of it what the start-up checks need: the usage
 * count, the announced version and the author's notice. Every cut finds fixed markers with
 * FindChars and yields nullopt, or an empty count, when a marker is absent.
 */
#include "services/web_text.h"

#include "base/codepage.h"
#include "base/gbk_search.h"

namespace moban {
namespace {

// Returns -1 for any character that is not a hexadecimal digit, which the decoder below takes as
// no escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::size_t kCounterSpan = 100;

} // namespace

GbkString DecodeWebText(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size()) {
            const int high = HexValue(bytes[i + 1]);
            const int low = HexValue(bytes[i + 2]);
            if (high >= 0 && low >= 0) {
                // For example "%E4" gives high 14 and low 4, so byte 228 (0xE4) is appended and
                // the two digits are skipped.
                utf8 += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        utf8 += bytes[i];
    }
    // Escaped bytes are gathered first and converted together, so a character written as several
    // escapes, such as the three of one UTF-8 character, decodes as one.
    return Utf8ToGbk(utf8);
}

std::string ExtractDigits(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

std::string UsageCounterText(GbkView usagePage) {
    const std::size_t at = FindChars(usagePage, Gbk("浏览"));
    // substr stops at the page's end, so a marker near the end gives fewer than 100 bytes; after
    // "浏览 1,234" the label ends in "1234".
    const std::string counter = at == GbkView::npos ? std::string() : ExtractDigits(usagePage.substr(at, kCounterSpan));
    return "使用次数：" + counter;
}

std::optional<GbkString> AnnouncedVersion(GbkView downloadPage, GbkView titleEnd) {
    if (titleEnd.empty()) return std::nullopt;
    const std::size_t bar = FindChars(downloadPage, "|");
    if (bar == GbkView::npos) return std::nullopt;
    // The search starts past the bar, so the title ending counts only when it follows it.
    const std::size_t end = FindChars(downloadPage, titleEnd, bar + 1);
    if (end == GbkView::npos) return std::nullopt;
    return GbkString(downloadPage.substr(bar + 1, end - bar - 1));
}

bool ShouldOfferUpdate(const std::optional<GbkString>& announced, GbkView shownVersion) {
    return announced && *announced != shownVersion;
}

std::optional<GbkString> CutNotice(GbkView noticePage) {
    const GbkString start =
        Gbk("提示信息</h2>  </div>  <div id=content class=\"content mod-cs-content text-content clearfix\"> <p>");
    const std::size_t at = FindChars(noticePage, start);
    if (at == GbkView::npos) return std::nullopt;
    // The cut begins after the whole start marker, so none of the marker is in the notice.
    const std::size_t from = at + start.size();
    const std::size_t end = FindChars(noticePage, "</p> </div>", from);
    if (end == GbkView::npos) return std::nullopt;
    return GbkString(noticePage.substr(from, end - from));
}

std::optional<GbkString> NoticeToShow(GbkView noticePage) {
    std::optional<GbkString> notice = CutNotice(noticePage);
    if (notice && *notice == Gbk("测试测试")) return std::nullopt;
    return notice;
}

} // namespace moban
