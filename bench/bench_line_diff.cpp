// The diff of two versions of a 1 MB chapter, as the versions window makes it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "versions/line_diff.h"

namespace moban {
namespace {

std::uint32_t g_seed = 777;
std::uint32_t Next(std::uint32_t range) {
    g_seed = g_seed * 1664525u + 1013904223u;
    return (g_seed >> 8) % range;
}

// One paragraph of common hanzi and full-width punctuation, indented, ended with CR LF.
std::string Paragraph() {
    const std::string comma = Gbk("，"), stop = Gbk("。");
    std::string p = Gbk("　　");
    for (std::uint32_t chars = 60 + Next(300); chars > 0; --chars) {
        const std::uint32_t roll = Next(100);
        if (roll < 6) {
            p += comma;
        } else if (roll < 9) {
            p += stop;
        } else {
            p += static_cast<char>(0xB0 + Next(0xF7 - 0xB0 + 1));
            p += static_cast<char>(0xA1 + Next(0xFE - 0xA1 + 1));
        }
    }
    return p + "\r\n";
}

std::vector<std::string> Paragraphs(std::size_t bytes) {
    std::vector<std::string> ps;
    for (std::size_t size = 0; size < bytes;) {
        ps.push_back(Paragraph());
        size += ps.back().size();
    }
    return ps;
}

std::string Join(const std::vector<std::string>& ps) {
    std::string text;
    for (const std::string& p : ps)
        text += p;
    return text;
}

// A later version of the chapter: one paragraph in `every` rewritten in a few words, a
// few paragraphs put in and a few taken out.
std::string Revised(std::vector<std::string> ps, std::size_t every) {
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (Next(static_cast<std::uint32_t>(every)) != 0) continue;
        std::string& p = ps[i];
        switch (Next(4)) {
        case 0: ps.insert(ps.begin() + static_cast<std::ptrdiff_t>(i), Paragraph()), ++i; break;
        case 1: ps.erase(ps.begin() + static_cast<std::ptrdiff_t>(i)), --i; break;
        default:
            for (int edits = 0; edits < 3; ++edits) {
                const std::size_t at = 4 + 2 * Next(static_cast<std::uint32_t>((p.size() - 6) / 2));
                p.replace(at, 2, Gbk("改动"));
            }
        }
    }
    return Join(ps);
}

struct Pair {
    std::string before, after;
};

const Pair& Versions(int kind) {
    static const std::vector<std::string> ps = Paragraphs(1 << 20);
    static const Pair few{Join(ps), Revised(ps, 50)}; // one paragraph in 50 touched
    static const Pair many{Join(ps), Revised(ps, 3)}; // one in 3 touched
    static const Pair unrelated{Join(ps), Join(Paragraphs(1 << 20))};
    static const Pair shortLines = [] {
        Pair p;
        for (int i = 0; p.before.size() < (1 << 20); ++i) {
            p.before += "a" + std::to_string(i) + "\r\n";
            p.after += "b" + std::to_string(i) + "\r\n";
        }
        return p;
    }();
    return kind == 0 ? few : kind == 1 ? many : kind == 2 ? unrelated : shortLines;
}

void BM_DiffTwoVersions(benchmark::State& state) {
    const Pair& pair = Versions(static_cast<int>(state.range(0)));
    std::size_t changed = 0;
    bool coarse = false;
    for (auto _ : state) {
        LineDiff diff = DiffLines(pair.before, pair.after);
        changed = diff.removed + diff.added;
        coarse = diff.coarse;
        benchmark::DoNotOptimize(diff);
    }
    state.counters["changed_lines"] = static_cast<double>(changed);
    state.counters["coarse"] = coarse ? 1 : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pair.before.size() + pair.after.size()));
}
// 0: a day's revision, 1: a heavy rewrite, 2: two unrelated texts of 1 MB, 3: 1 MB of short
// lines that all differ (the budget's case: the rest goes coarse).
BENCHMARK(BM_DiffTwoVersions)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moban
