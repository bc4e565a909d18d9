// The writing record over ten years of 20 books, made through the recording code: the file's
// size, reading it, the window's sums, and one recorded keystroke.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "base/codepage.h"
#include "history/writing_record.h"

namespace {

using namespace moban;

constexpr DayNumber kToday = 20801; // 2026-12-14

// Most days two or three of the 20 books (every book every day, for the worst case), sittings
// of keystrokes a minute apart.
WritingRecord TenYears(bool everyBookEveryDay) {
    WritingSession session;
    std::mt19937 random(20);
    for (DayNumber day = kToday - 3652; day <= kToday; ++day) {
        if (!everyBookEveryDay && random() % 7 == 0) continue;
        const int books = everyBookEveryDay ? 20 : 1 + static_cast<int>(random() % 3);
        std::int64_t at = day * 86400 + 8 * 3600;
        for (int b = 0; b < books; ++b) {
            const GbkString book = Gbk("长篇第") + std::to_string(1 + (day / 120 + b * 7) % 20) + Gbk("部");
            const int minutes = 20 + static_cast<int>(random() % 100);
            for (int m = 0; m < minutes; ++m, at += 60)
                session.RecordChange(book, at, static_cast<std::int64_t>(random() % 80) - 12);
        }
    }
    return session.Pending();
}

void BM_WritingRecordRead(benchmark::State& state) {
    const std::string bytes = TenYears(state.range(0) != 0).Serialize();
    for (auto _ : state)
        benchmark::DoNotOptimize(WritingRecord::Parse(bytes));
    state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1024.0;
}
BENCHMARK(BM_WritingRecordRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WritingRecordWindowSums(benchmark::State& state) {
    const WritingRecord record = TenYears(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DailyTotals(record, kToday - 89, kToday));
        benchmark::DoNotOptimize(MonthlyTotals(record, kToday, 12));
        benchmark::DoNotOptimize(StreaksOf(record, kToday, 3000));
        benchmark::DoNotOptimize(BookTotals(record, INT32_MIN, kToday));
    }
}
BENCHMARK(BM_WritingRecordWindowSums)->Unit(benchmark::kMillisecond);

void BM_WritingRecordKeystroke(benchmark::State& state) {
    WritingSession session;
    const GbkString book = Gbk("青云志");
    std::int64_t at = kToday * 86400 + 9 * 3600;
    int i = 0;
    for (auto _ : state) {
        session.RecordChange(book, at + (++i >> 4), (i & 1) ? 1 : -1);
        if ((i & 0xFFFF) == 0) session.ClearPending();
    }
}
BENCHMARK(BM_WritingRecordKeystroke);

} // namespace
