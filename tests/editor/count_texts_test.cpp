/*
 * Checks the word-count status texts: the label built around a count, the leading decimal number
 * read from a typed target, and the remaining distance to that target along with whether the count
 * has gone past it.
 */
#include "editor/count_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "editor/number_text.h"

namespace moban {
namespace {

TEST(CountLabelText, WrapsTheCount) {
    EXPECT_EQ(CountLabelText(0), "当前字数： 0 字(不包括符号)");
    EXPECT_EQ(CountLabelText(123456), "当前字数： 123456 字(不包括符号)");
}

// ReadNumber skips leading spaces and tabs, takes an optional sign, digits and one decimal point,
// and stops at the first other byte. It reads no exponent or hex, so 1e3 gives 1 and 0x10 gives 0.
// Full-width digits, and 400 nines (more than a double can hold), also read 0.
TEST(ReadNumber, TakesTheLeadingDecimalNumber) {
    const struct {
        std::string text;
        double want;
    } cases[] = {
        {"3000", 3000},
        {" \t3000", 3000},
        {"+7", 7},
        {"-12", -12},
        {"3000.5", 3000.5},
        {".5", 0.5},
        {"5.", 5},
        {"12abc", 12},
        {"1e3", 1},
        {Gbk("3000字"), 3000},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {".", 0},
        {"0x10", 0},
        {Gbk("３０００"), 0},
        {std::string(400, '9'), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadNumber(c.text), c.want) << c.text;
}

// The distance is the target minus the count, printed in its shortest form. For example, 3000.25 -
// 3001 gives -0.75. Exceeded is true only when the distance is below zero. A target of -0 prints
// as 0, and a very large target prints in full digits.
TEST(DistanceToTarget, ShowsShortestDistanceAndWhetherExceeded) {
    const struct {
        std::string target;
        std::uint64_t count;
        std::string text;
        bool exceeded;
    } cases[] = {
        {"3000", 1200, "还差1800字", false},
        {"3000", 3000, "还差0字", false},
        {"3000", 3001, "还差-1字", true},
        {"letters", 1, "还差-1字", true}, // not a number reads 0
        {"letters", 0, "还差0字", false},
        {"3000.5", 1200, "还差1800.5字", false},
        {"3000.25", 3001, "还差-0.75字", true},
        {"-0", 0, "还差0字", false},
        {"1000000000000000000000", 0, "还差1000000000000000000000字", false}, // no exponent
    };
    for (const auto& c : cases) {
        const TargetDistance d = DistanceToTarget(c.target, c.count);
        EXPECT_EQ(d.text, c.text) << c.target << " / " << c.count;
        EXPECT_EQ(d.exceeded, c.exceeded) << c.target << " / " << c.count;
    }
}

} // namespace
} // namespace moban
