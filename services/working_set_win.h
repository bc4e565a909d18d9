#pragma once
// Asks the system to trim the program's working set a few seconds after the author pauses.
#include <windows.h>

namespace moban {

inline constexpr UINT kWorkingSetDefaultMs = 3000;

// Sets (or resets) the one trimming timer of `window`: every `interval` ms when
// useInterval is true and interval >= 1000, otherwise every 3000 ms. The next trim comes
// one period after the last call, then every period.
UINT_PTR WorkingSetTrimmer(HWND window, UINT interval, bool useInterval);
// Stops the window's trimmer; its destroy handler calls this.
void WorkingSetTrimmerForget(HWND window);

// Tests watch the trims through this instead of the system call; nullptr restores it.
using TrimAction = void (*)();
void SetTrimActionForTests(TrimAction action);

} // namespace moban
