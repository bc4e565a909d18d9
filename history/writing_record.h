#pragma once
// The writing record: how many characters the author added and removed, and for how many
// minutes they wrote, per local day and book.
//
// The file is 配置\码字统计.csv: GBK like every data file of the program, CR LF, one line per
// day and book, "日期,书名,新增,删除,分钟" (2026-12-14,青云志,3120,204,95). A spreadsheet opens it
// as it is; one line per day and book means a damaged line costs that line only, and ten
// years of it stay a few hundred kilobytes. Lines that are not ours (damaged, typed in by
// hand, from a newer build) are left out of the sums and written back as they were.
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/gbk.h"

namespace moban {

// Days since 1970-01-01 of a local calendar date.
using DayNumber = std::int64_t;

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};
DayNumber DayFromCivil(CivilDate date);
CivilDate CivilFromDay(DayNumber day);
// Local seconds: seconds since 1970 as the local clock reads them (UTC plus the offset).
DayNumber DayOfLocalSeconds(std::int64_t localSeconds);
std::string DayText(DayNumber day); // "2026-12-14"
std::optional<DayNumber> ParseDayText(std::string_view text);
// The month a day falls in, as year * 12 + month - 1.
int MonthIndexOfDay(DayNumber day);

struct DayCounts {
    std::int64_t added = 0;
    std::int64_t removed = 0;
    std::int64_t minutes = 0;
    std::int64_t Net() const { return added - removed; }
    DayCounts& operator+=(const DayCounts& o) {
        added += o.added;
        removed += o.removed;
        minutes += o.minutes;
        return *this;
    }
    bool operator==(const DayCounts&) const = default;
};

struct RecordKey {
    DayNumber day = 0;
    GbkString book;
    auto operator<=>(const RecordKey&) const = default;
};

// The record file's content: its entries and the lines kept as they came.
class WritingRecord {
public:
    static WritingRecord Parse(std::string_view bytes);
    std::string Serialize() const;

    // Adds counts to a day and book; a new one goes at the end of the file.
    void Add(const RecordKey& key, const DayCounts& counts);
    void AddAll(const WritingRecord& other);

    const std::map<RecordKey, DayCounts>& Entries() const { return entries_; }
    const std::vector<std::string>& KeptLines() const { return kept_; }
    bool Empty() const { return entries_.empty(); }

private:
    struct Line {
        bool entry = false;
        std::size_t kept = 0; // index into kept_ when not an entry
        RecordKey key;
    };
    std::vector<Line> lines_;
    std::vector<std::string> kept_;
    std::map<RecordKey, DayCounts> entries_;
};

// One line's fields, or nullopt when it is not a record line.
struct RecordLine {
    RecordKey key;
    DayCounts counts;
};
std::optional<RecordLine> ParseRecordLine(std::string_view line);
std::string RecordLineText(const RecordKey& key, const DayCounts& counts);

// What the author wrote since the record was last written, counted change by change.
class WritingSession {
public:
    // One change of the chapter text: its count went up or down by countDelta (0 for a change
    // the count leaves alone, such as a punctuation mark: it still makes a minute of writing).
    // Each change belongs to the day its local time falls in, so writing over midnight splits
    // there and a clock moved back adds to the earlier day it now shows, never taking anything
    // from the day it left. A minute counts once per day and book however often the clock
    // comes back to it.
    // Returns the day and what it gained.
    std::pair<DayNumber, DayCounts> RecordChange(GbkView book, std::int64_t localSeconds, std::int64_t countDelta);

    const WritingRecord& Pending() const { return pending_; }
    bool HasPending() const { return !pending_.Empty(); }
    // After the pending counts reached the file.
    void ClearPending();

private:
    WritingRecord pending_;
    std::map<RecordKey, std::bitset<1440>> minutesSeen_;
    // The last change's day and book, so a run of keystrokes finds its counts at once.
    RecordKey lastKey_;
    bool haveLast_ = false;
    std::bitset<1440>* lastMinutes_ = nullptr;
};

GbkString WritingRecordFile(GbkView run); // <run>\配置\码字统计.csv

// Local seconds for a UTC time; the offset (daylight saving included) is looked up again
// each new minute only, as keystrokes come far more often.
class LocalMinuteClock {
public:
    std::int64_t LocalSeconds(std::int64_t utc);

private:
    std::int64_t minute_ = INT64_MIN;
    std::int64_t offset_ = 0;
};

// The record file joined with a session: loaded, shown and written.
struct WritingKeeper {
    GbkString file;
    WritingSession session;
    std::int64_t lastWriteUtc = 0; // when the pending counts were last written (or kept pending)

    // The file's record with what is not yet written.
    WritingRecord Current() const;
    // Adds the pending counts to what the file holds now and writes it through the crash-safe
    // writer; on failure the counts stay pending (false). Nothing to write is true.
    bool Write(std::int64_t utcNow);
    // Written when something is pending and the last write is at least `interval` seconds old.
    bool WriteIfDue(std::int64_t utcNow, std::int64_t interval);
};

// Sums per day of all books, for days first..last (inclusive), oldest first.
std::vector<DayCounts> DailyTotals(const WritingRecord& record, DayNumber first, DayNumber last);
// Sums per month for the `months` months ending with the month of `lastDay`, oldest first.
std::vector<DayCounts> MonthlyTotals(const WritingRecord& record, DayNumber lastDay, int months);
// Sums per book over days first..last, in the books' name order.
std::vector<std::pair<GbkString, DayCounts>> BookTotals(const WritingRecord& record, DayNumber first, DayNumber last);
DayCounts TotalOf(const WritingRecord& record, DayNumber first, DayNumber last);

struct Streaks {
    int current = 0; // days in a row up to today (today may still be under way)
    int longest = 0;
};
// Days meeting the target: net characters of the day at least `target`; with no target (0 or
// less), any day with a net gain.
Streaks StreaksOf(const WritingRecord& record, DayNumber today, std::int64_t target);
// Characters added per active hour over all the record; 0 without minutes.
std::int64_t CharactersPerHour(const DayCounts& total);

// The record as CSV for a spreadsheet: UTF-8 with a byte-order mark, one line per day and book
// with the net change, days first..last.
std::string ExportCsv(const WritingRecord& record, DayNumber first, DayNumber last);

} // namespace moban
