// Tree files of 1,000 and 10,000 items: loading and saving must stay linear, so the
// per-item time of the two sizes should match.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "library/tree_file.h"

namespace moban {
namespace {

// Books of 50 chapters each, with names and paths of a realistic length.
LibraryTree MakeLibrary(int items) {
    // Every 51st index (0, 51, 102, …) opens a new top-level book and the next 50 become its
    // chapters, so 1,000 items give 20 books, the last holding 30 chapters; chapter names carry
    // the running index i, not the place within the book.
    LibraryTree tree;
    const GbkString run = Gbk("D:\\写作\\青灯墨伴");
    int book = kNoItem;
    for (int i = 0; i < items; ++i) {
        if (i % 51 == 0) {
            const GbkString name = Gbk("第") + std::to_string(i / 51) + Gbk("卷 风起云涌");
            book = tree.AddLastChild(kNoItem, name, run + Gbk("\\书籍\\") + name).index;
        } else {
            const GbkString name = Gbk("第") + std::to_string(i) + Gbk("章 山雨欲来");
            // The chapter's path is built from its book's stored path, so each chapter file sits
            // in its book's folder.
            tree.AddLastChild(book, name, tree.Path(book) + "\\" + name + ".txt");
        }
    }
    return tree;
}

// Serialises one side of the tree into INI bytes in memory, with no file involved.
std::string TreeBytes(const LibraryTree& tree, TreeSide side) {
    IniFile ini;
    WriteTreeEntries(ini, tree, side);
    return ini.ToBytes();
}

void BM_LoadTreeBytes(benchmark::State& state) {
    const LibraryTree tree = MakeLibrary(static_cast<int>(state.range(0)));
    // Both sides are written before the loop, so only parsing is timed.
    const std::string a1 = TreeBytes(tree, TreeSide::Texts);
    const std::string a2 = TreeBytes(tree, TreeSide::Paths);
    // Count() goes to DoNotOptimize so the loaded tree is used and the load cannot be dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadTreeBytes(a1, a2).Count());
    // Items, not bytes: per-item time is what has to match between 1,000 and 10,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadTreeBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveTreeBytes(benchmark::State& state) {
    const LibraryTree tree = MakeLibrary(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Both sides are saved each iteration, mirroring the two inputs the load takes.
        benchmark::DoNotOptimize(TreeBytes(tree, TreeSide::Texts));
        benchmark::DoNotOptimize(TreeBytes(tree, TreeSide::Paths));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveTreeBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The real save rewrites files that already hold the previous tree.
void BM_SaveAndLoadTreeFiles(benchmark::State& state) {
    const LibraryTree tree = MakeLibrary(static_cast<int>(state.range(0)));
    namespace fs = std::filesystem;
    // One folder per size, so the two arguments never share files.
    const fs::path dir = fs::temp_directory_path() / ("moban-bench-tree-" + std::to_string(state.range(0)));
    fs::create_directories(dir);
    const GbkString folder = PathFromNative(dir.string());
    const GbkString a1 = folder + "\\a1.ini";
    const GbkString a2 = folder + "\\a2.ini";
    for (auto _ : state) {
        // From the second iteration on these files already hold the tree, as in the real save.
        SaveTreeFile(a1, tree, TreeSide::Texts);
        SaveTreeFile(a2, tree, TreeSide::Paths);
        benchmark::DoNotOptimize(LoadTreeFiles(a1, a2).Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The error_code overload keeps a failed cleanup from throwing out of the benchmark.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_SaveAndLoadTreeFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moban
