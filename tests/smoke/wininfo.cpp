// Test tool for the smoke test: reports a top-level window's rectangle as Windows sees it
// (xdotool sees only Wine's X window, which may be the client area), or asks it to close.
//   wininfo rect CAPTION   -> "left top width height"
//   wininfo close CAPTION  -> posts WM_CLOSE, as the caption's close button would
//   wininfo cancel CAPTION -> answers the message box with that caption with Cancel (Esc)
//   wininfo ok CAPTION     -> answers the message box with that caption with OK
//   wininfo shown CAPTION  -> exit code 0 when the window is visible, 3 when it is hidden
//   wininfo tray CAPTION   -> a right click on the window's tray icon (a virtual display has no tray)
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "services/app_messages_win.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: wininfo rect|close|cancel|ok|shown|tray CAPTION\n", stderr);
        return 2;
    }
    bool box = std::wcscmp(argv[1], L"cancel") == 0 || std::wcscmp(argv[1], L"ok") == 0;
    HWND hwnd = FindWindowW(box ? L"#32770" : nullptr, argv[2]);
    if (!hwnd) {
        std::fputs("wininfo: no such window\n", stderr);
        return 1;
    }
    if (std::wcscmp(argv[1], L"rect") == 0) {
        RECT r;
        GetWindowRect(hwnd, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    if (std::wcscmp(argv[1], L"close") == 0) return PostMessageW(hwnd, WM_CLOSE, 0, 0) ? 0 : 1;
    if (std::wcscmp(argv[1], L"tray") == 0) return PostMessageW(hwnd, moban::kTrayMessage, 1, WM_RBUTTONUP) ? 0 : 1;
    if (std::wcscmp(argv[1], L"shown") == 0) return IsWindowVisible(hwnd) ? 0 : 3;
    if (box) return PostMessageW(hwnd, WM_COMMAND, std::wcscmp(argv[1], L"ok") == 0 ? IDOK : IDCANCEL, 0) ? 0 : 1;
    return 2;
}
