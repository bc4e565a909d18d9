/*
 * Checks how a font size text becomes a whole size. FontSizeFromList looks the text up in the
 * Chinese size-name table first and reads it as a number otherwise. FontSizeFromTyped always reads
 * it as a number, so Chinese names give 0 there.
 */
#include "editor/font_size.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"

namespace moban {
namespace {

// Numbers are truncated toward zero, so 12.9 becomes 12 and -3.7 becomes -3. Text that is not a
// number gives 0, and values past the int range are clamped to 2147483647.
TEST(FontSize, NamesFromTheListUseTheTableOthersReadAsNumbers) {
    const struct {
        std::string text;
        int fromList;
        int typed;
    } cases[] = {
        {Gbk("初号"), 42, 0},
        {Gbk("五号"), 10, 0},
        {Gbk("小五"), 9, 0},
        {Gbk("七号"), 5, 0},
        {Gbk("八号"), 5, 0},
        {"36", 36, 36},
        {"12.9", 12, 12},
        {"-3.7", -3, -3},
        {"abc", 0, 0},
        {"", 0, 0},
        {"99999999999", 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontSizeFromList(c.text), c.fromList) << c.text;
        EXPECT_EQ(FontSizeFromTyped(c.text), c.typed) << c.text;
    }
}

TEST(FontSize, EveryListEntryGivesAPositiveSize) {
    // The sixteen names come first and must all be in the table; the rest are numbers.
    for (std::size_t i = 0; i < kFontSizeEntries.size(); ++i) {
        const GbkString entry = Gbk(kFontSizeEntries[i]);
        EXPECT_EQ(ChineseFontSize(entry).has_value(), i < 16) << kFontSizeEntries[i];
        EXPECT_GT(FontSizeFromList(entry), 0) << kFontSizeEntries[i];
    }
    // The entry the list starts on must come out as size 9.
    EXPECT_EQ(FontSizeFromList(Gbk(kFontSizeEntries[kInitialFontSizeEntry])), 9);
}

} // namespace
} // namespace moban
