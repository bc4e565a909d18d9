#include "editor/chapter_writing_win.h"

#include "editor/chapter_editor_win.h"
#include "services/app_messages_win.h"
#include "versions/local_clock.h"

namespace moban {

namespace {

// A killed program loses at most the interval plus one tick: 30 seconds.
constexpr std::int64_t kWriteInterval = 25; // seconds
constexpr UINT kWritingTickMs = 5000;

// UTC seconds straight from the system: the C library's time() looks up the time zone on
// every call, which costs microseconds at each keystroke.
std::int64_t UtcSecondsNow() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

void ReadToday(ChapterWriting& w, DayNumber day) {
    w.todayDay = day;
    w.today = TotalOf(w.keeper.Current(), day, day);
    w.todayShown = false;
}

} // namespace

GbkString WritingBookOfItem(const LibraryTree& tree, int item) {
    if (!tree.IsItem(item)) return GbkString();
    while (tree.Parent(item) != kNoItem && tree.IsItem(tree.Parent(item)))
        item = tree.Parent(item);
    return tree.Text(item);
}

void StartWritingRecord(ChapterEditor& e) {
    ChapterWriting& w = e.writing;
    w.keeper.file = WritingRecordFile(e.run);
    const std::int64_t now = SecondsNow();
    w.keeper.lastWriteUtc = now;
    ReadToday(w, DayOfLocalSeconds(w.clock.LocalSeconds(now)));
    SetTimer(e.window, kWritingRecordTimer, kWritingTickMs, nullptr);
}

void RecordChapterWriting(ChapterEditor& e, int countDelta) {
    ChapterWriting& w = e.writing;
    if (e.chapterFilePath.empty() || e.loadingChapter) return;
    const std::int64_t local = w.clock.LocalSeconds(UtcSecondsNow());
    const auto [day, added] = w.keeper.session.RecordChange(w.book, local, countDelta);
    if (day == w.todayDay) {
        w.today += added;
        w.todayShown = false;
    }
}

void WriteWritingRecord(ChapterEditor& e) { e.writing.keeper.Write(SecondsNow()); }

DayCounts WritingToday(ChapterEditor& e) {
    ChapterWriting& w = e.writing;
    const DayNumber day = DayOfLocalSeconds(w.clock.LocalSeconds(SecondsNow()));
    if (day != w.todayDay) ReadToday(w, day);
    return w.today;
}

void OnWritingRecordTimer(ChapterEditor& e) {
    ChapterWriting& w = e.writing;
    w.keeper.WriteIfDue(SecondsNow(), kWriteInterval);
    const DayCounts today = WritingToday(e); // past midnight it starts again from the file
    if (w.todayShown) return;
    w.todayShown = true;
    if (w.todayChanged) w.todayChanged(today);
}

} // namespace moban
