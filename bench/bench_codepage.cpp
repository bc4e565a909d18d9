// GBK <-> UTF-16 of whole chapters: mostly hanzi and punctuation, some ASCII, now and then a
// character GBK lacks (four-byte form) and a private-use one.
#include <benchmark/benchmark.h>

#include <string>

#include "base/codepage.h"

namespace {

std::string MixedChapter(std::size_t bytes) {
    const std::string lines[] = {
        moban::Gbk("第一章 风起云涌，少年提剑出门，城外的雪下了三天三夜。\r\n"),
        moban::Gbk("“你是谁？”他问。Chapter 12, 2024 年 3 月。\r\n"),
        moban::Gbk("山高水长，江湖路远；𠀀字难寻，㐀也少见。😀\r\n"),
        moban::Gbk("　　她笑了笑——没有回答……\uE001\r\n"),
    };
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += lines[i % 3 == 2 && i % 7 != 0 ? 0 : i % 4];
    return text;
}

void BM_ChapterGbkToUtf16(benchmark::State& state) {
    // range(0) is megabytes: the arguments 1 and 5 give texts of at least 1 MiB and 5 MiB.
    const std::string text = MixedChapter(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(moban::GbkToUtf16(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ChapterGbkToUtf16)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_ChapterUtf16ToGbk(benchmark::State& state) {
    // Converted to UTF-16 once outside the loop, so only the way back to GBK is timed.
    const std::u16string wide = moban::GbkToUtf16(MixedChapter(static_cast<std::size_t>(state.range(0)) << 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(moban::Utf16ToGbk(wide));
    // Throughput here counts UTF-16 input bytes, two per unit.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wide.size() * sizeof(char16_t)));
}
BENCHMARK(BM_ChapterUtf16ToGbk)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace
