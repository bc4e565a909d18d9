/*
 * Bodies of the shared benchmark helpers: pumping messages for a fixed time, the chapter text
 * widened for the edit box, and the report lines.
 */
#include "bench_support.h"

#include <cstdint>

#include "bench/mixed_chapter.h"

namespace moban::bench {

void Pump(DWORD ms) {
    // The predicate never holds, so this always pumps for the full ms.
    PumpUntil([] { return false; }, ms);
}

std::wstring MixedChapter(std::size_t gbkBytes, unsigned seed) {
    const std::u16string text = MixedChapterUtf16(gbkBytes, seed);
    // Each char16_t is widened one unit at a time; wchar_t is 16 bits on Windows, so the units are
    // unchanged.
    return std::wstring(text.begin(), text.end());
}

void PrintHeading(const char* title) { std::printf("\n%s\n", title); }

void PrintRow(const char* what, const Timing& t) {
    std::printf("  %-58s %10.3f ms  (min %.3f)\n", what, t.medianMs, t.minMs);
}

void PrintRatio(const char* what, const Timing& t, const Timing& floor, double target) {
    // A median of 3.0 ms against a floor of 1.5 ms prints 2.00x, which counts as within a target
    // of 2.0 because the test is <=.
    const double ratio = t.medianMs / floor.medianMs;
    std::printf("  %-58s %10.2fx  target <= %.1fx  %s\n", what, ratio, target, ratio <= target ? "within" : "MISSED");
}

} // namespace moban::bench
