#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/main_window_win.h"
#include "app/start_recovery_win.h"
#include "skin/skin_api_win.h"
#include "tools/splash_window_win.h"
#include "tools/web_browser_host_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    // The help window hosts the system's browser control.
    OleInitialize(nullptr);

    moban::SkinInitGlobals();
    moban::SkinInit();
    const moban::GbkString run = moban::ProgramFolder();
    // Before the main window reads its settings, trees and cards.
    moban::RecoverDataFilesAtStart(run);
    moban::ShowSplash(instance, [instance, run, show] {
        if (!moban::CreateMainWindow(instance, run, show)) PostQuitMessage(1);
    });

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Keys inside a web page (help, research) go to the page first.
        if (moban::WebBrowserHost::PreTranslateForAnyHost(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    moban::SkinShutdown();
    OleUninitialize();
    return static_cast<int>(msg.wParam);
}
