// INI files of tree size: a section of 10,000 keys loaded, read and rewritten.
#include <benchmark/benchmark.h>

#include <string>

#include "base/codepage.h"
#include "base/ini.h"

namespace {

// Serializes, through IniFile itself, one section with keys "0" to keys-1 that all share one
// value, plus one integer in a second section.
std::string TreeLikeFile(int keys) {
    moban::IniFile ini;
    const moban::GbkString section = moban::Gbk("章节");
    for (int i = 0; i < keys; ++i)
        ini.SetString(section, std::to_string(i), moban::Gbk("第一章^第一卷^0"));
    ini.SetInt(moban::Gbk("次数"), moban::Gbk("次数1"), keys + 1);
    return ini.ToBytes();
}

// Each iteration loads the bytes, reads every key, overwrites every key with another value and
// serializes again, so the work grows with the key count.
void BM_IniLoadReadWrite(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    const std::string bytes = TreeLikeFile(keys);
    const moban::GbkString section = moban::Gbk("章节");
    for (auto _ : state) {
        moban::IniFile ini;
        ini.LoadBytes(bytes);
        for (int i = 0; i < keys; ++i)
            benchmark::DoNotOptimize(ini.GetString(section, std::to_string(i), "-99"));
        for (int i = 0; i < keys; ++i)
            ini.SetString(section, std::to_string(i), moban::Gbk("序章^第一卷^0"));
        benchmark::DoNotOptimize(ini.ToBytes());
    }
    // With Complexity(oN), the report fits the times for 1,000, 10,000 and 100,000 keys to a
    // linear curve.
    state.SetComplexityN(keys);
}
BENCHMARK(BM_IniLoadReadWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

void BM_GbkToUtf16_1MB(benchmark::State& state) {
    std::string text;
    // Repeats one line until the text reaches at least 1 MiB.
    while (text.size() < (1 << 20))
        text += moban::Gbk("第一章 风起云涌，少年提剑出门。\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(moban::GbkToUtf16(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GbkToUtf16_1MB);

void BM_Utf16ToGbk_1MB(benchmark::State& state) {
    std::string text;
    // The two characters above the Basic Multilingual Plane become surrogate pairs in UTF-16, so
    // the conversion back must produce their four-byte forms.
    while (text.size() < (1 << 20))
        text += moban::Gbk("第一章 风起云涌，少年提剑出门。𠀀😀\r\n");
    std::u16string wide = moban::GbkToUtf16(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(moban::Utf16ToGbk(wide));
    // Throughput counts the GBK bytes, not the UTF-16 input.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf16ToGbk_1MB);

} // namespace
