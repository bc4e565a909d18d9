#pragma once
// The stage of the control skin tests: the skin started over a plain colour, and a pop-up
// window of a test class to put the controls on.
#include <windows.h>

#include "skin/skin_api_win.h"

namespace moban::test {

// Starts the skin with see-through controls veiled at `alpha` over the plain colour `ground`.
inline void StartSkinOverColour(int alpha, COLORREF ground) {
    SkinInitGlobals();
    SkinInit();
    SkinSetControlOptions(1, alpha, 0);
    SkinBackground background;
    background.color = ground;
    ApplyBackground(background);
}

// A pop-up window of `className` (registered on first use) at (100, 100).
inline HWND MakeStageWindow(const wchar_t* className, const wchar_t* title, int width, int height, DWORD exStyle = 0) {
    WNDCLASSEXW wc = {sizeof wc};
    if (!GetClassInfoExW(GetModuleHandleW(nullptr), className, &wc)) {
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        RegisterClassExW(&wc);
    }
    return CreateWindowExW(exStyle, className, title, WS_POPUP, 100, 100, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace moban::test
