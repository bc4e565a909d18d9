// The trimmer comes a whole period after its last restart, however often it is restarted.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "main_window_fixture.h"
#include "services/working_set_win.h"

namespace moban {
namespace {

std::vector<ULONGLONG> trims;

TEST(WorkingSetTrimmer, TrimsOnePeriodAfterTheLastRestartAndThenEveryPeriod) {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    trims.clear();
    SetTrimActionForTests([] { trims.push_back(GetTickCount64()); });

    // Restarted like keystrokes, on past the first period's end. Only the order of
    // restarts and trims is checked, so a slow machine cannot make it fail.
    std::vector<ULONGLONG> restarts;
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(WorkingSetTrimmer(hwnd, 1000, true), 0u);
        restarts.push_back(GetTickCount64());
        test::Pump(300);
    }
    ASSERT_TRUE(test::PumpUntil([&] { return trims.size() >= 2 && trims[trims.size() - 2] > restarts.back(); }, 8000));
    // Timers can fire up to a clock tick early.
    for (ULONGLONG trim : trims) {
        ULONGLONG lastRestart = 0;
        for (ULONGLONG r : restarts)
            if (r <= trim) lastRestart = r;
        EXPECT_GE(trim + 20, lastRestart + 1000) << "a trim came less than a period after a restart";
    }
    for (std::size_t i = 1; i < trims.size(); ++i)
        EXPECT_GE(trims[i] + 20, trims[i - 1] + 1000);

    WorkingSetTrimmerForget(hwnd);
    const std::size_t count = trims.size();
    test::Pump(1300);
    EXPECT_EQ(trims.size(), count) << "a forgotten window's trimmer went on";
    SetTrimActionForTests(nullptr);
    DestroyWindow(hwnd);
}

} // namespace
} // namespace moban
