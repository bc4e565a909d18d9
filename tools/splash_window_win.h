#pragma once
// The start-up picture that fades in and then hands over to the main window.
#include <windows.h>

#include <functional>

namespace moban {

// Shows the layered start-up window (950 x 593, the splash JPEG from the resources): opacity 0, +5 every
// 10 ms tick (timer 时钟1), at 255 the timer stops, 500 ms pass while messages are still pumped, then
// showMain() is called (it creates and shows the main window), then the splash destroys itself.
// Returns the splash window, or nullptr when it cannot be created (showMain has then already run,
// so the program still starts).
HWND ShowSplash(HINSTANCE instance, std::function<void()> showMain);

} // namespace moban
