// The main window while the day's backup of a 200 MB library runs on its worker: how long
// a message sent to the window waits for its answer, against the same with no backup.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_win.h"
#include "base/codepage.h"
#include "base/files.h"
#include "bench_support.h"

namespace moban::bench {

namespace {

struct Answers {
    int sent = 0, late = 0;
    double worstMs = 0, p99Ms = 0;
};

// Another thread asks the window every 10 ms until stop, as the system and other programs
// do; the GUI thread meanwhile handles its messages as the program's loop would.
template <typename Busy> Answers AnswersWhile(HWND window, Busy busy, double maxMs) {
    std::atomic<bool> stop{false}, finished{false};
    std::vector<double> waits;
    std::thread asker([&] {
        while (!stop) {
            const double start = NowMs();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            waits.push_back(NowMs() - start);
            Sleep(10);
        }
        finished = true;
    });
    PumpUntil([&] { return !busy(); }, maxMs);
    stop = true;
    // The last question may be on its way: it is answered, not left to time out.
    PumpUntil([&] { return finished.load(); }, 10000);
    asker.join();
    Answers a;
    a.sent = static_cast<int>(waits.size());
    std::sort(waits.begin(), waits.end());
    for (double w : waits)
        a.late += w >= 100.0;
    if (!waits.empty()) {
        a.worstMs = waits.back();
        a.p99Ms = waits[waits.size() * 99 / 100];
    }
    return a;
}

void PrintAnswers(const char* what, const Answers& a) {
    std::printf("  %-58s %5d asked, 99%% within %6.1f ms, worst %6.1f ms, %d over 100 ms\n", what, a.sent, a.p99Ms,
                a.worstMs, a.late);
}

} // namespace

void BenchBackupResponsiveness(MainWindow& w) {
    // 200 chapters of 1 MB: text that deflates like real chapters do, different in each.
    const GbkString book = JoinPath(w.run, Gbk("书籍\\备份测试"));
    CreateDirectoryPath(book);
    const std::string sentence = Gbk("雨夜，他走进了城门，剑光如水，照见满城灯火。");
    for (int c = 0; c < 200; ++c) {
        std::string text = Gbk("第") + std::to_string(c) + Gbk("章") + "\r\n";
        for (int i = 0; text.size() < 1024 * 1024; ++i)
            text += sentence.substr(0, ((i * 7 + c) % sentence.size()) & ~std::size_t{1}) + std::to_string(i) + "\r\n";
        WriteFileAtomic(JoinPath(book, Gbk("第") + std::to_string(c) + Gbk("章.txt")), text);
    }
    PrintHeading("the main window during the day's backup of a 200 MB library");
    const double idleStart = NowMs();
    const Answers idle = AnswersWhile(
        w.hwnd, [&] { return NowMs() - idleStart < 3000; }, 3000);
    PrintAnswers("no backup running (3 s)", idle);

    const double start = NowMs();
    w.backup->OnSaved();
    std::printf("  starting it took %.1f ms\n", NowMs() - start);
    const Answers during = AnswersWhile(
        w.hwnd, [&] { return w.backup->Running(); }, 600000);
    std::printf("  the backup took %.1f s\n", (NowMs() - start) / 1000.0);
    PrintAnswers("the day's backup running", during);
    std::printf("  target: every answer under 100 ms: %s\n", during.late == 0 ? "met" : "MISSED");
}

} // namespace moban::bench
