#pragma once
// The research browser: an address box, the system's browser control, the history of
// the pages visited in this window, a status line and a clock.
#include <windows.h>

#include <string>
#include <vector>

#include "base/gbk.h"

namespace moban {

// The build's first page of the window.
std::wstring DefaultResearchAddress();

// Opens the window owned by `owner` at `initialAddress`. Returns it, or nullptr.
HWND OpenResearchWindow(HWND owner, const std::wstring& initialAddress = DefaultResearchAddress());

// Control ids of the window.
enum ResearchControl : int {
    kIdResearch透明标签1 = 101,
    kIdResearch编辑框1,
    kIdResearch按钮1,
    kIdResearch列表框1,
    kIdResearch透明标签2,
    kIdResearch透明标签3,
    kIdResearchNotice, // in place of the page where the system has no browser control
};

// The browser's events as the window handles them; the tests drive them directly.
void OnResearchLoadingStarted(HWND window);
void OnResearchDocumentComplete(HWND window, const std::wstring& address);
// The page asks for a window of its own: refused (true, always); the browser goes to the
// status line's address instead when it is a web address.
bool OnResearchNewWindowRequested(HWND window, const std::wstring& statusText);
void OnResearchBrowserPressed(HWND window);
void OnResearchClockTick(HWND window);
// Whether the window hosts a live browser control.
bool ResearchHasBrowser(HWND window);
// The addresses the window navigated to, oldest first (what was asked of the browser).
std::vector<std::wstring> ResearchNavigations(HWND window);

} // namespace moban
