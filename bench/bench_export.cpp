// Export of a 10,000-chapter book (about 50 MB) to one TXT file or an EPUB, against reading all
// of its chapter files, which any export must do: the TXT export should stay within twice the
// reading, the EPUB (which converts and deflates every chapter) within four times.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/codepage.h"
#include "base/files.h"
#include "bench/mixed_chapter.h"
#include "export/book_export.h"
#include "export/epub_writer.h"

namespace moban {
namespace {

constexpr int kChapters = 10000;
constexpr std::size_t kChapterBytes = 5000;

// The book on disk, made once for the whole run and removed at its end.
struct BenchBook {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "moban-bench-export";
    BookToExport book;
    GbkString out;    // beside the chapters: the export flushes it to the disk before it takes its name
    GbkString outShm; // in memory (/dev/shm): the export's own work, without the disk's flush
    BenchBook() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "book");
        const GbkString folder = PathFromNative((dir / "book").string());
        book.name = Gbk("青灯长篇");
        // A few distinct texts reused: making 10,000 different ones would dominate the set-up.
        std::string texts[16];
        for (unsigned i = 0; i < 16; ++i)
            texts[i] = Utf16ToGbk(bench::MixedChapterUtf16(kChapterBytes, i + 1));
        for (int i = 0; i < kChapters; ++i) {
            const GbkString name = Gbk("第") + std::to_string(i + 1) + Gbk("章 山雨欲来");
            const GbkString path = folder + "\\" + std::to_string(i + 1) + ".txt";
            // Plain writes: 10,000 flushed ones would take longer than the measures.
            std::ofstream(PathToNative(path), std::ios::binary) << texts[i % 16];
            book.chapters.push_back({name, path});
        }
        out = PathFromNative((dir / "out.txt").string());
        outShm = std::filesystem::is_directory("/dev/shm") ? PathFromNative("/dev/shm/moban-bench-export.txt") : out;
        book.path = folder;
    }
    ~BenchBook() {
        std::filesystem::remove_all(dir);
        std::filesystem::remove(PathToNative(outShm));
    }
};

BenchBook& Book() {
    static BenchBook book;
    return book;
}

void BM_ReadAllChapterFiles(benchmark::State& state) {
    const BookToExport& book = Book().book;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const ExportChapter& c : book.chapters)
            bytes += ReadFileBytes(c.path).value_or("").size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadAllChapterFiles)->Unit(benchmark::kMillisecond);

// The crash-safe write of a book-sized file held whole in memory (the checksum in its temporary
// name, the write, the flush), for comparison: the export writes its file a piece at a time.
void BM_WriteBookSizedFile(benchmark::State& state) {
    const std::string bytes(static_cast<std::size_t>(kChapters) * kChapterBytes, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteFileAtomic(Book().outShm, bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_WriteBookSizedFile)->Unit(benchmark::kMillisecond);

void BM_ExportBookTxt(benchmark::State& state) {
    const bool utf8 = state.range(0) != 0;
    const bool typeset = state.range(1) != 0;
    const bool toDisk = state.range(2) != 0;
    BenchBook& b = Book();
    for (auto _ : state) {
        TxtBookWriter writer(utf8);
        ExportResult r = ExportBook(b.book, writer, toDisk ? b.out : b.outShm, {typeset, true});
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kChapters * kChapterBytes));
    state.SetLabel(std::string(utf8 ? "UTF-8" : "GBK") + (typeset ? ", typeset" : "") +
                   (toDisk ? ", flushed to disk" : ", in memory"));
}
// {UTF-8, typeset, to disk}
BENCHMARK(BM_ExportBookTxt)
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ExportBookEpub(benchmark::State& state) {
    const bool toDisk = state.range(0) != 0;
    BenchBook& b = Book();
    std::size_t size = 0;
    for (auto _ : state) {
        EpubBookWriter writer({Gbk("青灯"), b.book.path, 1781427600, 8 * 3600});
        ExportResult r = ExportBook(b.book, writer, toDisk ? b.out : b.outShm, {});
        benchmark::DoNotOptimize(r);
        if (std::optional<FileStamp> stamp = FileStampOf(toDisk ? b.out : b.outShm))
            size = static_cast<std::size_t>(stamp->size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kChapters * kChapterBytes));
    state.SetLabel(std::string(toDisk ? "flushed to disk" : "in memory") + ", " + std::to_string(size >> 20) +
                   " MB file");
}
// The pages are made and deflated on helper threads too: their time counts as well.
BENCHMARK(BM_ExportBookEpub)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moban
