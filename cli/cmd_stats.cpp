// The writing record of a library folder, day by day.
#include <string>

#include "base/files.h"
#include "cli/cli.h"
#include "history/writing_record.h"

namespace moban::cli {

int CmdStats(const Args& args) {
    if (args.empty() || args.size() > 3) return Usage("usage: stats LIBRARYFOLDER [FROM [TO]]  (dates as YYYY-MM-DD)");
    const GbkString run = ArgPath(args[0]);
    // A missing FROM or TO becomes the lowest or highest day number, so the range is open on that
    // side. A date that is given but does not parse becomes nullopt and leads to the usage error.
    std::optional<DayNumber> from = args.size() > 1 ? ParseDayText(args[1]) : DayNumber{INT32_MIN};
    std::optional<DayNumber> to = args.size() > 2 ? ParseDayText(args[2]) : DayNumber{INT32_MAX};
    if (!from || !to) return Usage("dates are written YYYY-MM-DD");
    const GbkString file = WritingRecordFile(run);
    std::optional<std::string> bytes = ReadFileBytes(file);
    // A missing record file reads as an empty record; only a file that exists but cannot be read
    // is an error.
    if (!bytes && PathExists(file)) return Usage("cannot read the writing record");
    const WritingRecord record = WritingRecord::Parse(bytes.value_or(""));
    // One line per day that has a record, all books together.
    const auto& entries = record.Entries();
    // The search starts at the first entry whose day is FROM or later. The loop has no step of its
    // own: the inner loop moves it past every entry of the current day.
    for (auto it = entries.lower_bound(RecordKey{*from, GbkString()}); it != entries.end() && it->first.day <= *to;) {
        const DayNumber day = it->first.day;
        // All books' counts for this day are summed here, so each day prints as one line.
        DayCounts sum;
        for (; it != entries.end() && it->first.day == day; ++it)
            sum += it->second;
        WriteOut(DayText(day) + "\t" + std::to_string(sum.added) + "\t" + std::to_string(sum.removed) + "\t" +
                 std::to_string(sum.Net()) + "\t" + std::to_string(sum.minutes) + "\n");
    }
    return 0;
}

} // namespace moban::cli
