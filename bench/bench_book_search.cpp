// Find across a 1,000-chapter book of 10 MB against reading all of its chapter files, which
// any search over the files must do: the search should stay within twice the reading. A
// rare needle (a name in a few chapters), a common one (50,000 matches, each with its line
// cut out for the list) and the case switch; and replace-all of the rare needle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/codepage.h"
#include "base/files.h"
#include "bench/mixed_chapter.h"
#include "booksearch/book_search.h"

namespace moban {
namespace {

constexpr int kChapters = 1000;
constexpr std::size_t kChapterBytes = 10000;

// The book on disk, made once for the whole run and removed at its end.
struct BenchBook {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "moban-bench-booksearch";
    std::vector<SearchChapter> chapters;
    BenchBook() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "book");
        const GbkString folder = PathFromNative((dir / "book").string());
        // A few distinct texts reused: making 1,000 different ones would dominate the set-up.
        // Changed as UTF-16, where every place is a character boundary.
        std::u16string texts[16];
        for (unsigned i = 0; i < 16; ++i) {
            texts[i] = bench::MixedChapterUtf16(kChapterBytes - 100, i + 1);
            // Fifty "林风" in each chapter.
            for (std::size_t n = 0, step = texts[i].size() / 50; n < 50; ++n)
                texts[i].insert(n * step + n * 2, u"林风");
        }
        for (int i = 0; i < kChapters; ++i) {
            std::u16string text = texts[static_cast<std::size_t>(i) % 16];
            // A name in every hundredth chapter.
            if (i % 100 == 7) text.insert(text.size() / 2, u"萧炎");
            const GbkString path = folder + "\\" + std::to_string(i + 1) + ".txt";
            std::ofstream(PathToNative(path), std::ios::binary) << Utf16ToGbk(text);
            chapters.push_back({Gbk("长篇"), Gbk("第") + std::to_string(i + 1) + Gbk("章"), path});
        }
    }
    ~BenchBook() { std::filesystem::remove_all(dir); }
};

BenchBook& Book() {
    static BenchBook book;
    return book;
}

void BM_BookSearchReadAllFiles(benchmark::State& state) {
    const std::vector<SearchChapter>& chapters = Book().chapters;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const SearchChapter& c : chapters)
            bytes += ReadFileBytes(c.path).value_or("").size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BookSearchReadAllFiles)->Unit(benchmark::kMillisecond);

void BM_FindAcrossBook(benchmark::State& state) {
    const GbkString needle = Gbk(state.range(0) ? "林风" : "萧炎");
    const bool ignoreCase = state.range(1) != 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        const FindReport r = FindAcross(Book().chapters, needle, ignoreCase,
                                        [](std::vector<SearchHit>& h) { benchmark::DoNotOptimize(h.data()); });
        hits = r.hits;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kChapters * kChapterBytes);
    state.SetLabel(std::to_string(hits) + " matches" + (ignoreCase ? ", case ignored" : ""));
}
// {common needle, case ignored}
BENCHMARK(BM_FindAcrossBook)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// Replaces a needle and back: the rare name (10 chapters versioned and rewritten each way),
// or the common one (every chapter).
void BM_ReplaceAcrossBook(benchmark::State& state) {
    ReplaceRequest there;
    there.run = PathFromNative(Book().dir.string());
    there.needle = Gbk(state.range(0) ? "林风" : "萧炎");
    there.replacement = Gbk(state.range(0) ? "风林" : "炎帝");
    ReplaceRequest back = there;
    std::swap(back.needle, back.replacement);
    std::size_t changed = 0;
    for (auto _ : state) {
        there.now = back.now = there.now + 1;
        changed = ReplaceAcross(Book().chapters, there).chaptersChanged;
        benchmark::DoNotOptimize(ReplaceAcross(Book().chapters, back));
    }
    state.SetLabel("two passes of " + std::to_string(changed) + " changed chapters each");
}
BENCHMARK(BM_ReplaceAcrossBook)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAcrossBook)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moban
