#include "services/working_set_win.h"

#include <algorithm>
#include <vector>

#include "services/app_messages_win.h"

namespace moban {

namespace {

// Stands for the timer's name "内存_优化": re-arming replaces the running timer.
constexpr UINT_PTR kTrimTimerId = kWorkingSetTrimTimer;

// Each keystroke restarts the trimmer. Setting a timer is a call into the window system
// (under Wine a round trip to its server), so a restart only notes the time, and the
// running timer, when it fires early, waits out the rest of the period instead.
struct Trimmer {
    HWND window;
    UINT period;
    ULONGLONG restartedAt;
    bool waitingOutRest;
};

std::vector<Trimmer>& Trimmers() {
    static std::vector<Trimmer> trimmers;
    return trimmers;
}

Trimmer* TrimmerOf(HWND window) {
    auto& all = Trimmers();
    auto it = std::find_if(all.begin(), all.end(), [&](const Trimmer& t) { return t.window == window; });
    return it == all.end() ? nullptr : &*it;
}

void TrimWorkingSet() {
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

TrimAction trimAction = TrimWorkingSet;

// Timers fire up to a tick of the system clock early.
constexpr ULONGLONG kEarlyTolerance = 20;

void CALLBACK OnTrimTimer(HWND window, UINT, UINT_PTR, DWORD) {
    Trimmer* t = TrimmerOf(window);
    if (!t) {
        trimAction();
        return;
    }
    const ULONGLONG elapsed = GetTickCount64() - t->restartedAt;
    if (elapsed + kEarlyTolerance < t->period) {
        SetTimer(window, kTrimTimerId, static_cast<UINT>(t->period - elapsed), OnTrimTimer);
        t->waitingOutRest = true;
        return;
    }
    trimAction();
    if (t->waitingOutRest) {
        SetTimer(window, kTrimTimerId, t->period, OnTrimTimer);
        t->waitingOutRest = false;
    }
}

} // namespace

UINT_PTR WorkingSetTrimmer(HWND window, UINT interval, bool useInterval) {
    const UINT period = (useInterval && interval >= 1000) ? interval : kWorkingSetDefaultMs;
    const ULONGLONG now = GetTickCount64();
    Trimmer* t = TrimmerOf(window);
    if (t && t->period == period) {
        t->restartedAt = now;
        return kTrimTimerId;
    }
    const UINT_PTR id = SetTimer(window, kTrimTimerId, period, OnTrimTimer);
    if (!id) return 0;
    if (!t) t = &Trimmers().emplace_back();
    *t = {window, period, now, false};
    return id;
}

void WorkingSetTrimmerForget(HWND window) {
    KillTimer(window, kTrimTimerId);
    std::erase_if(Trimmers(), [&](const Trimmer& t) { return t.window == window; });
}

void SetTrimActionForTests(TrimAction action) { trimAction = action ? action : TrimWorkingSet; }

} // namespace moban
