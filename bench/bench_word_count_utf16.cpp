// The word count from the edit box's UTF-16 text, beside converting to GBK and counting
// the bytes, and beside copying the text (what fetching it from the box costs at least).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "bench/mixed_chapter.h"
#include "editor/word_count.h"
#include "editor/word_count_utf16.h"

namespace moban {
namespace {

// A fixed seed makes each size the same text on every run; the size is the approximate length of
// the GBK form.
std::u16string Chapter(std::size_t gbkBytes) { return bench::MixedChapterUtf16(gbkBytes, 4711); }

const std::u16string& ChapterOf(std::int64_t megabytes) {
    // Both texts are built once on first use, outside any timing, and shared by all three
    // benchmarks; any argument other than 1 gets the 5 MB text.
    static const std::u16string one = Chapter(1 << 20);
    static const std::u16string five = Chapter(5 << 20);
    return megabytes == 1 ? one : five;
}

void SetUnits(benchmark::State& state, const std::u16string& text) {
    // Bytes are counted as UTF-16 units times two for every benchmark, so the three throughputs
    // compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}

void BM_CountWordsUtf16(benchmark::State& state) {
    const std::u16string& text = ChapterOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountWordsUtf16(text));
    SetUnits(state, text);
}
BENCHMARK(BM_CountWordsUtf16)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_ConvertThenCountWords(benchmark::State& state) {
    const std::u16string& text = ChapterOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountWords(Utf16ToGbk(text)));
    SetUnits(state, text);
}
BENCHMARK(BM_ConvertThenCountWords)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_CopyUtf16Text(benchmark::State& state) {
    const std::u16string& text = ChapterOf(state.range(0));
    // The destination is allocated once outside the loop; ClobberMemory keeps the copy from being
    // optimised away.
    std::vector<char16_t> copy(text.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size() * sizeof(char16_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    SetUnits(state, text);
}
BENCHMARK(BM_CopyUtf16Text)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moban
