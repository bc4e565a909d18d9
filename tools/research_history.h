#pragma once
// The research window's address history and its status and clock texts.
#include <vector>

#include "base/gbk.h"

namespace moban {

// The fixed first item of the history (GBK "历史记录").
GbkString HistoryFirstItem();
std::vector<GbkString> InitialHistory();

// After a document finished loading: the address is appended and every item equal to
// an earlier one is dropped, so a first visit keeps its place and repeats, including a
// page that loads in parts, add nothing.
void AddToHistory(std::vector<GbkString>& items, GbkView address);

GbkString StatusLoading(); // "正在载入中！"
GbkString StatusLoaded();  // "载入完毕！"

struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "2024年3月5日" followed by "9时7分3秒", or "9时7分" on the full minute, or "9时" on
// the full hour, or nothing at midnight; no leading zeros. GBK.
GbkString ClockText(const LocalTime& time);

} // namespace moban
