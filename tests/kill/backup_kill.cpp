// Kills `moban-cli backup` at random instants and at the moments an archive is most
// fragile (its temporary file just made, half written), many times, and checks that the
// archive in place is always a whole one: the previous archive byte for byte, or the new
// one complete. Then a run left alone must remove the temporary archive the killed one
// left and put a complete archive in place.
//
// Usage: moban_backup_kill CLI TRIALS [SEED]; exit code 0 when every trial passed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "backup/zip_writer.h"
#include "base/files.h"

#include "child_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string U8(const fs::path& p) {
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// A complete archive: its directory reads and every entry inflates to its checksum.
bool Complete(const fs::path& archive) {
    const moban::GbkString path = moban::PathFromNative(U8(archive));
    std::optional<std::vector<moban::ZipEntry>> entries = moban::ReadZipDirectory(path);
    if (!entries || entries->empty()) return false;
    for (const moban::ZipEntry& e : *entries) {
        if (!moban::ReadZipEntry(path, e)) return false;
    }
    return true;
}

int Temporaries(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().extension() == ".tmp";
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: moban_backup_kill CLI TRIALS [SEED]\n");
        return 2;
    }
    const std::string cli = argv[1];
    const int trials = std::max(1, std::atoi(argv[2]));
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : std::random_device{}();
    std::mt19937 gen(seed);
    const fs::path base = fs::temp_directory_path() / ("moban-backup-kill-" + std::to_string(seed));
    fs::remove_all(base);
    const fs::path lib = base / "墨伴";
    const fs::path out = base / "备份" / "墨伴备份-2026-03-14.zip";
    fs::create_directories(out.parent_path());

    // About 16 MB of chapters: text that deflates, with enough variety to take a while.
    const char* words[] = {"雨", "夜", "他", "走", "进", "了", "城", "门", "，", "。", "\r\n", "剑", "光"};
    for (int book = 0; book < 4; ++book) {
        for (int chapter = 0; chapter < 8; ++chapter) {
            std::string text;
            while (text.size() < 500 * 1024)
                text += words[gen() % 13];
            WriteAll(lib / "书籍" / ("书" + std::to_string(book)) / ("第" + std::to_string(chapter) + "章.txt"), text);
        }
    }
    WriteAll(lib / "配置" / "color.ini", "[x]\r\n");

    auto runToEnd = [&] {
        Child child(cli, {"backup", U8(lib), U8(out)});
        return child.started() ? child.Wait() : -1;
    };
    const auto start = Clock::now();
    if (runToEnd() != 0 || !Complete(out)) {
        std::fprintf(stderr, "moban_backup_kill: %s backup does not run\n", cli.c_str());
        return 2;
    }
    const auto typical = Clock::now() - start;
    std::printf("seed %u, a backup takes %lld ms\n", seed,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(typical).count()));

    int killed = 0, kept = 0, replaced = 0, bad = 0, leftoversAfterNextRun = 0, badAfterNextRun = 0;
    for (int t = 0; t < trials; ++t) {
        // Each trial changes the library, so a new archive differs from the one in place.
        WriteAll(lib / "书籍" / "书0" / "第0章.txt", "第" + std::to_string(t) + "稿");
        const std::string previous = ReadAll(out);
        Child child(cli, {"backup", U8(lib), U8(out)});
        if (!child.started()) {
            ++bad;
            continue;
        }
        const int mode = t % 3; // 0: random instant, 1: temporary file just made, 2: half written
        const auto at =
            Clock::now() +
            std::chrono::microseconds(std::uniform_int_distribution<long long>(0, 12 * typical.count() / 10000)(gen));
        while (child.Running()) {
            bool now = false;
            if (mode == 0) {
                now = Clock::now() >= at;
            } else {
                for (const auto& e : fs::directory_iterator(out.parent_path())) {
                    if (e.path().extension() != ".tmp") continue;
                    std::error_code ec;
                    const auto size = fs::file_size(e.path(), ec);
                    now = mode == 1 || (!ec && size >= previous.size() / 2);
                }
            }
            if (now) {
                killed += child.Kill();
                break;
            }
        }
        const std::string after = ReadAll(out);
        if (after == previous) ++kept;
        else if (Complete(out)) ++replaced;
        else ++bad;

        // The next run finishes the work and leaves no temporary archive behind.
        if (runToEnd() != 0 || !Complete(out)) ++badAfterNextRun;
        leftoversAfterNextRun += Temporaries(out.parent_path());
    }
    std::printf("trials %d, killed %d: previous archive kept %d, new archive complete %d, broken %d | after the "
                "next run: broken %d, temporary archives left %d\n",
                trials, killed, kept, replaced, bad, badAfterNextRun, leftoversAfterNextRun);
    fs::remove_all(base);
    return bad == 0 && badAfterNextRun == 0 && leftoversAfterNextRun == 0 && killed > 0 ? 0 : 1;
}
