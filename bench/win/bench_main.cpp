// Figures for the window paths that run while the author writes: the keystroke handler
// of the chapter text, opening and saving a chapter, and the skin's painting. A report, not a test: it prints
// each figure beside the floor it is held against and always exits 0.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/main_window_win.h"
#include "bench_support.h"
#include "services/message_box_win.h"
#include "skin/skin_api_win.h"
#include "support/temp_dir.h"

// With names on the command line (keystroke, files, find, checks) only those run.
int main(int argc, char** argv) {
    using namespace moban;
    SkinInitGlobals();
    SkinInit();
    // A message box would wait for a click that never comes.
    SetMessageBoxResponder([](const std::string&, const std::string&, UINT) { return IDOK; });

    test::TempDir dir;
    bench::PrepareProgramFolder(dir.path());
    const double start = bench::NowMs();
    HWND hwnd = CreateMainWindow(GetModuleHandleW(nullptr), dir.path(), SW_SHOWNOACTIVATE);
    if (!hwnd) {
        std::printf("the main window could not be created\n");
        return 0;
    }
    bench::Pump(200);
    MainWindow& w = *MainWindowFromHwnd(hwnd);
    std::printf("main window with %d tree items ready after %.0f ms\n", w.library.Count(), bench::NowMs() - start);

    // MOBAN_BENCH_ONLY=<group> runs that group alone; so do group names on the command line
    // (keystroke, typing, files, find, checks, skin, range, families, paints, cards, stats, backup, findall,
    // startup).
    wchar_t only[16] = {};
    GetEnvironmentVariableW(L"MOBAN_BENCH_ONLY", only, 16);
    const std::wstring group = only;
    auto wanted = [&](const char* name) {
        if (!group.empty()) return group == std::wstring(name, name + std::strlen(name));
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], name) == 0) return true;
        return false;
    };
    if (wanted("keystroke")) bench::BenchKeystroke(w);
    if (wanted("typing")) bench::BenchTyping(w);
    if (wanted("files")) bench::BenchChapterFiles(w);
    if (wanted("find")) bench::BenchFindReplace(w);
    if (wanted("checks")) bench::BenchOnlineChecksResponsiveness(w);
    if (wanted("skin")) bench::BenchSkin(w);
    if (wanted("skin") || wanted("range")) bench::BenchRangeControls();
    if (wanted("skin") || wanted("families")) bench::BenchControlFamilies();
    if (wanted("paints")) {
        bench::BenchTabRepaint();
        bench::BenchSkinnedLists(w);
    }
    if (wanted("cards")) bench::BenchCards(hwnd);
    if (wanted("stats")) bench::BenchWritingStats(w);
    if (wanted("backup")) bench::BenchBackupResponsiveness(w);
    if (argc >= 2 && std::strcmp(argv[1], "stats-look") == 0) bench::ShowWritingStatsForLook(w, 15);
    if (argc >= 2 && std::strcmp(argv[1], "cards-look") == 0) bench::ShowCardsForLook(hwnd, 40);
    if (wanted("findall")) bench::BenchFindAll(w);
    if (argc >= 2 && std::strcmp(argv[1], "findall-look") == 0) bench::ShowFindAllForLook(w, 40);

    DestroyWindow(hwnd);
    bench::Pump(100);
    if (wanted("startup")) bench::BenchStartUp();
    SetMessageBoxResponder(nullptr);
    return 0;
}
