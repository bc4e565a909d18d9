#pragma once
// The formatting toolbar's lists and the Chinese printers' size names.
#include <array>
#include <optional>
#include <string_view>

#include "base/gbk.h"

namespace moban {

// Entries of the size combo, in order (UTF-8); the first start selects kInitialFontSizeEntry ("9").
inline constexpr std::array<std::string_view, 31> kFontSizeEntries = {
    "初号", "小初", "一号", "小一", "二号", "小二", "三号", "小三", "四号", "小四", "五号",
    "小五", "六号", "小六", "七号", "八号", "8",    "9",    "10",   "11",   "12",   "13",
    "14",   "16",   "18",   "20",   "24",   "26",   "28",   "36",   "72"};
inline constexpr int kInitialFontSizeEntry = 17;

inline constexpr std::array<std::string_view, 3> kAlignEntries = {"左对齐", "居中对齐", "右对齐"};
inline constexpr std::array<std::string_view, 3> kCaseEntries = {"无", "大写→小写", "小写→大写"};

// Points of a Chinese size name ("五号" is 10: the half points are dropped); nullopt
// for any other text.
std::optional<int> ChineseFontSize(GbkView name);

// A size chosen from the list: a size name from the table, otherwise the text read as
// a number and truncated toward zero (0 when it is not a number).
int FontSizeFromList(GbkView text);

// A size typed into the combo's field: always read as a number, truncated toward zero.
int FontSizeFromTyped(GbkView text);

} // namespace moban
