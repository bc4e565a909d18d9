#include "editor/number_text.h"

#include <charconv>
#include <cmath>

namespace moban {

double ReadNumber(GbkView text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only digits or a decimal point may follow: from_chars alone would also take a
    // second sign, "inf" and "nan".
    if (i == text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return 0;
    double value = 0;
    // Fixed format stops before an exponent, so "1e3" reads 1.
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || !std::isfinite(value)) return 0;
    return negative ? -value : value;
}

} // namespace moban
