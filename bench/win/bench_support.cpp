#include "bench_support.h"

#include <cstdint>

namespace moban::bench {

void Pump(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

std::wstring MixedChapter(std::size_t gbkBytes, unsigned seed) {
    const std::wstring punctuation = L"，。！？“”、：…";
    const wchar_t* words[] = {L"OK", L"2024", L"iPhone", L"VIP", L"3", L"Boss"};
    std::uint32_t state = seed;
    auto next = [&state](std::uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    std::wstring text;
    std::size_t bytes = 0;
    while (bytes < gbkBytes) {
        text += L"　　";
        bytes += 4;
        for (std::uint32_t chars = 100 + next(300); chars > 0 && bytes < gbkBytes; --chars) {
            const std::uint32_t roll = next(100);
            if (roll < 8) {
                text += punctuation[next(static_cast<std::uint32_t>(punctuation.size()))];
                bytes += 2;
            } else if (roll < 10) {
                const std::wstring word = words[next(6)];
                text += word;
                bytes += word.size();
            } else {
                text += static_cast<wchar_t>(0x4E00 + next(0x9FA5 - 0x4E00 + 1));
                bytes += 2;
            }
        }
        text += L"\r\n";
        bytes += 2;
    }
    return text;
}

void PrintHeading(const char* title) {
    std::printf("\n%s\n", title);
}

void PrintRow(const char* what, const Timing& t) {
    std::printf("  %-58s %10.3f ms  (min %.3f)\n", what, t.medianMs, t.minMs);
}

void PrintRatio(const char* what, const Timing& t, const Timing& floor, double target) {
    const double ratio = t.medianMs / floor.medianMs;
    std::printf("  %-58s %10.2fx  target <= %.1fx  %s\n", what, ratio, target, ratio <= target ? "within" : "MISSED");
}

} // namespace moban::bench
