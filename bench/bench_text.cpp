// Word count and find/replace over chapter-sized texts of generated mixed Chinese.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/codepage.h"
#include "editor/word_count.h"
#include "tools/find_replace.h"

namespace moban {
namespace {

// Paragraphs of common hanzi with full-width punctuation, now and then an ASCII word
// or number, indented with full-width spaces and ended with CR LF, like a chapter.
std::string MixedChinese(std::size_t bytes) {
    const std::string punctuation[] = {Gbk("，"), Gbk("。"), Gbk("！"), Gbk("？"), Gbk("“"), Gbk("”"), Gbk("、")};
    const std::string indent = Gbk("　　");
    const char* words[] = {"OK", "2024", "iPhone", "VIP", "3", "Boss"};
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::string text;
    text.reserve(bytes + 1024);
    while (text.size() < bytes) {
        text += indent;
        for (std::uint32_t chars = 100 + next(300); chars > 0; --chars) {
            const std::uint32_t roll = next(100);
            if (roll < 8) {
                text += punctuation[next(7)];
            } else if (roll < 10) {
                text += words[next(6)];
            } else {
                text += static_cast<char>(0xB0 + next(0xF7 - 0xB0 + 1));
                text += static_cast<char>(0xA1 + next(0xFE - 0xA1 + 1));
            }
        }
        text += "\r\n";
    }
    return text;
}

const std::string& Text(std::size_t megabytes) {
    static const std::string one = MixedChinese(1 << 20);
    static const std::string ten = MixedChinese(10 << 20);
    return megabytes == 1 ? one : ten;
}

void SetBytes(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CountWords(benchmark::State& state) {
    const std::string& text = Text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountWords(text));
    SetBytes(state, text);
}
BENCHMARK(BM_CountWords)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_CountWordsReference(benchmark::State& state) {
    const std::string& text = Text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountWordsReference(text));
    SetBytes(state, text);
}
BENCHMARK(BM_CountWordsReference)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The floor: one pass over the same bytes that looks at every byte and finds nothing.
void BM_MemchrFloor(benchmark::State& state) {
    const std::string& text = Text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(std::memchr(text.data(), 0, text.size()));
        benchmark::ClobberMemory();
    }
    SetBytes(state, text);
}
BENCHMARK(BM_MemchrFloor)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The count through each of its forms beside the floor on the same bytes, the two timed
// in turn within each iteration so both meet the same load and caches: means, and the
// fastest pass of each, which a machine busy with other work disturbs less. Arguments:
// megabytes, form (0 stepping, 1 SSE2, 2 AVX2).
void BM_CountWordsOverMemchr(benchmark::State& state) {
    const std::string& text = Text(static_cast<std::size_t>(state.range(0)));
    const auto form = static_cast<CountPath>(state.range(1));
    if (!CountPathRuns(form)) {
        state.SkipWithError("not on this processor");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration counting{}, searching{}, fastestCount = Clock::duration::max(),
                                             fastestSearch = Clock::duration::max();
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(CountWordsBy(form, text));
        const auto counted = Clock::now();
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(std::memchr(text.data(), 0, text.size()));
        benchmark::ClobberMemory();
        const auto searched = Clock::now();
        counting += counted - start;
        searching += searched - counted;
        fastestCount = std::min(fastestCount, counted - start);
        fastestSearch = std::min(fastestSearch, searched - counted);
    }
    const auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["count_us"] = micros(counting) / iterations;
    state.counters["memchr_us"] = micros(searching) / iterations;
    state.counters["ratio"] = micros(counting) / micros(searching);
    state.counters["best_ratio"] = micros(fastestCount) / micros(fastestSearch);
}
BENCHMARK(BM_CountWordsOverMemchr)->ArgsProduct({{1, 10}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// Starts with a common lead byte, so the byte search keeps stopping, but ends in 丂,
// whose lead byte 0x81 the generator never writes.
std::string RareNeedle() { return Gbk("墨伴丂"); }

void BM_FindNextAbsent(benchmark::State& state) {
    const std::string& text = Text(10);
    const std::string needle = RareNeedle();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNext(text, 0, 0, needle, true, false));
    SetBytes(state, text);
}
BENCHMARK(BM_FindNextAbsent)->Unit(benchmark::kMicrosecond);

void BM_FindNextNearEnd(benchmark::State& state) {
    static const std::string text = Text(10) + RareNeedle() + "\r\n";
    const std::string needle = RareNeedle();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNext(text, 0, 0, needle, true, false));
    SetBytes(state, text);
}
BENCHMARK(BM_FindNextNearEnd)->Unit(benchmark::kMicrosecond);

void BM_FindNextUpward(benchmark::State& state) {
    const std::string& text = Text(10);
    const std::string needle = Gbk("，");
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNext(text, text.size(), 0, needle, false, false));
    SetBytes(state, text);
}
BENCHMARK(BM_FindNextUpward)->Unit(benchmark::kMicrosecond);

void BM_ReplaceAll(benchmark::State& state) {
    const std::string& text = Text(10);
    const bool ignoreCase = state.range(0) != 0;
    const std::string needle = ignoreCase ? std::string("vip") : Gbk("，");
    const std::string replacement = Gbk("、");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceAll(text, needle, replacement, ignoreCase));
    SetBytes(state, text);
}
BENCHMARK(BM_ReplaceAll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moban
