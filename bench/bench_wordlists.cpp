// The word lists: loading a 100,000-entry list file from disk and making its automaton, and
// checking a 10 MB text against 100 and 10,000 entries (the check is one pass whatever the
// number of entries, so the two should take about the same time).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/codepage.h"
#include "base/files.h"
#include "base/gbk_search.h"
#include "bench/mixed_chapter.h"
#include "wordlists/word_lists.h"
#include "wordlists/word_matcher.h"

namespace {

using namespace moban;

const std::string& TenMegabytes() {
    static const std::string text = Utf16ToGbk(bench::MixedChapterUtf16(10 * 1024 * 1024, 7));
    return text;
}

// One word in `cutEvery` is cut from the text (two to four characters from a character
// boundary, so the check finds it), the others are random hanzi; every tenth is a typo with its fix.
std::string ListFile(std::size_t entries, unsigned seed, std::size_t cutEvery = 2) {
    const std::string& text = TenMegabytes();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    static const std::vector<std::uint32_t> starts = [&] {
        std::vector<std::uint32_t> v;
        for (std::size_t i = 0; i < text.size(); i += ScanCharLength(s, text.size(), i))
            v.push_back(static_cast<std::uint32_t>(i));
        return v;
    }();
    std::mt19937 random(seed);
    std::string file = Gbk("# 词表\r\n");
    for (std::size_t i = 0; i < entries; ++i) {
        std::string word;
        const std::size_t chars = 2 + random() % 3;
        if (i % cutEvery == 0) {
            std::size_t at = starts[random() % (starts.size() - 64)];
            for (std::size_t c = 0; c < chars; ++c) {
                const std::size_t len = ScanCharLength(s, text.size(), at);
                word.append(text, at, len);
                at += len;
            }
            if (word.find_first_of("\r\n#@ ") != std::string::npos) word = Gbk("换一个") + std::to_string(i);
        } else {
            std::u16string w;
            for (std::size_t c = 0; c < chars; ++c)
                w += static_cast<char16_t>(0x4E00 + random() % 0x51A5);
            word = Utf16ToGbk(w);
        }
        if (i % 10 == 0) word += "@" + Gbk("正词");
        file += word + "\r\n";
    }
    return file;
}

void BM_WordListsLoad(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("moban-bench-words-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const GbkString folder = PathFromNative(dir.string());
    const std::string file = ListFile(static_cast<std::size_t>(state.range(0)), 1);
    WriteFileAtomic(JoinPath(folder, Gbk("敏感词.txt")), file);
    std::size_t entries = 0;
    for (auto _ : state) {
        const WordLists lists = LoadWordLists(folder);
        const WordMatcher matcher(lists);
        entries = lists.entries.size();
        benchmark::DoNotOptimize(matcher.Empty());
    }
    std::filesystem::remove_all(dir);
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["file_KB"] = static_cast<double>(file.size()) / 1024.0;
}
BENCHMARK(BM_WordListsLoad)->Arg(100000)->Unit(benchmark::kMillisecond);

// Arguments: entries, and one in how many of them is cut from the text (2: a hit every
// 65 bytes or so, far more than a real chapter has; 100: a few thousand hits).
void BM_WordCheck10MB(benchmark::State& state) {
    const std::string& text = TenMegabytes();
    const std::string file =
        ListFile(static_cast<std::size_t>(state.range(0)), 2, static_cast<std::size_t>(state.range(1)));
    const WordLists lists = BuildWordLists({{Gbk("敏感词.txt"), file}});
    const WordMatcher matcher(lists);
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = matcher.Find(text).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WordCheck10MB)->Args({100, 2})->Args({10000, 2})->Args({10000, 100})->Unit(benchmark::kMillisecond);

} // namespace
