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

    ASSERT_NE(WorkingSetTrimmer(hwnd, 1000, true), 0u);
    // Restarted like keystrokes, past the first period's end.
    ULONGLONG lastRestart = 0;
    for (int i = 0; i < 4; ++i) {
        test::Pump(300);
        EXPECT_NE(WorkingSetTrimmer(hwnd, 1000, true), 0u);
        lastRestart = GetTickCount64();
    }
    EXPECT_TRUE(trims.empty()) << "trimmed while the restarts came faster than the period";
    ASSERT_TRUE(test::PumpUntil([] { return trims.size() >= 2; }, 5000));
    // Timers can fire up to a clock tick early.
    EXPECT_GE(trims[0] + 20, lastRestart + 1000);
    EXPECT_GE(trims[1] + 20, trims[0] + 1000);

    WorkingSetTrimmerForget(hwnd);
    const std::size_t count = trims.size();
    test::Pump(1300);
    EXPECT_EQ(trims.size(), count) << "a forgotten window's trimmer went on";
    SetTrimActionForTests(nullptr);
    DestroyWindow(hwnd);
}

} // namespace
} // namespace moban
