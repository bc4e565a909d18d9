#pragma once
// Timing, chapter texts and report lines shared by the window benchmarks.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window_win.h"
#include "base/gbk.h"

namespace moban::bench {

struct Timing {
    double medianMs = 0;
    double minMs = 0;
};

inline double NowMs() {
    static const double msPerTick = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1000.0 / static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * msPerTick;
}

// Runs f once to warm caches and the system's lazily made state, then `runs` times.
template <typename F> Timing Measure(int runs, F f) {
    f();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const double start = NowMs();
        f();
        ms.push_back(NowMs() - start);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

// Two operations timed in turn, `runs` times each, after one warm-up run of each: a figure and
// its floor measured side by side, so that whatever the machine does meanwhile weighs on both.
template <typename A, typename B> std::pair<Timing, Timing> MeasureSideBySide(int runs, A a, B b) {
    a();
    b();
    std::vector<double> first, second;
    for (int i = 0; i < runs; ++i) {
        double start = NowMs();
        a();
        first.push_back(NowMs() - start);
        start = NowMs();
        b();
        second.push_back(NowMs() - start);
    }
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    return {{first[first.size() / 2], first.front()}, {second[second.size() / 2], second.front()}};
}

// Handles whatever the window has queued (repaints, timers) so it is not billed to the
// next measurement; never waits longer than `ms`.
void Pump(DWORD ms = 30);
// Handles messages until done() holds (true) or timeoutMs passes (false).
template <typename Done> bool PumpUntil(Done done, double timeoutMs) {
    const double end = NowMs() + timeoutMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (NowMs() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

// The benchmarks' chapter text (bench/mixed_chapter.h) as the edit box takes it.
std::wstring MixedChapter(std::size_t gbkBytes, unsigned seed);

// The report: one line per measurement beside its floor, with the ratio and its target.
void PrintHeading(const char* title);
void PrintRow(const char* what, const Timing& t);
void PrintRatio(const char* what, const Timing& t, const Timing& floor, double target);

// The benchmarks, each over the open main window of a prepared program folder.
void BenchKeystroke(MainWindow& w);
// Real keys into the chapter box and into a bare edit box beside it.
void BenchTyping(MainWindow& w);
void BenchChapterFiles(MainWindow& w);
void BenchFindReplace(MainWindow& w);
void BenchOnlineChecksResponsiveness(MainWindow& w);
void BenchSkin(MainWindow& w);
// Over a skinned window of its own.
void BenchRangeControls();
void BenchControlFamilies();
// A skinned tab control of its own, in the skin group.
void BenchTabRepaint();
void BenchSkinnedLists(MainWindow& m); // list_paint_bench.cpp
// The card window over its own program folder, owned by `owner`.
void BenchCards(HWND owner);
void ShowCardsForLook(HWND owner, int seconds);
// Starts main windows of its own: run it with no other main window open.
void BenchStartUp();
void BenchWritingStats(MainWindow& w);
// The window answering while the day's backup of a 200 MB library runs.
void BenchBackupResponsiveness(MainWindow& w);
// Shows the window over a month of writing for a screenshot (named on the command line only).
void ShowWritingStatsForLook(MainWindow& w, int seconds);
void BenchFindAll(MainWindow& w);
// Shows 全书查找替换 with 50,000 matches for a screenshot (named on the command line only).
void ShowFindAllForLook(MainWindow& w, int seconds);

// The library the chapter-file benchmark works on: one book with this many chapters.
inline constexpr int kChapterCount = 9999;
// Writes the configuration (first start already done), the tree files and two 1 MB
// chapters with their outline and notes into run.
void PrepareProgramFolder(const GbkString& run);
GbkString ChapterFile(const GbkString& run, int chapter);
GbkString OutlineFile(const GbkString& run, int chapter);
GbkString NotesFile(const GbkString& run, int chapter);

} // namespace moban::bench
