#pragma once
// The window "写作统计": today's counts, a bar chart of the last 30 or 90 days or 12 months
// with the daily target, a calendar of the year, streaks, speed and a table per book, values
// on hover, and "导出" to a CSV file for a spreadsheet.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "base/gbk.h"
#include "history/writing_record.h"

namespace moban {

struct WritingStatsSource {
    std::function<WritingRecord()> record; // the file and what is not yet written
    std::function<std::int64_t()> target;  // the daily target; 0 when none
    std::function<DayNumber()> today;      // the local date now
};

enum class WritingRange { Days30, Days90, Months12 };

// Opens the window (or brings the open one forward).
HWND OpenWritingStatsWindow(HWND owner, WritingStatsSource source);
HWND WritingStatsWindowHandle();
void SetWritingStatsRange(HWND window, WritingRange range);
// What the window shows at a point of its chart (client coordinates of the window), as the
// hover box shows it; empty where nothing is.
std::wstring WritingStatsHoverText(HWND window, POINT at);
// Writes the export for the record the window shows; false when the file could not be written.
bool ExportWritingStats(HWND window, GbkView path);
// The first line of the summary ("今天 …"), as drawn.
std::wstring WritingStatsSummary(HWND window);

} // namespace moban
