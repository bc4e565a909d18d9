/*
 * Tests the GBK text helpers for web pages. DecodeWebText percent-decodes bytes and converts UTF-8
 * to GBK. UsageCounterText and ExtractDigits read a counter near a word. AnnouncedVersion and
 * ShouldOfferUpdate read a version from a page title and decide whether to offer it. NoticeToShow,
 * CutNotice and NoticeBoxText cut a notice out of a page and trim it for display. Most tests are
 * tables whose `what` text is streamed into the failure message to name the failing case.
 */
#include "services/web_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"

namespace moban {
namespace {

// Escapes in either case decode to the same bytes, and a literal "+" stays a plus rather than
// becoming a space. A "%" without two hex digits after it passes through unchanged, so "%4" at the
// end is kept. The last case expects a four-byte GBK sequence for a character GBK cannot hold, not
// a replacement.
TEST(DecodeWebText, PercentDecodesThenConvertsUtf8ToGbk) {
    const struct {
        const char* what;
        std::string bytes;
        std::string want;
    } cases[] = {
        {"escapes in upper case", "%E6%B5%8F%E8%A7%88", Gbk("浏览")},
        {"escapes in lower case", "%e6%b5%8f%e8%a7%88", Gbk("浏览")},
        {"plain UTF-8 and a plus", "浏览+(12)", Gbk("浏览+(12)")},
        {"a percent without two hex digits stays", "100% %zz %4", "100% %zz %4"},
        {"an escape for a plain byte", "%41%2b", "A+"},
        {"character outside GBK keeps its four-byte form", "%F0%9F%98%80", "\x94\x39\xFC\x36"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeWebText(c.bytes), c.want) << c.what;
}

// The result is always the fixed prefix, even when no word is found or the page is empty. After
// the prefix come the digits found in the 100 bytes that start at the word, so "1234" and "5" join
// into "12345".
TEST(UsageCounterText, DigitsOfTheHundredBytesFromTheWord) {
    // 120 bytes of filler is longer than the 100-byte window, so the trailing "99" starts past it
    // and is not counted.
    const std::string filler(120, 'x');
    const struct {
        const char* what;
        std::string page;
        std::string want;
    } cases[] = {
        {"counter after the word", Gbk("标题 42 浏览(1234) 评论"), "使用次数：1234"},
        {"other digits nearby are appended", Gbk("浏览(1234) 评论(5)"), "使用次数：12345"},
        {"digits past 100 bytes are not", Gbk("浏览(7)") + filler + "99", "使用次数：7"},
        {"no word", Gbk("阅读(1234)"), "使用次数："},
        {"empty page", "", "使用次数："},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsageCounterText(c.page), c.want) << c.what;
    // Only ASCII digits are kept, in order. The second check matters because 0x31 and 0x37 are the
    // ASCII codes of '1' and '7'. The result "56" shows that ExtractDigits steps over whole
    // multi-byte characters instead of scanning single bytes.
    EXPECT_EQ(ExtractDigits("a1b2-3.4"), "1234");
    // U+FFFD, what broken UTF-8 decodes to, is 84 31 A4 37 in GB18030: no digits.
    EXPECT_EQ(ExtractDigits("5\x84\x31\xA4\x37"
                            "6"),
              "56");
}

TEST(AnnouncedVersion, TextBetweenTheBarAndTheTitleEnding) {
    const GbkString shown = Gbk("青灯墨伴 v1.7 测试版");
    const GbkString ending = Gbk("_某某下载站");
    // Each page is "<title>", the GBK word with its bar, the version text, the ending and
    // "</title>". The expected version is exactly the text between the bar and the ending.
    auto page = [&](const std::string& version) { return "<title>" + Gbk("墨伴|") + version + ending + "</title>"; };

    EXPECT_EQ(AnnouncedVersion(page(shown), ending), shown);
    EXPECT_FALSE(ShouldOfferUpdate(AnnouncedVersion(page(shown), ending), shown));
    // Equal text and empty text offer nothing, while a different version string does.
    EXPECT_TRUE(ShouldOfferUpdate(AnnouncedVersion(page(Gbk("青灯墨伴 v1.8")), ending), shown));
    // An empty announcement is no newer version.
    EXPECT_FALSE(ShouldOfferUpdate(AnnouncedVersion(page(""), ending), shown));
    // A GBK character whose trail byte is "|" is not the bar.
    EXPECT_EQ(AnnouncedVersion("\x81|" + page("v2"), ending), "v2");

    // Nothing to compare: no question.
    EXPECT_EQ(AnnouncedVersion("", ending), std::nullopt);
    // There is no bar here, so there is no version.
    EXPECT_EQ(AnnouncedVersion("<title>" + shown + ending, ending), std::nullopt);
    // There is no ending here, so the text after the bar is not taken.
    EXPECT_EQ(AnnouncedVersion("<title>|" + shown, ending), std::nullopt);
    // The ending comes before the title and bar, so it does not count as the end of the title.
    EXPECT_EQ(AnnouncedVersion(ending + "<title>|" + shown, ending), std::nullopt);
    // An empty ending always yields nullopt.
    EXPECT_EQ(AnnouncedVersion(page(shown), ""), std::nullopt);
    EXPECT_FALSE(ShouldOfferUpdate(std::nullopt, shown));
}

TEST(NoticeToShow, CutsBetweenTheMarkers) {
    const std::string start =
        Gbk("提示信息</h2>  </div>  <div id=content class=\"content mod-cs-content text-content clearfix\"> <p>");
    // This pins the start marker's GBK byte length at 96, so any change to the literal or to its
    // conversion fails here before the cases run.
    ASSERT_EQ(start.size(), 96u);
    const std::string end = "</p> </div>";
    // A second "<p>x" and end marker follow each notice, so the cut must stop at the first full
    // end marker after the start. A lone "</p>" inside the notice, as in the markup case, does not
    // end it.
    auto page = [&](const std::string& notice) { return "<html>" + start + notice + end + "<p>x" + end; };

    const struct {
        const char* what;
        std::string page;
        std::optional<std::string> want;
    } cases[] = {
        {"a notice", page(Gbk("新版本已发布")), Gbk("新版本已发布")},
        {"markup is kept", page("<b>a</b></p><p>b"), "<b>a</b></p><p>b"},
        {"an empty notice is shown", page(""), ""},
        {"the placeholder is not", page(Gbk("测试测试")), std::nullopt},
        {"no start marker", Gbk("提示信息") + end, std::nullopt},
        {"no end marker", start + Gbk("公告"), std::nullopt},
        {"empty page", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoticeToShow(c.page), c.want) << c.what;
    // CutNotice still returns the placeholder text that NoticeToShow turns into nullopt.
    EXPECT_EQ(CutNotice(page(Gbk("测试测试"))), Gbk("测试测试"));
}

// NoticeBoxText returns UTF-8. A notice longer than kNoticeShownChars characters is cut and given
// "…".
TEST(NoticeBoxText, CutsLongNoticesOnWholeCharacters) {
    EXPECT_EQ(NoticeBoxText(Gbk("<b>公告</b>")), "<b>公告</b>");
    const GbkString hanzi = Gbk("字");
    GbkString exact;
    // Exactly kNoticeShownChars two-byte characters fit without a cut.
    for (std::size_t i = 0; i < kNoticeShownChars; ++i)
        exact += hanzi;
    EXPECT_EQ(NoticeBoxText(exact), GbkToUtf8(exact));
    // One more character, a four-byte one: cut before it, never inside it.
    EXPECT_EQ(NoticeBoxText(exact + Gbk("\xF0\xA0\x80\x80")), GbkToUtf8(exact) + "…");
    // The leading "a" takes one character slot, so the last two-byte hanzi is dropped. This shows
    // the limit counts characters, not bytes.
    EXPECT_EQ(NoticeBoxText("a" + exact), "a" + GbkToUtf8(exact.substr(0, exact.size() - 2)) + "…");
}

} // namespace
} // namespace moban
