// Kills `moban-cli keep-version` while it writes a chapter's version (at random instants
// and the moment its temporary file appears), many times, and checks after each kill that
// every listed version reads back as one of the texts the chapter had, that no version a
// finished run kept is lost, and that the next run left alone keeps its version and leaves
// no temporary file of a killed one behind.
//
// Usage: moban_version_kill CLI TRIALS [SEED]; exit code 0 when every trial passed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "versions/version_store.h"

#include "child_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string U8(const fs::path& p) {
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Everything in the chapter's version folder that is neither a version nor the index.
int Strays(const fs::path& folder, bool show = false) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = U8(e.path().filename());
        const bool version = name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
        if (!version && name != "版本.ini") {
            ++n;
            if (show) std::printf("  stray: %s\n", name.c_str());
        }
    }
    return n;
}

struct Figures {
    int trials = 0, kills = 0, startFailures = 0, unreadable = 0, foreign = 0, lost = 0;
    bool Passed() const { return startFailures == 0 && unreadable == 0 && foreign == 0 && lost == 0; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: moban_version_kill CLI TRIALS [SEED]\n");
        return 2;
    }
    const std::string cli = argv[1];
    const int trials = std::max(1, std::atoi(argv[2]));
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : std::random_device{}();
    std::mt19937 gen(seed);
    const fs::path base = fs::temp_directory_path() / ("moban-version-kill-" + std::to_string(seed));
    std::error_code ec;
    fs::remove_all(base, ec);
    const fs::path lib = base / "墨伴";
    const fs::path chapter = lib / "书籍" / "长夜" / "第一章.txt";
    const moban::GbkString run = moban::PathFromNative(U8(lib));
    const moban::GbkString chapterPath = moban::PathFromNative(U8(chapter));
    const std::string folderU8 = moban::PathToNative(moban::ChapterVersionsFolder(run, chapterPath));
    const fs::path folder(std::u8string(folderU8.begin(), folderU8.end()));

    // Each trial's text differs from every other and is long enough to be cut in the middle.
    std::set<std::string> texts;
    auto textOf = [](int t) {
        std::string s = "第" + std::to_string(t) + "稿\r\n";
        while (s.size() < 600 * 1024)
            s += "雨夜，他走进了城门。剑光如水。" + std::to_string(t) + "\r\n";
        return s;
    };
    auto keep = [&](int t) {
        const std::string text = textOf(t);
        texts.insert(text);
        WriteAll(chapter, text);
        return Child(cli, {"keep-version", U8(lib), U8(chapter)});
    };

    // The usual run time, from runs nobody kills.
    std::vector<long long> runs;
    for (int t = 0; t < 3; ++t) {
        const auto start = Clock::now();
        Child child = keep(-1 - t);
        if (!child.started() || child.Wait() != 0) {
            std::fprintf(stderr, "moban_version_kill: %s keep-version does not run\n", cli.c_str());
            return 2;
        }
        runs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    const long long typical = runs[1];
    std::printf("seed %u, %d trials, a run takes %lld us\n", seed, trials, typical);

    // The versions every finished run kept, by content: none of them may go.
    std::set<std::string> kept;
    auto check = [&](Figures& f) {
        const moban::ChapterVersions versions = moban::ListVersions(run, chapterPath);
        std::set<std::string> now;
        for (const moban::VersionInfo& v : versions.items) {
            std::optional<std::string> text = moban::ReadVersion(versions, v);
            if (!text) ++f.unreadable;
            else if (!texts.count(*text)) ++f.foreign;
            else now.insert(*text);
        }
        for (const std::string& k : kept)
            f.lost += !now.count(k);
        kept = now;
    };

    Figures f;
    check(f);
    for (int t = 0; t < trials; ++t) {
        ++f.trials;
        Child child = keep(t);
        if (!child.started()) {
            ++f.startFailures;
            continue;
        }
        if (t % 2 == 0) {
            const auto at = Clock::now() + std::chrono::microseconds(
                                               std::uniform_int_distribution<long long>(0, typical * 12 / 10)(gen));
            while (Clock::now() < at && child.Running()) {
            }
        } else {
            const int before = Strays(folder);
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (child.Running() && Clock::now() < deadline && Strays(folder) == before) {
            }
        }
        f.kills += child.Kill();
        check(f);
    }

    // A run left alone after all those kills keeps its version and leaves nothing stray.
    Child last = keep(trials);
    const bool lastRan = last.started() && last.Wait() == 0;
    check(f);
    const bool lastKept = kept.count(textOf(trials)) == 1;
    const int strays = Strays(folder, true);

    std::printf("trials %d, kills %d: start failures %d, unreadable %d, foreign %d, lost %d; last run %s, kept %s, "
                "strays left %d\n",
                f.trials, f.kills, f.startFailures, f.unreadable, f.foreign, f.lost, lastRan ? "ran" : "FAILED",
                lastKept ? "yes" : "NO", strays);
    fs::remove_all(base, ec);
    return f.Passed() && lastRan && lastKept && strays == 0 ? 0 : 1;
}
