// Find and replace in a long chapter against the box's own costs, and how quickly the
// window answers while the start-up checks wait on a server that never answers.
#include "support/local_http_server_win.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "base/utf16_positions.h"
#include "bench_support.h"
#include "editor/chapter_editor_win.h"
#include "services/online_checks_win.h"
#include "tools/find_replace_window_win.h"

namespace moban::bench {

namespace {

// The lambdas hold the editor by reference, so the editor must outlive the find window.
ChapterTextAccess AccessOf(ChapterEditor& w) {
    ChapterTextAccess access;
    access.box = [&w] { return w.编辑框文本; };
    access.setText = [&w](std::wstring_view text) { SetChapterText(w, std::wstring(text)); };
    access.noteSelectionStart = [&w](std::size_t start) { w.lastProgramSelStart = start; };
    return access;
}

void Click(HWND find, int id) {
    SendMessageW(find, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(find, id)));
}

// Takes the time of f alone, with prepare() run untimed before each run.
template <typename Prepare, typename F> Timing MeasurePrepared(int runs, Prepare prepare, F f) {
    std::vector<double> ms;
    // runs + 1 passes are made and the first is dropped. prepare() is never timed. With 3 runs,
    // the median is ms[1] and the minimum is ms[0].
    for (int i = 0; i <= runs; ++i) {
        prepare();
        const double start = NowMs();
        f();
        if (i > 0) ms.push_back(NowMs() - start); // the first run warms up
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

} // namespace

void BenchFindReplace(MainWindow& m) {
    ChapterEditor& w = *m.editor;
    constexpr int kRuns = 3;
    // MOBAN_BENCH_FIND_MB picks another size for a quick look.
    const char* mb = std::getenv("MOBAN_BENCH_FIND_MB");
    // A missing, zero or negative value keeps 10 MB.
    const std::size_t megabytes = mb && std::atoi(mb) > 0 ? static_cast<std::size_t>(std::atoi(mb)) : 10;
    // The target word takes 3 UTF-16 units, followed by 2000 'x', so it starts at size - 2003. The
    // search starts from size - 2100, 97 units before it.
    const std::wstring text = MixedChapter(megabytes << 20, 11) + Utf8ToWide("目标词") + std::wstring(2000, L'x');
    HWND box = w.编辑框文本;
    char title[160];
    std::snprintf(title, sizeof title, "Find and replace, %zu MB chapter (%zu UTF-16 units)", megabytes, text.size());
    PrintHeading(title);

    const Timing set = MeasurePrepared(
        kRuns, [] {}, [&] { SetChapterText(w, text); });
    PrintRow("the text set into the chapter box (SetChapterText)", set);
    std::fflush(stdout);
    Pump();
    HWND find = OpenFindReplaceWindow(m.hwnd, AccessOf(w));
    SetWindowTextW(GetDlgItem(find, kIdFind编辑框1), L"Boss");
    SetWindowTextW(GetDlgItem(find, kIdFind编辑框2), Utf8ToWide("老板").c_str());
    const Timing replaceAll = MeasurePrepared(
        kRuns, [&] { SetChapterText(w, text); }, [&] { Click(find, kIdFind按钮3); });
    PrintRow("\"全部替换\" Boss -> 老板", replaceAll);
    std::fflush(stdout);
    Pump();

    SetChapterText(w, text);
    const DWORD nearEnd = static_cast<DWORD>(text.size() - 2100);
    const Timing readAndConvert = MeasurePrepared(
        kRuns, [&] { SendMessageW(box, EM_SETSEL, nearEnd, nearEnd); },
        [&] {
            // One extra unit is allowed for the terminator, then the string is cut to the count
            // GetWindowTextW returns.
            const int length = GetWindowTextLengthW(box);
            std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
            wide.resize(static_cast<std::size_t>(GetWindowTextW(box, wide.data(), length + 1)));
            const GbkString gbk = WideToGbk(wide);
            DWORD start = 0, end = 0;
            // The box reports its selection in UTF-16 units, and it is converted into byte
            // positions in the GBK text.
            SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            (void)Utf16RangeToBytes(gbk, {start, end});
        });
    const DWORD target = static_cast<DWORD>(text.size() - 2003);
    const Timing select = MeasurePrepared(
        kRuns, [&] { SendMessageW(box, EM_SETSEL, nearEnd, nearEnd); },
        [&] {
            SendMessageW(box, EM_SETSEL, target, target + 3);
            SendMessageW(box, EM_SCROLLCARET, 0, 0);
        });
    // From here, find next searches for the word placed near the end.
    SetWindowTextW(GetDlgItem(find, kIdFind编辑框1), Utf8ToWide("目标词").c_str());
    const Timing findNext = MeasurePrepared(
        kRuns, [&] { SendMessageW(box, EM_SETSEL, nearEnd, nearEnd); }, [&] { Click(find, kIdFind按钮2); });
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    std::printf("  (found at UTF-16 %lu..%lu)\n", selStart, selEnd);
    DestroyWindow(find);
    // Clears the chapter text before the rows are printed.
    SetChapterText(w, "");
    Pump();

    PrintRow("the text read and the selection converted", readAndConvert);
    PrintRow("  part: the box's selection set and scrolled into view", select);
    PrintRow("\"查找下一个(F)\" near the end", findNext);
    PrintRatio("全部替换 / setting the text", replaceAll, set, 3.0);
    PrintRatio("查找下一个 / reading and converting", findNext, readAndConvert, 2.0);
}

// All three checks go to a path that never answers. The connection test always says yes, so each
// request is made. The 3000 ms timeout outlasts the 2500 ms watched, so the requests are still
// waiting the whole time.
void BenchOnlineChecksResponsiveness(MainWindow& w) {
    PrintHeading("The window while both start-up checks wait on a server that never answers");
    test::LocalHttpServer server;
    server.Answer("/stall", {test::HttpAnswer::Stall});
    OnlineCheckSettings s;
    s.usageUrl = server.Url("/stall");
    s.downloadUrl = server.Url("/stall");
    s.noticeUrl = server.Url("/stall");
    s.connected = [] { return true; };
    s.limits.timeoutMs = 3000;
    StartOnlineChecks(w.hwnd, s);
    // Another thread asks the window for an answer every 20 ms while this one runs the
    // message loop, as the program's loop would.
    std::atomic<bool> done{false};
    std::vector<double> answers;
    std::thread prober([&] {
        while (!done) {
            const double start = NowMs();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(w.hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            answers.push_back(NowMs() - start);
            Sleep(20);
        }
    });
    PumpUntil([] { return false; }, 2500);
    done = true;
    // Keeps pumping a little longer, so the prober's last SendMessageTimeoutW is answered before
    // join. Without this, join could wait up to that call's 5000 ms timeout.
    PumpUntil([] { return false; }, 50);
    prober.join();
    server.Stop();
    std::sort(answers.begin(), answers.end());
    if (answers.empty()) return;
    // Requests() shows how many requests actually reached the server while the answers were timed.
    std::printf("  %zu messages answered while %d requests waited: median %.2f ms, slowest %.2f ms (target < 100 ms)\n",
                answers.size(), server.Requests(), answers[answers.size() / 2], answers.back());
}

} // namespace moban::bench
