/*
 * Keeps the writing record: CSV lines are parsed into a map of counts per day and book, while a
 * list of lines remembers the file's order and keeps lines that do not parse so they are written
 * back as they came. WritingSession turns each text change into counts that wait in a pending
 * record. WritingKeeper rereads the file, adds the pending counts and writes the result, and
 * clears them only once the write succeeds. The totals, streak and export functions walk the map
 * from the first key of a day, so their results come out oldest day first.
 */
#include "history/writing_record.h"

#include <algorithm>
#include <cstdio>

#include "base/civil_days.h"
#include "base/codepage.h"
#include "base/files.h"
#include "versions/local_clock.h"

namespace moban {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::size_t kMaxDigits = 12;

// Rounds toward minus infinity rather than toward zero: FloorDiv(-1, 86400) is 0 - 1 = -1, so the
// last second before 1970 local falls on day -1, not day 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

const std::string& HeaderLine() {
    static const std::string header = Gbk("日期,书名,新增,删除,分钟");
    return header;
}

// Digits only, with no sign or spaces. The limit of 12 digits keeps the sum below 10^12, far
// inside int64, so v cannot overflow.
bool ParseCount(std::string_view text, std::int64_t& value) {
    if (text.empty() || text.size() > kMaxDigits) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// Splits one CSV line into fields; false for an unmatched quote. GBK trail bytes are never
// ',' or '"', so the bytes can be split as they are.
bool SplitCsv(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    std::size_t i = 0;
    while (true) {
        field.clear();
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size()) return false;
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != ',') return false;
        } else {
            while (i < line.size() && line[i] != ',')
                field += line[i++];
        }
        fields.push_back(field);
        if (i >= line.size()) return true;
        ++i; // the comma
    }
}

// Quotes a field that holds a comma, a quote, CR or LF, or that starts or ends with a space, and
// doubles each quote inside. This is the form SplitCsv reads back.
std::string CsvField(std::string_view text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

DayNumber DayFromCivil(CivilDate date) {
    return DaysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
}

CivilDate CivilFromDay(DayNumber z) {
    // Works with years that start in March, so a leap day ends the year. Tracing day 0: z is
    // 719468, era 4, doe 135080, yoe 369, y 1969, doy 306, mp 10, d 1, m 1, and the year becomes
    // 1970 because January counts as part of the next year. The result is 1970-01-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

DayNumber DayOfLocalSeconds(std::int64_t localSeconds) { return FloorDiv(localSeconds, kSecondsPerDay); }

std::string DayText(DayNumber day) {
    const CivilDate c = CivilFromDay(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

std::optional<DayNumber> ParseDayText(std::string_view t) {
    // Only the exact form YYYY-MM-DD is read. Years before 1970 and fields outside 1..12 or 1..31
    // are refused before any arithmetic is done.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t n, int& out) {
        out = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    CivilDate c;
    if (!digits(0, 4, c.year) || !digits(5, 2, c.month) || !digits(8, 2, c.day)) return std::nullopt;
    if (c.year < 1970 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31) return std::nullopt;
    const DayNumber day = DayFromCivil(c);
    const CivilDate back = CivilFromDay(day);
    // A day that does not exist moves forward when converted, so the round trip shows it. For
    // example, 2025-02-30 comes back as March 2.
    if (back.month != c.month || back.day != c.day) return std::nullopt; // 02-30 and the like
    return day;
}

int MonthIndexOfDay(DayNumber day) {
    const CivilDate c = CivilFromDay(day);
    return c.year * 12 + c.month - 1;
}

std::optional<RecordLine> ParseRecordLine(std::string_view line) {
    // The vector is reused for each line of a load, so its storage is not allocated again for
    // every line. Being thread_local keeps two threads from sharing it.
    static thread_local std::vector<std::string> fields;
    if (!SplitCsv(line, fields) || fields.size() != 5) return std::nullopt;
    RecordLine r;
    std::optional<DayNumber> day = ParseDayText(fields[0]);
    // A line counts only if it has exactly five fields, a valid date, a non-empty book name and
    // three plain counts. Any other line is kept as text.
    if (!day || fields[1].empty()) return std::nullopt;
    r.key.day = *day;
    r.key.book = fields[1];
    if (!ParseCount(fields[2], r.counts.added) || !ParseCount(fields[3], r.counts.removed) ||
        !ParseCount(fields[4], r.counts.minutes))
        return std::nullopt;
    return r;
}

std::string RecordLineText(const RecordKey& key, const DayCounts& c) {
    return DayText(key.day) + "," + CsvField(key.book) + "," + std::to_string(c.added) + "," +
           std::to_string(c.removed) + "," + std::to_string(c.minutes);
}

WritingRecord WritingRecord::Parse(std::string_view bytes) {
    WritingRecord r;
    std::size_t pos = 0;
    bool first = true;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        // Removes the CR of a CR LF line break, so both CR LF and bare LF files read the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The header is skipped only as the first line. The same text further down does not parse
        // as a record line, so it is kept.
        const bool header = first && line == HeaderLine();
        first = false;
        // Empty lines are dropped, so they are not written back.
        if (line.empty() || header) continue;
        if (std::optional<RecordLine> parsed = ParseRecordLine(line)) {
            r.Add(parsed->key, parsed->counts); // a repeated day and book adds to the first
        } else {
            // The line is remembered by its index into kept_, so Serialize writes it again in the
            // same place.
            r.lines_.push_back({false, r.kept_.size(), {}});
            r.kept_.emplace_back(line);
        }
    }
    return r;
}

std::string WritingRecord::Serialize() const {
    // The header is always written, even for a file that had none. The reserve guesses about 36
    // bytes per line.
    std::string out = HeaderLine() + "\r\n";
    out.reserve(lines_.size() * 36 + out.size());
    for (const Line& line : lines_) {
        out += line.entry ? RecordLineText(line.key, entries_.at(line.key)) : kept_[line.kept];
        out += "\r\n";
    }
    return out;
}

void WritingRecord::Add(const RecordKey& key, const DayCounts& counts) {
    // The counts for a key are summed in one map entry. Only a new key gets a place in lines_, so
    // a key is written once, where it first appeared.
    auto [it, inserted] = entries_.try_emplace(key, counts);
    if (inserted) {
        lines_.push_back({true, 0, key});
    } else {
        it->second += counts;
    }
}

void WritingRecord::AddAll(const WritingRecord& other) {
    // In the other's line order, so new days keep the order they were written in.
    for (const Line& line : other.lines_) {
        if (line.entry) Add(line.key, other.entries_.at(line.key));
    }
}

std::pair<DayNumber, DayCounts> WritingSession::RecordChange(GbkView book, std::int64_t localSeconds,
                                                             std::int64_t countDelta) {
    const DayNumber day = DayOfLocalSeconds(localSeconds);
    // Keystrokes usually continue the same day and book, so the map is searched only when one of
    // them changes. The stored pointer stays valid because std::map never moves its elements when
    // others are inserted.
    if (!haveLast_ || lastKey_.day != day || lastKey_.book != book) {
        lastKey_ = {day, GbkString(book)};
        lastMinutes_ = &minutesSeen_[lastKey_];
        haveLast_ = true;
    }
    DayCounts counts;
    if (countDelta > 0) counts.added = countDelta;
    if (countDelta < 0) counts.removed = -countDelta;
    // Because the day comes from a floor division, the remainder lies in 0..86399 and the minute
    // in 0..1439. For example, local second 3*86400 + 3725 gives day 3, minute 62.
    const std::size_t minute = static_cast<std::size_t>((localSeconds - day * kSecondsPerDay) / 60);
    // minutesSeen_ is not reset by ClearPending, so a minute already counted is not counted again
    // after a write.
    if (!lastMinutes_->test(minute)) {
        lastMinutes_->set(minute);
        counts.minutes = 1;
    }
    // A change of 0 in a minute already seen adds nothing and does not make the record pending.
    if (counts != DayCounts{}) pending_.Add(lastKey_, counts);
    return {day, counts};
}

std::int64_t LocalMinuteClock::LocalSeconds(std::int64_t utc) {
    const std::int64_t minute = FloorDiv(utc, 60);
    // minute_ starts at INT64_MIN, so the first call always looks up the offset.
    if (minute != minute_) {
        minute_ = minute;
        offset_ = LocalUtcOffset(utc);
    }
    return utc + offset_;
}

void WritingSession::ClearPending() { pending_ = WritingRecord(); }

GbkString WritingRecordFile(GbkView run) { return GbkString(run) + Gbk("\\配置\\码字统计.csv"); }

namespace {

// The file as it is now: empty when there is none yet, nullopt when it is there but cannot be
// read (a spreadsheet holding it), so a write never replaces what it could not see.
std::optional<WritingRecord> ReadRecordFile(GbkView file) {
    std::optional<std::string> bytes = ReadFileBytes(file);
    if (bytes) return WritingRecord::Parse(*bytes);
    if (PathExists(file)) return std::nullopt;
    return WritingRecord();
}

} // namespace

WritingRecord WritingKeeper::Current() const {
    // If the file cannot be read, this shows only the pending counts instead of failing.
    WritingRecord r = ReadRecordFile(file).value_or(WritingRecord());
    r.AddAll(session.Pending());
    return r;
}

bool WritingKeeper::Write(std::int64_t utcNow) {
    // The time is set even when the write fails, so WriteIfDue waits a full interval before trying
    // again.
    lastWriteUtc = utcNow;
    if (!session.HasPending()) return true;
    // Read again each time: what another copy of the program or a spreadsheet put there stays.
    std::optional<WritingRecord> r = ReadRecordFile(file);
    if (!r) return false;
    r->AddAll(session.Pending());
    if (!WriteFileAtomic(file, r->Serialize())) return false;
    // Pending counts are cleared only after the atomic write succeeds. If this ran earlier, a
    // failed write would lose them.
    session.ClearPending();
    return true;
}

bool WritingKeeper::WriteIfDue(std::int64_t utcNow, std::int64_t interval) {
    if (!session.HasPending()) return true;
    // A clock moved back makes the last write look younger than it is: count from now.
    if (utcNow < lastWriteUtc) lastWriteUtc = utcNow;
    // For example, with interval 60, a last write at 1000 and now at 1030, nothing is written yet
    // and the call returns true.
    if (utcNow - lastWriteUtc < interval) return true;
    return Write(utcNow);
}

std::vector<DayCounts> DailyTotals(const WritingRecord& record, DayNumber first, DayNumber last) {
    std::vector<DayCounts> days(last >= first ? static_cast<std::size_t>(last - first + 1) : 0);
    // Keys order by day and then by book, and the empty name sorts first. So this finds the first
    // entry of day `first`. When last < first, the vector is empty and the loop does not run.
    auto it = record.Entries().lower_bound(RecordKey{first, GbkString()});
    for (; it != record.Entries().end() && it->first.day <= last; ++it)
        days[static_cast<std::size_t>(it->first.day - first)] += it->second;
    return days;
}

std::vector<DayCounts> MonthlyTotals(const WritingRecord& record, DayNumber lastDay, int months) {
    std::vector<DayCounts> out(static_cast<std::size_t>(std::max(months, 0)));
    const int lastMonth = MonthIndexOfDay(lastDay);
    // For a lastDay in March 2026 with 12 months, lastMonth is 24314 and firstMonth is 24303.
    // 24303 / 12 gives 2025 and 24303 % 12 + 1 gives 4, so the sums start on 2025-04-01.
    const int firstMonth = lastMonth - months + 1;
    const DayNumber firstDay = DayFromCivil({firstMonth / 12, firstMonth % 12 + 1, 1});
    auto it = record.Entries().lower_bound(RecordKey{firstDay, GbkString()});
    for (; it != record.Entries().end() && it->first.day <= lastDay; ++it)
        out[static_cast<std::size_t>(MonthIndexOfDay(it->first.day) - firstMonth)] += it->second;
    return out;
}

std::vector<std::pair<GbkString, DayCounts>> BookTotals(const WritingRecord& record, DayNumber first, DayNumber last) {
    std::map<GbkString, DayCounts> books;
    auto it = record.Entries().lower_bound(RecordKey{first, GbkString()});
    for (; it != record.Entries().end() && it->first.day <= last; ++it)
        books[it->first.book] += it->second;
    // The std::map orders the books by their GBK bytes.
    return {books.begin(), books.end()};
}

DayCounts TotalOf(const WritingRecord& record, DayNumber first, DayNumber last) {
    DayCounts total;
    auto it = record.Entries().lower_bound(RecordKey{first, GbkString()});
    for (; it != record.Entries().end() && it->first.day <= last; ++it)
        total += it->second;
    return total;
}

Streaks StreaksOf(const WritingRecord& record, DayNumber today, std::int64_t target) {
    Streaks s;
    if (record.Empty()) return s;
    const DayNumber first = record.Entries().begin()->first.day;
    if (first > today) return s;
    // Days with no entry are zeros in DailyTotals, so a gap breaks the run.
    const std::vector<DayCounts> days = DailyTotals(record, first, today);
    auto met = [&](const DayCounts& d) { return target > 0 ? d.Net() >= target : d.Net() > 0; };
    int run = 0;
    for (const DayCounts& d : days) {
        run = met(d) ? run + 1 : 0;
        s.longest = std::max(s.longest, run);
    }
    // Today still under way does not break the run that ended yesterday.
    s.current = run;
    // If today is not met yet, the count goes back from yesterday. For days [met, met, not met],
    // current becomes 2.
    if (run == 0 && days.size() >= 2) {
        for (std::size_t i = days.size() - 1; i-- > 0 && met(days[i]);)
            ++s.current;
    }
    return s;
}

std::int64_t CharactersPerHour(const DayCounts& total) {
    // For example, 3000 added over 90 minutes gives 3000 * 60 / 90 = 2000 per hour.
    return total.minutes > 0 ? total.added * 60 / total.minutes : 0;
}

std::string ExportCsv(const WritingRecord& record, DayNumber first, DayNumber last) {
    std::string out = "\xEF\xBB\xBF日期,书名,新增,删除,净增,分钟\r\n";
    auto it = record.Entries().lower_bound(RecordKey{first, GbkString()});
    for (; it != record.Entries().end() && it->first.day <= last; ++it) {
        const DayCounts& c = it->second;
        // Book names are converted from GBK to UTF-8 to match the byte-order mark. The net column
        // is computed here and is not part of the record file.
        out += DayText(it->first.day) + "," + CsvField(GbkToUtf8(it->first.book)) + "," + std::to_string(c.added) +
               "," + std::to_string(c.removed) + "," + std::to_string(c.Net()) + "," + std::to_string(c.minutes) +
               "\r\n";
    }
    return out;
}

} // namespace moban
