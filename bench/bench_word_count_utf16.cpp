// The word count from the edit box's UTF-16 text, beside converting to GBK and counting
// the bytes, and beside copying the text (what fetching it from the box costs at least).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "editor/word_count.h"
#include "editor/word_count_utf16.h"

namespace moban {
namespace {

// A chapter as the edit box holds it: paragraphs of common hanzi with full-width
// punctuation, now and then an ASCII word, indented with full-width spaces, CR LF ends.
// Sized by its GBK form, as the chapter file on disk.
std::u16string Chapter(std::size_t gbkBytes) {
    const std::u16string punctuation = u"，。！？“”、：…";
    const char16_t* words[] = {u"OK", u"2024", u"iPhone", u"VIP", u"3", u"Boss"};
    std::uint32_t seed = 4711;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::u16string text;
    std::size_t bytes = 0;
    while (bytes < gbkBytes) {
        text += u"　　";
        bytes += 4;
        for (std::uint32_t chars = 100 + next(300); chars > 0; --chars) {
            const std::uint32_t roll = next(100);
            if (roll < 8) {
                text += punctuation[next(static_cast<std::uint32_t>(punctuation.size()))];
                bytes += 2;
            } else if (roll < 10) {
                const std::u16string_view w = words[next(6)];
                text += w;
                bytes += w.size();
            } else {
                text += static_cast<char16_t>(0x4E00 + next(0x9FA5 - 0x4E00 + 1));
                bytes += 2;
            }
        }
        text += u"\r\n";
        bytes += 2;
    }
    return text;
}

const std::u16string& ChapterOf(std::int64_t megabytes) {
    static const std::u16string one = Chapter(1 << 20);
    static const std::u16string five = Chapter(5 << 20);
    return megabytes == 1 ? one : five;
}

void SetUnits(benchmark::State& state, const std::u16string& text) {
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
