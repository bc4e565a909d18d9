// Starting the program over a library of 100 books of 100 chapters each beside starting it
// over an empty one, and where the difference goes: reading the two tree files, filling
// the chapter tree, and what is left.
#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window_win.h"
#include "base/codepage.h"
#include "bench_support.h"
#include "library/chapter_tree_win.h"
#include "library/tree_file.h"
#include "support/temp_dir.h"

namespace moban::bench {

namespace {

// kRuns is odd, so the median Of picks is a real middle sample: of 9 sorted starts, the fifth.
constexpr int kRuns = 9;
constexpr int kBooks = 100;
constexpr int kChaptersPerBook = 100;

// Names are one-based, so BookName(0) and ChapterName(0) both carry the number 1.
GbkString BookName(int book) { return Gbk("第") + std::to_string(book + 1) + Gbk("卷"); }
GbkString ChapterName(int chapter) { return Gbk("第") + std::to_string(chapter + 1) + Gbk("章 风起"); }

// One side of the tree files, books in order with their chapters below them.
std::string TreeFile(const GbkString& run, bool paths) {
    std::string s = Gbk("[章节]\r\n");
    // One counter numbers every entry, books and chapters alike. Book 0 takes index 0 and its
    // chapters 1 to 100, then book 1 takes 101. Each chapter's last field is its book's index, so
    // 100 books make 10,100 entries.
    int index = 0;
    for (int b = 0; b < kBooks; ++b) {
        const GbkString book = paths ? run + Gbk("\\书籍\\") + BookName(b) : BookName(b);
        const int bookIndex = index;
        s += std::to_string(index++) + "=" + book + "^^-1\r\n";
        for (int c = 0; c < kChaptersPerBook; ++c) {
            // With paths, a chapter's path lies under its book's full folder and ends in .txt.
            const GbkString chapter = paths ? book + "\\" + ChapterName(c) + ".txt" : ChapterName(c);
            s += std::to_string(index++) + "=" + chapter + "^" + book + "^" + std::to_string(bookIndex) + "\r\n";
        }
    }
    // After the loop index is 10,100, so the counter written is 10,101.
    return s + Gbk("[次数]\r\n次数1=") + std::to_string(index + 1) + "\r\n";
}

void PrepareFolder(const GbkString& run, bool withLibrary) {
    test::PutFile(run + Gbk("\\配置\\color.ini"), Gbk("[第几次]\r\n次数=1\r\n"));
    // Both folders get the colour file, but the empty library gets no tree files at all.
    if (!withLibrary) return;
    test::PutFile(run + Gbk("\\配置\\a1.ini"), TreeFile(run, false));
    test::PutFile(run + Gbk("\\配置\\a2.ini"), TreeFile(run, true));
}

// The high word of GetQueueStatus holds the kinds of input now waiting, so zero means nothing is
// queued.
bool QueueIdle() { return HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0; }

struct StartTimes {
    std::vector<double> created; // CreateMainWindow until it returns
    std::vector<double> idle;    // and until its queue is empty (painted)
};

// Both times run from the same start. The window is destroyed and the queue pumped so that the
// next start does not overlap this one's teardown.
void StartOnce(const GbkString& run, StartTimes& t) {
    const double start = NowMs();
    HWND hwnd = CreateMainWindow(GetModuleHandleW(nullptr), run, SW_SHOWNOACTIVATE);
    const double created = NowMs();
    PumpUntil(QueueIdle, 2000);
    const double idle = NowMs();
    t.created.push_back(created - start);
    t.idle.push_back(idle - start);
    DestroyWindow(hwnd);
    Pump(50);
}

// The vector is taken by value, so sorting leaves the caller's samples untouched. It must not be
// empty. For an even count, the upper of the two middle samples is used.
Timing Of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

// Medians and minimums are subtracted separately, so either result can come out negative when the
// samples are noisy.
Timing Difference(const Timing& a, const Timing& b) { return {a.medianMs - b.medianMs, a.minMs - b.minMs}; }

} // namespace

void BenchStartUp() {
    test::TempDir emptyDir, fullDir;
    PrepareFolder(emptyDir.path(), false);
    PrepareFolder(fullDir.path(), true);

    PrintHeading("Start-up: 100 books of 100 chapters beside an empty library (turns alternate)");
    StartTimes empty, full, warm;
    StartOnce(emptyDir.path(), warm); // the first start registers the classes and loads the skin
    // Empty and full starts alternate, so drift on the machine weighs on both series alike.
    for (int i = 0; i < kRuns; ++i) {
        StartOnce(emptyDir.path(), empty);
        StartOnce(fullDir.path(), full);
    }
    const Timing emptyCreated = Of(empty.created), fullCreated = Of(full.created);
    const Timing emptyIdle = Of(empty.idle), fullIdle = Of(full.idle);
    PrintRow("empty library: CreateMainWindow until it returns", emptyCreated);
    PrintRow("empty library: until its queue is empty (painted)", emptyIdle);
    PrintRow("10,000 chapters: CreateMainWindow until it returns", fullCreated);
    PrintRow("10,000 chapters: until its queue is empty (painted)", fullIdle);
    const Timing extra = Difference(fullIdle, emptyIdle);
    PrintRow("the library's cost (painted, difference of medians)", extra);
    std::printf("  %-58s %10.1f ms  target <= +100 ms  %s\n", "the library's cost", extra.medianMs,
                extra.medianMs <= 100 ? "within" : "MISSED");

    // Where it goes: the same steps alone, on a window already open.
    const GbkString a1 = fullDir.path() + Gbk("\\配置\\a1.ini"), a2 = fullDir.path() + Gbk("\\配置\\a2.ini");
    // The tree files are read from the full library's folder alone, and the result is thrown away.
    const Timing read = Measure(kRuns, [&] { (void)LoadTreeFiles(a1, a2); });
    HWND hwnd = CreateMainWindow(GetModuleHandleW(nullptr), fullDir.path(), SW_SHOWNOACTIVATE);
    PumpUntil(QueueIdle, 2000);
    MainWindow& w = *MainWindowFromHwnd(hwnd);
    // Each timed fill also empties the tree first, which is why the emptying is timed on its own
    // below.
    const Timing fill = Measure(kRuns, [&] { FillChapterTree(*w.tree); });
    // Each refill empties the tree first, which a start does not: that part alone.
    std::vector<double> clearMs;
    for (int i = 0; i < kRuns; ++i) {
        const double start = NowMs();
        // Redraw is off while the tree is emptied, so the time counts the deletion and not a
        // repaint per item.
        SendMessageW(w.tree->树型框1, WM_SETREDRAW, FALSE, 0);
        TreeView_DeleteAllItems(w.tree->树型框1);
        SendMessageW(w.tree->树型框1, WM_SETREDRAW, TRUE, 0);
        clearMs.push_back(NowMs() - start);
        // Refilling after each clear starts every turn from a full tree, as each timed fill above
        // did.
        FillChapterTree(*w.tree);
    }
    const Timing clear = Of(clearMs);
    const Timing insert = Difference(fill, clear);
    const Timing paint = Measure(kRuns, [&] {
        // Passing TRUE also erases the background, so the paint covers a whole repaint of the
        // tree.
        InvalidateRect(w.tree->树型框1, nullptr, TRUE);
        UpdateWindow(w.tree->树型框1);
    });
    PrintRow("  part: LoadTreeFiles of a1.ini and a2.ini (read, parse, join)", read);
    PrintRow("  part: FillChapterTree (10,100 items into the tree view)", insert);
    PrintRow("    (a refill, less emptying the tree first, which takes)", clear);
    PrintRow("  part: one repaint of the chapter tree", paint);
    // The repaint part is not subtracted here: it is printed beside the others but left inside the
    // rest.
    PrintRow("  part: the rest (difference less the parts above)",
             {extra.medianMs - read.medianMs - insert.medianMs, extra.minMs - read.minMs - insert.minMs});
    DestroyWindow(hwnd);
    Pump(50);
}

} // namespace moban::bench
