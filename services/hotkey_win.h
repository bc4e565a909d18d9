#pragma once
// System-wide hot keys that call a procedure of ours (the program's Ctrl+S).
#include <windows.h>

#include <functional>
#include <string>

namespace moban {

using HotKeyCallback = std::function<void()>;

// Registers a global hot key for `window` (or, when useGivenWindow is false, for this
// process's first visible top-level window). 1 on success, 0 on failure; an identifier
// that is empty after trimming spaces is refused with a message box.
int 窗口_热键注册(HWND window, bool useGivenWindow, UINT modifiers, UINT virtualKey, HotKeyCallback callback,
                  const std::string& identifierUtf8);

} // namespace moban

namespace moban {
// Drops the entries of a window that is being destroyed and restores its procedure,
// so a later window (a test's next main window) can register the same identifier.
void HotKeyForgetWindow(HWND window);
// The system hot-key id that stands for an identifier (what WM_HOTKEY carries).
int HotKeyIdOf(const std::string& identifierUtf8);
} // namespace moban
