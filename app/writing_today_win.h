#pragma once
// Today's writing where the author sees it without opening "写作统计": a label in the main
// window under the chapter box, between "查找" and "清空", and the tray icon's tooltip.
#include <windows.h>

#include <string>

#include "history/writing_record.h"

namespace moban {

struct MainWindow;

// Makes the label (before the window is skinned) and wires the editor's record to it.
void StartWritingToday(MainWindow& w);
std::wstring WritingTodayText(const DayCounts& today);
// Opens "写作统计" over the main window.
void OpenWritingStats(MainWindow& w);

} // namespace moban
