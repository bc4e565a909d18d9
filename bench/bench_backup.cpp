// A backup of a generated library of about 200 MB (80 books of 25 chapters of 100 KB of
// GBK text), as the program makes it: read, deflated by zlib and written to a zip archive.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "backup/library_backup.h"
#include "base/codepage.h"
#include "base/files.h"

namespace {

namespace fs = std::filesystem;

// Builds the library on disk once, in its constructor, and removes the whole tree in its
// destructor. `run` is the library folder as a GbkString, and `bytes` is the chapter text written,
// which is used for throughput.
struct GeneratedLibrary {
    fs::path root;
    moban::GbkString run;
    std::uint64_t bytes = 0;

    GeneratedLibrary() {
        // The random suffix gives each run its own folder under the system temporary directory.
        root = fs::temp_directory_path() / ("moban-bench-backup-" + std::to_string(std::random_device{}()));
        const fs::path lib = root / "墨伴";
        // Text with the spread of characters of real prose: a few thousand hanzi, punctuation, line breaks.
        std::mt19937 gen(42);
        std::string pool;
        // The pool is 40 lead bytes times 32 trail bytes (0xA1 to 0xFE in steps of 3), so 1,280
        // two-byte characters in 2,560 bytes.
        for (unsigned lead = 0xB0; lead <= 0xD7; ++lead) {
            for (unsigned trail = 0xA1; trail <= 0xFE; trail += 3) {
                pool.push_back(static_cast<char>(lead));
                pool.push_back(static_cast<char>(trail));
            }
        }
        const std::size_t chars = pool.size() / 2;
        // A geometric draw with p = 0.002 has a mean of about 499, and taken modulo 1,280 it
        // favours the low indices of the pool.
        std::geometric_distribution<std::size_t> common(0.002); // common characters come often
        for (int book = 0; book < 80; ++book) {
            fs::create_directories(lib / "书籍" / ("书" + std::to_string(book)));
            for (int chapter = 0; chapter < 25; ++chapter) {
                std::string text;
                text.reserve(100 * 1024 + 64);
                // A chapter stops at the first size at or above 100 KiB; one pass adds at most 8
                // bytes, which the extra reserve covers.
                while (text.size() < 100 * 1024) {
                    const std::size_t c = common(gen) % chars;
                    text.append(pool, c * 2, 2);
                    if (gen() % 20 == 0) text += "\xA3\xAC";      // ，
                    if (gen() % 200 == 0) text += "\xA1\xA3\r\n"; // 。 and a line break
                }
                // The unnamed stream closes at the end of the statement, and binary mode keeps the
                // CR LF pairs as written.
                std::ofstream(lib / "书籍" / ("书" + std::to_string(book)) /
                                  ("第" + std::to_string(chapter) + "章.txt"),
                              std::ios::binary)
                    .write(text.data(), static_cast<std::streamsize>(text.size()));
                bytes += text.size();
            }
        }
        fs::create_directories(lib / "配置");
        run = moban::PathFromNative(lib.string());
    }
    ~GeneratedLibrary() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void BM_Backup200MB(benchmark::State& state) {
    // Static, so the library is generated once for all three levels, before the timed loop starts.
    static GeneratedLibrary library;
    const moban::GbkString archive = moban::PathFromNative((library.root / "备份.zip").string());
    moban::BackupOptions options;
    options.level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each iteration starts with no archive at that path.
        moban::DeleteFileAt(archive);
        const moban::BackupOutcome outcome = moban::WriteBackupArchive(library.run, archive, {}, options);
        if (outcome.kind != moban::BackupOutcome::Written) state.SkipWithError(outcome.problem.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * library.bytes));
    // Reads the size of the archive that the last iteration wrote.
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(library.root / "备份.zip")) / (1024 * 1024);
    state.counters["library_MB"] = static_cast<double>(library.bytes) / (1024 * 1024);
}
BENCHMARK(BM_Backup200MB)->Arg(1)->Arg(3)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
