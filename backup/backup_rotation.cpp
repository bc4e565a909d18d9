/*
 * Names backup archives by local date, reads the date back from a name, recognises temporary
 * archive names and picks which archives to delete. Dates go both ways through a day count.
 * BackupDateOf turns seconds into a year, month and day, and BackupDayNumber turns a date into
 * days since 1970. The name parser uses the round trip to refuse impossible dates, and the
 * rotation uses the day count to place each archive in a week that begins on Monday.
 */
#include "backup/backup_rotation.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "base/civil_days.h"
#include "base/codepage.h"
#include "base/staged_file.h"

namespace moban {

namespace {

constexpr char kPrefixUtf8[] = "墨伴备份-";
constexpr char kExtension[] = ".zip";

const GbkString& Prefix() {
    // Built once from UTF-8, so the prefix length used in parsing is its length in GBK bytes.
    static const GbkString prefix = Gbk(kPrefixUtf8);
    return prefix;
}

// Reads count ASCII digits starting at at into value; false if the span runs past the end or holds
// a non-digit, and no sign is accepted.
bool ParseDigits(GbkView text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::int64_t BackupDayNumber(const BackupDate& date) {
    return DaysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
}

BackupDate BackupDateOf(std::int64_t seconds, std::int64_t utcOffset) {
    std::int64_t z = seconds + utcOffset;
    // Floor division, so a moment before local midnight falls on the day before. The rest counts
    // years from March so that the leap day ends a year. Example: seconds 0 and offset 0 give z
    // 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which yields 1970-01-01.
    z = (z >= 0 ? z : z - 86399) / 86400 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    BackupDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 belong to the March-based year before them, so the calendar year is one more.
    date.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (date.month <= 2));
    return date;
}

GbkString BackupArchiveName(const BackupDate& date) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d-%02d-%02d", date.year, date.month, date.day);
    return Prefix() + digits + kExtension;
}

std::optional<BackupDate> ParseBackupArchiveName(GbkView fileName) {
    const GbkString& prefix = Prefix();
    const std::size_t n = prefix.size();
    // The length must be exact: the prefix, ten bytes for "YYYY-MM-DD" and four for the extension.
    // The extension is compared without ASCII case.
    if (fileName.size() != n + 10 + 4 || fileName.substr(0, n) != prefix) return std::nullopt;
    if (AsciiLower(fileName.substr(n + 10)) != kExtension || fileName[n + 4] != '-' || fileName[n + 7] != '-')
        return std::nullopt;
    BackupDate date;
    if (!ParseDigits(fileName, n, 4, date.year) || !ParseDigits(fileName, n + 5, 2, date.month) ||
        !ParseDigits(fileName, n + 8, 2, date.day))
        return std::nullopt;
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
    // Only real dates: the name must come back the same from its day number.
    if (BackupDateOf(BackupDayNumber(date) * 86400, 0) != date) return std::nullopt;
    return date;
}

GbkString TemporaryArchivePath(GbkView archivePath, std::uint32_t process) {
    return StagedPathFor(archivePath, process);
}

// Accepts "<target>.~<lowercase hex>.tmp", using the last ".~" in the name. The target must not be
// empty and at least one hex digit must follow the mark. Example: "a.zip.~1f.tmp" gives "a.zip".
std::optional<GbkString> TemporaryArchiveTarget(GbkView fileName) {
    if (fileName.size() < 4 || fileName.substr(fileName.size() - 4) != ".tmp") return std::nullopt;
    const GbkView body = fileName.substr(0, fileName.size() - 4);
    const std::size_t mark = body.rfind(".~");
    if (mark == GbkView::npos || mark == 0 || mark + 2 == body.size()) return std::nullopt;
    for (char c : body.substr(mark + 2)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    const GbkString target(body.substr(0, mark));
    // ".~" made of a character's trail byte and a "~" is no mark.
    if (!IsCharBoundary(target, target.size())) return std::nullopt;
    return target;
}

std::vector<GbkString> ArchivesToRemove(const std::vector<GbkString>& names, GbkView keep) {
    struct Archive {
        BackupDate date;
        GbkString name;
    };
    std::vector<Archive> archives;
    for (const GbkString& name : names) {
        if (std::optional<BackupDate> date = ParseBackupArchiveName(name)) archives.push_back({*date, name});
    }
    // Newest first; one name per date (the names are the dates).
    std::sort(archives.begin(), archives.end(), [](const Archive& a, const Archive& b) { return a.date > b.date; });
    std::vector<GbkString> remove;
    std::set<std::int64_t> dailyWeeks;
    std::set<std::int64_t> weeklyWeeks;
    for (std::size_t i = 0; i < archives.size(); ++i) {
        // 1970-01-01 was a Thursday: weeks are counted from a Monday.
        const std::int64_t shifted = BackupDayNumber(archives[i].date) + 3;
        // Floor division by 7 for days before the shifted start. Example: 1970-01-01 is day 0,
        // shifted 3, week 0; 1969-12-29 is day -3, shifted 0, week 0; 1969-12-28 is shifted -1,
        // week -1.
        const std::int64_t week = shifted >= 0 ? shifted / 7 : -((-shifted + 6) / 7);
        // The newest seven are kept outright, and their weeks are marked so that an older archive
        // from one of those weeks is not kept again as a weekly one.
        if (i < static_cast<std::size_t>(kDailyArchivesKept)) {
            dailyWeeks.insert(week);
            continue;
        }
        // Newest first, so the first archive met in a week is that week's newest.
        if (!dailyWeeks.count(week) && !weeklyWeeks.count(week) &&
            weeklyWeeks.size() < static_cast<std::size_t>(kWeeklyArchivesKept)) {
            weeklyWeeks.insert(week);
            continue;
        }
        remove.push_back(archives[i].name);
    }
    // keep still took its place in the counting above; it is only taken out of the removals here.
    std::erase_if(remove, [&](const GbkString& name) { return name == keep; });
    return remove;
}

} // namespace moban
