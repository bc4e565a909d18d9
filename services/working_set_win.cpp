#include "services/working_set_win.h"

namespace moban {

namespace {

// Stands for the timer's name "内存_优化": re-arming replaces the running timer.
constexpr UINT_PTR kTrimTimerId = 0x4D454D31;

void CALLBACK OnTrimTimer(HWND, UINT, UINT_PTR, DWORD) {
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

} // namespace

UINT_PTR WorkingSetTrimmer(HWND window, UINT interval, bool useInterval) {
    UINT period = (useInterval && interval >= 1000) ? interval : kWorkingSetDefaultMs;
    return SetTimer(window, kTrimTimerId, period, OnTrimTimer);
}

} // namespace moban
