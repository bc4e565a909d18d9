// 全书查找替换 under Wine: the search over a 1,000-chapter 10 MB book against reading its files,
// and the window filling its list with 50,000 matches while a second thread keeps asking it
// something (WM_NULL), so the longest answer shows whether the window ever froze.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "base/files.h"
#include "bench/mixed_chapter.h"
#include "bench_support.h"
#include "booksearch/book_search.h"
#include "booksearch/find_all_window_win.h"
#include "support/temp_dir.h"

namespace moban::bench {

namespace {

// 1,000 chapters of about 10,000 bytes each make the 10 MB book.
constexpr int kBookChapters = 1000;
constexpr std::size_t kBookChapterBytes = 10000;

// Fifty "林风" in every chapter, a rare name in every hundredth.
std::vector<SearchChapter> WriteBook(const GbkString& folder) {
    // Sixteen distinct texts are reused in turn across the book.
    std::u16string texts[16];
    for (unsigned i = 0; i < 16; ++i) {
        texts[i] = MixedChapterUtf16(kBookChapterBytes - 100, i + 1);
        // Each earlier insert adds two units, so the n * 2 term keeps insert n at its even
        // spacing. With a step of 100, the inserts go at 0, 102, 204 and so on.
        for (std::size_t n = 0, step = texts[i].size() / 50; n < 50; ++n)
            texts[i].insert(n * step + n * 2, u"林风");
    }
    std::vector<SearchChapter> chapters;
    for (int i = 0; i < kBookChapters; ++i) {
        std::u16string text = texts[static_cast<std::size_t>(i) % 16];
        // i % 100 == 7 holds for 10 chapters (8, 108, ..., 908), and each gets the rare name at
        // its middle.
        if (i % 100 == 7) text.insert(text.size() / 2, u"萧炎");
        const GbkString path = folder + "\\" + std::to_string(i + 1) + ".txt";
        test::PutFile(path, Utf16ToGbk(text));
        chapters.push_back({Gbk("长篇"), Gbk("第") + std::to_string(i + 1) + Gbk("章"), path});
    }
    return chapters;
}

// The chapter list is copied into the lambda, and its bool argument is ignored. Opening a chapter
// yields an empty string and every match is reported as shown, so the window runs without an
// editor behind it.
FindAllAccess AccessOver(const std::vector<SearchChapter>& chapters) {
    FindAllAccess a;
    a.bookName = Gbk("长篇");
    a.chapters = [chapters](bool) { return chapters; };
    a.openChapter = [] { return GbkString(); };
    a.showMatch = [](const GbkString&, std::size_t, std::size_t) { return ShowMatchOutcome::Shown; };
    return a;
}

// Puts the needle in the search box, then sends the same WM_COMMAND a click on the button would.
void Search(HWND window, const char* needleUtf8) {
    SetWindowTextW(GetDlgItem(window, kIdFa查找内容), Utf8ToWide(needleUtf8).c_str());
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdFa查找, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, kIdFa查找)));
}

// Fills the list while another thread sends WM_NULL every few milliseconds; prints how long
// the fill took and how long the window took to answer.
void MeasureFill(HWND window) {
    // answers is written only by the prober thread and read only after join.
    std::atomic<bool> stop{false};
    std::vector<double> answers;
    std::thread prober([&] {
        while (!stop) {
            const double start = NowMs();
            DWORD_PTR result = 0;
            // With a 10000 ms timeout, a window that stopped answering shows up as an answer of up
            // to 10 seconds.
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            answers.push_back(NowMs() - start);
            Sleep(5);
        }
    });
    const double start = NowMs();
    Search(window, "林风");
    PumpUntil([] { return !FindAllBusy(); }, 120000);
    const double filled = NowMs() - start;
    stop = true;
    prober.join();
    // Sorting gives the percentiles by index: with 200 answers, the median is answers[100] and the
    // 95th is answers[190].
    std::sort(answers.begin(), answers.end());
    std::printf("  %zu matches listed in %.0f ms\n", FindAllRowCount(), filled);
    if (!answers.empty())
        std::printf("  answers to WM_NULL meanwhile: %zu, median %.2f ms, 95th %.2f ms, longest %.2f ms "
                    "(target under 100 ms)\n",
                    answers.size(), answers[answers.size() / 2], answers[answers.size() * 95 / 100], answers.back());
    HWND list = GetDlgItem(window, kIdFa结果);
    PrintRow("the full list painted", Measure(5, [&] {
                 InvalidateRect(list, nullptr, TRUE);
                 UpdateWindow(list);
             }));
    PrintRow("the list scrolled to its end and painted", Measure(5, [&] {
                 // Each run scrolls to the last row and back to the first, so both scrolls really
                 // move the list.
                 ListView_EnsureVisible(list, static_cast<int>(FindAllRowCount()) - 1, FALSE);
                 UpdateWindow(list);
                 ListView_EnsureVisible(list, 0, FALSE);
                 UpdateWindow(list);
             }));
}

} // namespace

void BenchFindAll(MainWindow& w) {
    test::TempDir dir;
    const std::vector<SearchChapter> chapters = WriteBook(dir.path());
    PrintHeading("全书查找替换: 1,000 chapters, 10 MB");
    // The floor: the same files read whole, with no searching.
    const Timing read = Measure(5, [&] {
        for (const SearchChapter& c : chapters)
            (void)ReadFileBytes(c.path);
    });
    PrintRow("reading every chapter file", read);
    const Timing rare = Measure(5, [&] { (void)FindAcross(chapters, Gbk("萧炎"), false, {}); });
    PrintRow("find a name in 10 chapters", rare);
    PrintRatio("  against reading", rare, read, 2.0);
    const Timing common = Measure(5, [&] { (void)FindAcross(chapters, Gbk("林风"), false, {}); });
    PrintRow("find 50,000 matches, each with its line", common);
    PrintRatio("  against reading", common, read, 2.0);

    // The search window is opened over the main window and runs on the access built above.
    HWND window = OpenFindAllWindow(w.hwnd, AccessOver(chapters));
    Pump(100);
    MeasureFill(window);
    DestroyWindow(window);
    Pump(50);
}

// Fills the window, selects and focuses row 2, then pumps for the given seconds; the predicate is
// never true, so it runs the full time.
void ShowFindAllForLook(MainWindow& w, int seconds) {
    test::TempDir dir;
    const std::vector<SearchChapter> chapters = WriteBook(dir.path());
    HWND window = OpenFindAllWindow(w.hwnd, AccessOver(chapters));
    Pump(100);
    Search(window, "林风");
    PumpUntil([] { return !FindAllBusy(); }, 120000);
    HWND list = GetDlgItem(window, kIdFa结果);
    ListView_SetItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(list);
    std::printf("find-all window ready with %zu matches\n", FindAllRowCount());
    std::fflush(stdout);
    PumpUntil([] { return false; }, seconds * 1000.0);
    DestroyWindow(window);
}

} // namespace moban::bench
