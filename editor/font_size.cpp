/*
 * Turns the size combo's text into a point size: a Chinese printer's size name is looked up in the
 * table by its UTF-8 form, and any other text is read as a number, truncated toward zero and
 * clamped to int's range.
 */
#include "editor/font_size.h"

#include <climits>
#include <cmath>

#include "base/codepage.h"
#include "editor/number_text.h"

namespace moban {
namespace {

struct NamedSize {
    std::string_view name; // UTF-8
    int points;
};

// Two names can share a size: 七号 and 八号 both give 5 points.
constexpr NamedSize kNamedSizes[] = {
    {"初号", 42}, {"小初", 36}, {"一号", 26}, {"小一", 24}, {"二号", 22}, {"小二", 18}, {"三号", 16}, {"小三", 15},
    {"四号", 14}, {"小四", 12}, {"五号", 10}, {"小五", 9},  {"六号", 7},  {"小六", 6},  {"七号", 5},  {"八号", 5},
};

} // namespace

std::optional<int> ChineseFontSize(GbkView name) {
    const std::string utf8 = GbkToUtf8(name);
    for (const NamedSize& s : kNamedSizes) {
        if (s.name == utf8) return s.points;
    }
    return std::nullopt;
}

int FontSizeFromTyped(GbkView text) {
    const double size = std::trunc(ReadNumber(text));
    // The clamp comes before the cast, because converting a double beyond int's range to int is
    // undefined.
    if (size >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (size <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(size);
}

int FontSizeFromList(GbkView text) {
    if (std::optional<int> named = ChineseFontSize(text)) return *named;
    return FontSizeFromTyped(text);
}

} // namespace moban
