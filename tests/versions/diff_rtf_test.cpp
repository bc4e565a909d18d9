#include "versions/diff_rtf.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"

namespace moban {
namespace {

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// "他" is U+4ED6 (20182), "她" U+5979 (22905); "{" and "\" in the author's text are escaped.
TEST(DiffRtf, ShowsChangesWithTheirContextAndLeavesTheRestOut) {
    std::string before, after;
    for (int i = 1; i <= 20; ++i) {
        before += "line " + std::to_string(i) + "\r\n";
        after += (i == 10 ? Gbk("他{x}\\") : "line " + std::to_string(i)) + "\r\n";
    }
    before.replace(before.find("line 10\r\n"), 9, Gbk("她{x}\\\r\n"));
    const std::string rtf = DiffAsRtf(DiffLines(before, after), before, after);
    EXPECT_EQ(rtf.substr(0, 6), "{\\rtf1");
    EXPECT_EQ(rtf.back(), '}');
    EXPECT_NE(rtf.find("{\\b\\ul\\highlight5 \\u22905?}\\{x\\}\\\\\\par"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\b\\ul\\highlight6 \\u20182?}\\{x\\}\\\\\\par"), std::string::npos) << rtf;
    // Lines 8, 9, 11 and 12 around the change; 1 to 7 and 13 to 20 left out in two gaps.
    for (const char* shown : {"line 8\\par", "line 9\\par", "line 11\\par", "line 12\\par"})
        EXPECT_EQ(Occurrences(rtf, shown), 1u) << shown;
    for (const char* hidden : {"line 7\\par", "line 13\\par", "line 1\\par"})
        EXPECT_EQ(Occurrences(rtf, hidden), 0u) << hidden;
    EXPECT_EQ(Occurrences(rtf, "\\cf4 "), 2u);
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "RTF stays 7-bit";
}

TEST(DiffRtf, ManyChangesStopAtTheLimitWithACount) {
    std::string before, after;
    for (int i = 0; i < 50; ++i) {
        before += "a" + std::to_string(i) + "\n";
        after += "b" + std::to_string(i) + "\n";
    }
    DiffRtfOptions options;
    options.maxLines = 10;
    const std::string rtf = DiffAsRtf(DiffLines(before, after), before, after, options);
    EXPECT_EQ(Occurrences(rtf, "\\par"), 11u);
    // 90 of the 100 changed lines are left: "后面还有 90 行不同".
    EXPECT_NE(rtf.find(" 90 "), std::string::npos);
    // The same with a cap on the bytes shown: "a0" to "a4" take 10 bytes.
    options = {};
    options.maxBytes = 10;
    const std::string capped = DiffAsRtf(DiffLines(before, after), before, after, options);
    EXPECT_EQ(Occurrences(capped, "\\par"), 6u);
    EXPECT_NE(capped.find(" 95 "), std::string::npos);
}

} // namespace
} // namespace moban
