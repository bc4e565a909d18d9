#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/main_window_keys_win.h"
#include "app/main_window_win.h"
#include "app/single_instance_win.h"
#include "app/start_recovery_win.h"
#include "booksearch/find_all_window_win.h"
#include "cards/card_window_keys_win.h"
#include "skin/skin_api_win.h"
#include "tools/find_replace_window_win.h"
#include "tools/splash_window_win.h"
#include "tools/web_browser_host_win.h"
#include "versions/versions_window_win.h"
#include "wordlists/word_check_window_win.h"

// How long a second start waits for the first one's main window, which appears only after
// the splash.
constexpr DWORD kFirstProgramStartingMs = 5000;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    const moban::GbkString run = moban::ProgramFolder();
    // Before anything is written: a second start on this folder only brings the first forward.
    const moban::RunFolderClaim claim(run);
    if (!claim.held()) {
        moban::BringRunningProgramForward(run, kFirstProgramStartingMs);
        return 0;
    }

    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    // The help window hosts the system's browser control.
    OleInitialize(nullptr);

    moban::SkinInitGlobals();
    moban::SkinInit();
    // Before the main window reads its settings, trees and cards; the claim above keeps
    // another start of this folder from writing meanwhile.
    moban::RecoverDataFilesAtStart(run);
    moban::ShowSplash(instance, [instance, run, show] {
        if (!moban::CreateMainWindow(instance, run, show)) PostQuitMessage(1);
    });

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Keys inside a web page (help, research) go to the page first.
        if (moban::WebBrowserHost::PreTranslateForAnyHost(msg)) continue;
        if (moban::PreTranslateFindReplaceKeys(msg)) continue;
        if (moban::PreTranslateVersionsKeys(msg)) continue;
        if (moban::PreTranslateWordCheckKeys(msg)) continue;
        if (moban::PreTranslateFindAllKeys(msg)) continue;
        if (moban::PreTranslateCardWindowKeys(msg) || moban::PreTranslateMainWindowKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    moban::SkinShutdown();
    OleUninitialize();
    return static_cast<int>(msg.wParam);
}
