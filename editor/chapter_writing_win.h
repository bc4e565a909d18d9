#pragma once
// The writing record of the chapter editor: the author's own changes of the chapter text,
// counted by the change handler's count difference, kept in memory and written to
// 配置\码字统计.csv at most 30 seconds later, at each save and at exit.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "base/gbk.h"
#include "history/writing_record.h"
#include "library/library_tree.h"

namespace moban {

struct ChapterEditor;

struct ChapterWriting {
    WritingKeeper keeper;
    LocalMinuteClock clock;
    GbkString book; // of the open chapter
    DayNumber todayDay = INT32_MIN;
    DayCounts today; // all books, file and memory together
    bool todayShown = true;
    // Today's counts changed (called from the record's timer, not at each keystroke).
    std::function<void(const DayCounts& today)> todayChanged;
};

// The book an item belongs to: the text of its top-level item.
GbkString WritingBookOfItem(const LibraryTree& tree, int item);

// Starts the record for the program's folder: reads today's counts and starts the timer.
void StartWritingRecord(ChapterEditor& e);
// One change of the chapter text by the author; countDelta is the shown count's difference.
void RecordChapterWriting(ChapterEditor& e, int countDelta);
// Writes what is pending now (a save, the exit).
void WriteWritingRecord(ChapterEditor& e);
void OnWritingRecordTimer(ChapterEditor& e);
// Today's counts as the record holds them now.
DayCounts WritingToday(ChapterEditor& e);

} // namespace moban
