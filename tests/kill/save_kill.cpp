// Kills a writer (`moban-cli ini-set` on a 1 MB file) at the instants where a whole-file
// write is most fragile, many times, and checks that the file is always the whole old or
// the whole new one. After each kill `moban-cli recover` runs as the program does at
// start, and must leave the whole file and none of the writer's leftovers, while files
// of other names stay untouched.
//
// Usage: moban_save_kill CLI TRIALS_PER_MODE [SEED]
// Prints one line of figures per mode and a total; exit code 0 when every trial passed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/leftovers.h"

#include "child_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Files that only resemble the writer's temporary names: the recovery must keep them.
const char* const kDecoys[] = {"a1.ini.bak", "a1.ini.tmp", "a1.ini.~12-3.tmp", "b1.ini.~1-2-3-0000abcd.tmp",
                               "a1.ini.~1-2-3-0000abcd.tmp.keep"};

// exists tells a missing file apart from an empty one, since both return an empty string.
std::string ReadAll(const fs::path& p, bool& exists) {
    std::ifstream in(p, std::ios::binary);
    exists = static_cast<bool>(in);
    if (!exists) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Hands paths over as UTF-8 bytes, both to the child's arguments and to the moban calls.
std::string PathArg(const fs::path& p) {
    std::u8string u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

// The names are sorted so callers can use binary_search. A folder that cannot be read leaves the
// error in ec and yields an empty list.
std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        names.push_back(PathArg(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Gone kills when the target disappears, Temp when any new name appears, Full when a new file
// reaches the new file's size, and Random at a random instant.
enum class Mode { Gone, Temp, Full, Random };
const char* ModeName(Mode m) {
    switch (m) {
    case Mode::Gone: return "target-gone";
    case Mode::Temp: return "temp-appears";
    case Mode::Full: return "temp-complete";
    case Mode::Random: return "random";
    }
    return "?";
}

struct Figures {
    // kills counts only trials where the writer was still running. leftovers is the net change in
    // names before recovery.
    int trials = 0, kills = 0, oldFile = 0, newFile = 0, missing = 0, mixed = 0, leftovers = 0, startFailures = 0;
    int recoverRuns = 0, recoverBad = 0, recoverLeftovers = 0, decoysLost = 0;
    void Add(const Figures& o) {
        trials += o.trials;
        kills += o.kills;
        oldFile += o.oldFile;
        newFile += o.newFile;
        missing += o.missing;
        mixed += o.mixed;
        leftovers += o.leftovers;
        startFailures += o.startFailures;
        recoverRuns += o.recoverRuns;
        recoverBad += o.recoverBad;
        recoverLeftovers += o.recoverLeftovers;
        decoysLost += o.decoysLost;
    }
    // Both old and new contents pass, and leftovers before recovery are tolerated. Only lost or
    // damaged data, failed starts, and trouble after recovery fail the run.
    bool Passed() const {
        return missing == 0 && mixed == 0 && startFailures == 0 && recoverBad == 0 && recoverLeftovers == 0 &&
               decoysLost == 0;
    }
    void Print(const char* name) const {
        std::printf("%-14s trials %d, kills %d: old %d, new %d, missing %d, mixed %d; leftovers %d | after recover: "
                    "bad %d, leftovers %d, decoys lost %d\n",
                    name, trials, kills, oldFile, newFile, missing, mixed, leftovers, recoverBad, recoverLeftovers,
                    decoysLost);
        std::fflush(stdout);
    }
};

struct Setup {
    std::string cli;
    fs::path dir;
    fs::path target;
    std::string oldBytes, newBytes;
    // The median of three unkilled runs; Random draws its kill times from it.
    std::chrono::microseconds typicalRun{0};
};

// Sets key k in section s to "new", so the changed line sits near the top of the file.
std::vector<std::string> IniSetArgs(const Setup& s) { return {"ini-set", PathArg(s.target), "s", "k", "new"}; }

// Every trial starts from the same state. Each decoy's content is its own name, which RunMode
// later compares with ReadAll.
void FreshFolder(const Setup& s) {
    std::error_code ec;
    fs::remove_all(s.dir, ec);
    fs::create_directories(s.dir);
    WriteAll(s.target, s.oldBytes);
    for (const char* d : kDecoys)
        WriteAll(s.dir / d, d);
}

// Waits until the mode's instant (or the writer's end) and kills the writer there.
bool KillAtInstant(const Setup& s, Mode mode, Child& child, std::mt19937& gen) {
    // Caps the polling modes. If the instant never comes, the writer is still killed, or found
    // already finished, when the loop ends.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // The names present before the writer starts, so its new files can be spotted.
    const std::vector<std::string> before = NamesIn(s.dir);
    if (mode == Mode::Random) {
        // The range runs from 0 to 1.5 times the usual run. For example, a 4000 us run gives kills
        // up to 6000 us, so some draws fall after the writer ends and Kill returns false.
        std::uniform_int_distribution<long long> d(0, s.typicalRun.count() * 3 / 2);
        const auto at = Clock::now() + std::chrono::microseconds(d(gen));
        // A busy wait with no sleep, to keep the kill instant fine-grained.
        while (Clock::now() < at && child.Running()) {
        }
        return child.Kill();
    }
    while (child.Running() && Clock::now() < deadline) {
        if (mode == Mode::Gone) {
            std::error_code ec;
            if (!fs::exists(s.target, ec)) return child.Kill();
            continue;
        }
        // Any name not in before is taken to be the writer's. Temp kills at the first one; Full
        // waits until one holds exactly as many bytes as the finished file.
        for (const std::string& name : NamesIn(s.dir)) {
            if (std::binary_search(before.begin(), before.end(), name)) continue;
            if (mode == Mode::Temp) return child.Kill();
            std::error_code ec;
            // The file may vanish between the listing and this call; ec then skips it.
            auto size = fs::file_size(s.dir / name, ec);
            if (!ec && size == s.newBytes.size()) return child.Kill();
        }
    }
    // Reached when the writer has ended or the deadline has passed.
    return child.Kill();
}

Figures RunMode(const Setup& s, Mode mode, int trials, std::mt19937& gen) {
    Figures f;
    for (int t = 0; t < trials; ++t) {
        FreshFolder(s);
        // Taken after FreshFolder, so the target and all decoys count as expected names.
        const std::vector<std::string> before = NamesIn(s.dir);
        Child child(s.cli, IniSetArgs(s));
        ++f.trials;
        if (!child.started()) {
            ++f.startFailures;
            continue;
        }
        if (KillAtInstant(s, mode, child, gen)) ++f.kills;

        bool exists;
        std::string now = ReadAll(s.target, exists);
        if (!exists) ++f.missing;
        else if (now == s.oldBytes) ++f.oldFile;
        else if (now == s.newBytes) ++f.newFile;
        else ++f.mixed;
        // Counts names beyond the starting set, netted against any the writer removed.
        f.leftovers += static_cast<int>(NamesIn(s.dir).size() - before.size());

        // The next start of the program.
        moban::RecoverFile(moban::PathFromNative(PathArg(s.target)), moban::FileTimeNow());
        ++f.recoverRuns;
        std::string after = ReadAll(s.target, exists);
        // After recovery, the target must exist and hold exactly the old or the new bytes.
        if (!exists || (after != s.oldBytes && after != s.newBytes)) ++f.recoverBad;
        std::vector<std::string> names = NamesIn(s.dir);
        // Unlike leftovers, this counts every name outside the starting set, so an extra file
        // cannot be offset by a missing one.
        f.recoverLeftovers += static_cast<int>(std::count_if(names.begin(), names.end(), [&](const std::string& n) {
            return !std::binary_search(before.begin(), before.end(), n);
        }));
        for (const char* d : kDecoys) {
            // A decoy counts as lost whether it was removed or its content changed.
            if (ReadAll(s.dir / d, exists) != d) ++f.decoysLost;
        }
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: moban_save_kill CLI TRIALS_PER_MODE [SEED]\n");
        return 2;
    }
    Setup s;
    s.cli = argv[1];
    // A count that is zero, negative or not a number becomes 1.
    const int trials = std::max(1, std::atoi(argv[2]));
    // The seed is printed, and it also names the temporary folder, so a run can be repeated
    // exactly.
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : std::random_device{}();
    std::mt19937 gen(seed);
    std::error_code ec;
    fs::path base = fs::temp_directory_path() / ("moban-save-kill-" + std::to_string(seed));
    s.dir = base / "run";
    s.target = s.dir / "a1.ini";

    // About 1 MB of settings; the writer changes one value near the top.
    std::string old = "[s]\r\nk=old\r\n[pad]\r\n";
    // Each padding line is about 70 bytes. The loop stops at the first size of 1 MiB or more,
    // after roughly fifteen thousand lines.
    for (int i = 0; old.size() < (1u << 20); ++i)
        old += "line" + std::to_string(i) + "=" + std::string(60, 'x') + "\r\n";
    s.oldBytes = old;

    // The new bytes and the writer's usual run time, from runs nobody kills.
    std::vector<long long> runs;
    // Three calibration runs. Each one must start and exit with 0, and each refreshes newBytes
    // from the finished file.
    for (int i = 0; i < 3; ++i) {
        FreshFolder(s);
        auto start = Clock::now();
        Child child(s.cli, IniSetArgs(s));
        if (!child.started() || child.Wait() != 0) {
            std::fprintf(stderr, "moban_save_kill: the writer %s does not run\n", s.cli.c_str());
            return 2;
        }
        runs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        bool exists;
        s.newBytes = ReadAll(s.target, exists);
    }
    std::sort(runs.begin(), runs.end());
    // After sorting, runs[1] is the median of the three runs.
    s.typicalRun = std::chrono::microseconds(runs[1]);
    if (s.newBytes == s.oldBytes || s.newBytes.find("k=new") == std::string::npos) {
        std::fprintf(stderr, "moban_save_kill: the writer did not change the file\n");
        return 2;
    }
    std::printf("seed %u, %d trials per mode, writer's usual run %lld us\n", seed, trials,
                static_cast<long long>(s.typicalRun.count()));

    Figures total;
    for (Mode m : {Mode::Gone, Mode::Temp, Mode::Full, Mode::Random}) {
        Figures f = RunMode(s, m, trials, gen);
        f.Print(ModeName(m));
        total.Add(f);
    }
    total.Print("total");
    fs::remove_all(base, ec);
    // The exit code is 0 only if the total passes; per-mode figures that fail show up only in the
    // printed lines.
    return total.Passed() ? 0 : 1;
}
