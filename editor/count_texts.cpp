#include "editor/count_texts.h"

#include <charconv>

#include "editor/number_text.h"

namespace moban {

std::string CountLabelText(std::uint64_t shownCount) {
    return "当前字数： " + std::to_string(shownCount) + " 字(不包括符号)";
}

TargetDistance DistanceToTarget(GbkView targetText, std::uint64_t shownCount) {
    double distance = ReadNumber(targetText) - static_cast<double>(shownCount);
    // A target of "-0" with nothing counted must not read "-0" and count as exceeded.
    if (distance == 0) distance = 0;
    // Fixed notation keeps large targets free of exponents; the shortest form that
    // reads back exactly drops the decimal point of whole numbers.
    char digits[400];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, distance, std::chars_format::fixed);
    const std::string number(digits, ec == std::errc() ? end : digits);
    return {"还差" + number + "字", number.find('-') != std::string::npos};
}

} // namespace moban
