// The window "写作统计" over ten years of writing in 20 books, made through the recording code
// as the editor would have made it, and the size of the record file it reads.
#include <cstdio>
#include <random>

#include "base/codepage.h"
#include "base/files.h"
#include "bench_support.h"
#include "editor/chapter_editor_win.h"
#include "history/writing_record.h"
#include "services/app_messages_win.h"
#include "history/writing_stats_window_win.h"
#include "skin/skin_api_win.h"
#include "versions/local_clock.h"

namespace moban::bench {

namespace {

// Ten years to today: most days two or three of the 20 books, some days none, sittings of
// one to three hours of keystrokes a minute apart.
WritingRecord TenYears(DayNumber today) {
    WritingSession session;
    std::mt19937 random(20);
    for (DayNumber day = today - 3652; day <= today; ++day) {
        if (random() % 7 == 0) continue;
        const int books = 1 + static_cast<int>(random() % 3);
        std::int64_t at = day * 86400 + 8 * 3600 + static_cast<std::int64_t>(random() % 7200);
        for (int b = 0; b < books; ++b) {
            const GbkString book = Gbk("长篇第") + std::to_string(1 + (day / 120 + b * 7) % 20) + Gbk("部");
            const int minutes = 20 + static_cast<int>(random() % 100);
            for (int m = 0; m < minutes; ++m, at += 60)
                session.RecordChange(book, at, static_cast<std::int64_t>(random() % 80) - 12);
        }
    }
    return session.Pending();
}

} // namespace

void BenchWritingStats(MainWindow& w) {
    const DayNumber today = DayOfLocalSeconds(SecondsNow() + LocalUtcOffset(SecondsNow()));
    const WritingRecord record = TenYears(today);
    const std::string bytes = record.Serialize();
    const GbkString file = WritingRecordFile(w.run);
    WriteFileAtomic(file, bytes);
    PrintHeading("写作统计 over ten years of 20 books");
    std::printf("  record file: %zu lines, %.0f KB (target under 2 MB)\n", record.Entries().size(),
                static_cast<double>(bytes.size()) / 1024.0);
    const Timing parse = Measure(10, [&] { (void)WritingRecord::Parse(bytes); });
    PrintRow("the record file read (parsed)", parse);
    const Timing write = Measure(10, [&] {
        w.editor->writing.keeper.session.RecordChange(Gbk("长篇第1部"), SecondsNow(), 1);
        w.editor->writing.keeper.Write(SecondsNow());
    });
    PrintRow("a write of the record (read, add, crash-safe write)", write);
    WritingStatsSource source;
    source.record = [&w] { return w.editor->writing.keeper.Current(); };
    source.target = [] { return std::int64_t{3000}; };
    source.today = [today] { return today; };
    const Timing open = Measure(10, [&] {
        HWND stats = OpenWritingStatsWindow(w.hwnd, source);
        UpdateWindow(stats);
        RedrawWindow(stats, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        DestroyWindow(stats);
    });
    PrintRow("the window opened and painted, then closed (target under 150 ms)", open);
    source.record = [] { return WritingRecord(); };
    PrintRow("  the same over an empty record", Measure(10, [&] {
                 HWND stats = OpenWritingStatsWindow(w.hwnd, source);
                 UpdateWindow(stats);
                 RedrawWindow(stats, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                 DestroyWindow(stats);
             }));
    PrintRow("  the window's figures alone (record read, sums)", Measure(10, [&] {
                 const WritingRecord r = w.editor->writing.keeper.Current();
                 (void)StreaksOf(r, today, 3000);
                 (void)BookTotals(r, INT32_MIN, today);
                 (void)DailyTotals(r, today - 370, today);
             }));
    DeleteFileAt(file);
    Pump();
}

} // namespace moban::bench

namespace moban::bench {

// Not a measurement: a month of varied writing made through the recording code, the window
// shown for `seconds` on the default picture, then as long on a dark colour, so it can be
// looked at (a screenshot of the display).
void ShowWritingStatsForLook(MainWindow& w, int seconds) {
    const std::int64_t now = SecondsNow();
    const DayNumber today = DayOfLocalSeconds(now + LocalUtcOffset(now));
    WritingSession session;
    std::mt19937 random(7);
    const char* books[] = {"青云志", "山河旧梦", "剑来"};
    for (DayNumber day = today - 30; day <= today; ++day) {
        if (random() % 6 == 0) continue; // a day off now and then
        std::int64_t at = day * 86400 + 20 * 3600;
        for (int b = 0; b < 1 + static_cast<int>(random() % 2); ++b) {
            const int minutes = 15 + static_cast<int>(random() % 120);
            const std::int64_t pace = 10 + static_cast<std::int64_t>(random() % 50);
            for (int m = 0; m < minutes; ++m, at += 60)
                session.RecordChange(Gbk(books[(day + b) % 3]), at, pace - static_cast<std::int64_t>(random() % 15));
        }
        if (day == today - 12) session.RecordChange(Gbk(books[0]), at, -4000); // a scene cut
    }
    WriteFileAtomic(WritingRecordFile(w.run), session.Pending().Serialize());
    SetWindowTextW(w.editor->编辑框预计字数, L"3000");
    ShowWindow(w.hwnd, SW_SHOW);
    WritingStatsSource source;
    source.record = [&w] { return w.editor->writing.keeper.Current(); };
    source.target = [] { return std::int64_t{3000}; };
    source.today = [today] { return today; };
    HWND stats = OpenWritingStatsWindow(w.hwnd, source);
    SetWindowPos(stats, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE);
    std::printf("look: default picture\n");
    std::fflush(stdout);
    PumpUntil([] { return false; }, seconds * 1000.0);
    SkinBackground dark;
    dark.color = RGB(28, 30, 38);
    ApplyBackground(dark);
    SetWritingStatsRange(stats, WritingRange::Months12);
    std::printf("look: dark colour, 12 months\n");
    std::fflush(stdout);
    PumpUntil([] { return false; }, seconds * 1000.0);
    DestroyWindow(stats);
    // Today's line under the chapter box comes with the record's next tick; the month above
    // was written past the editor's record, so it reads today's counts again.
    w.editor->writing.todayDay = INT32_MIN;
    SendMessageW(w.hwnd, WM_TIMER, kWritingRecordTimer, 0);
    std::printf("look: main window\n");
    std::fflush(stdout);
    PumpUntil([] { return false; }, seconds * 1000.0);
}

} // namespace moban::bench
