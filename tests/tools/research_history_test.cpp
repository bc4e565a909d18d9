/*
 * Checks the research window's address history, which starts with one fixed entry and adds each
 * address only the first time it loads. Also checks the clock text, which drops trailing zero
 * fields but keeps a zero that comes before a nonzero one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "tools/research_history.h"

namespace moban {
namespace {

TEST(ResearchHistory, KeepsFirstVisitsInOrder) {
    const std::string first = Gbk("历史记录");
    struct Case {
        std::vector<std::string> loads;
        std::vector<std::string> history;
    };
    const Case cases[] = {
        {{"A", "B", "A"}, {first, "A", "B"}},
        {{"A", "A", "A"}, {first, "A"}}, // a page that loads in parts
        {{first}, {first}},
        {{"a", "A"}, {first, "a", "A"}}, // addresses compare exactly
        {{}, {first}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh initial history, so loading the fixed first entry again
        // must not repeat it.
        std::vector<std::string> history = InitialHistory();
        for (const std::string& address : c.loads)
            AddToHistory(history, address);
        EXPECT_EQ(history, c.history);
    }
}

TEST(ResearchClock, LeavesOutTrailingZeroFieldsWithoutLeadingZeros) {
    struct Case {
        LocalTime time;
        const char* text;
    };
    // Fields are year, month, day, hour, minute, second; zero hours and minutes still print when
    // seconds follow them.
    const Case cases[] = {
        {{2024, 3, 5, 9, 7, 3}, "2024年3月5日9时7分3秒"},   {{2024, 12, 31, 23, 59, 0}, "2024年12月31日23时59分"},
        {{2024, 1, 1, 0, 0, 30}, "2024年1月1日0时0分30秒"}, {{2024, 1, 1, 0, 5, 0}, "2024年1月1日0时5分"},
        {{2024, 6, 1, 12, 0, 0}, "2024年6月1日12时"},       {{2024, 6, 1, 0, 0, 0}, "2024年6月1日"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClockText(c.time), Gbk(c.text)) << c.text;
}

} // namespace
} // namespace moban
