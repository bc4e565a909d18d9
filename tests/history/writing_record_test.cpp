#include "history/writing_record.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "base/codepage.h"
#include "base/files.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace moban {
namespace {

// 2026-12-14 00:00 local time, as local seconds.
const std::int64_t kDay = DayFromCivil({2026, 12, 14});
const std::int64_t kMidnight = kDay * 86400;
constexpr std::int64_t kHour = 3600;

DayCounts At(const WritingRecord& r, DayNumber day, const char* bookUtf8) {
    auto it = r.Entries().find(RecordKey{day, Gbk(bookUtf8)});
    return it == r.Entries().end() ? DayCounts{} : it->second;
}

TEST(WritingDates, CivilDaysRoundTripAndBadDatesAreRefused) {
    EXPECT_EQ(DayFromCivil({1970, 1, 1}), 0);
    EXPECT_EQ(DayText(DayFromCivil({2024, 2, 29})), "2024-02-29");
    EXPECT_EQ(ParseDayText("2024-02-29"), DayFromCivil({2024, 2, 29}));
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-00-10", "2026-1-10", "20261214", "2026-12-1x", ""})
        EXPECT_FALSE(ParseDayText(bad)) << bad;
    // Local seconds before 1970 fall on the day before, not on day 0.
    EXPECT_EQ(DayOfLocalSeconds(-1), -1);
    EXPECT_EQ(DayOfLocalSeconds(kMidnight + 86399), kDay);
}

// What the chapter box's handler reports, change by change, and what the day must show.
TEST(WritingSession, EditingSessionsLeaveTheirCounts) {
    struct Change {
        std::int64_t at; // seconds after 09:00
        std::int64_t delta;
    };
    struct Case {
        const char* what;
        std::vector<Change> changes;
        DayCounts expected;
    };
    const Case cases[] = {
        {"typing three characters in one minute", {{0, 1}, {5, 1}, {9, 1}}, {3, 0, 1}},
        {"a punctuation mark changes no count but is writing", {{0, 0}}, {0, 0, 1}},
        {"pasting 500 characters", {{0, 500}}, {500, 0, 1}},
        {"deleting a selection of 120", {{0, 40}, {70, -120}}, {40, 120, 2}},
        {"undo takes a paste back", {{0, 300}, {10, -300}}, {300, 300, 1}},
        {"typing in minutes 0, 1 and 3", {{0, 2}, {61, 2}, {185, 2}}, {6, 0, 3}},
        {"coming back to a minute already counted", {{0, 1}, {30, 1}, {59, 1}}, {3, 0, 1}},
    };
    for (const Case& c : cases) {
        WritingSession s;
        for (const Change& ch : c.changes)
            s.RecordChange(Gbk("青云志"), kMidnight + 9 * kHour + ch.at, ch.delta);
        EXPECT_EQ(At(s.Pending(), kDay, "青云志"), c.expected) << c.what;
        EXPECT_EQ(s.Pending().Entries().size(), 1u) << c.what;
    }
}

TEST(WritingSession, MidnightSplitsTheCountsAtTheDayBoundary) {
    WritingSession s;
    s.RecordChange(Gbk("书"), kMidnight - 90, 10); // 23:58:30
    s.RecordChange(Gbk("书"), kMidnight - 1, 5);   // 23:59:59
    s.RecordChange(Gbk("书"), kMidnight, 7);       // 00:00:00
    s.RecordChange(Gbk("书"), kMidnight + 30, -2); // 00:00:30
    EXPECT_EQ(At(s.Pending(), kDay - 1, "书"), (DayCounts{15, 0, 2}));
    EXPECT_EQ(At(s.Pending(), kDay, "书"), (DayCounts{7, 2, 1}));
}

TEST(WritingSession, AClockMovedBackAddsToTheDayItShowsAndTakesNothingFromTheOther) {
    WritingSession s;
    s.RecordChange(Gbk("书"), kMidnight + 10 * 60, 100); // 00:10 of the 14th
    // Moved back an hour: 23:10 of the 13th, then forward again past the first minute.
    s.RecordChange(Gbk("书"), kMidnight - 50 * 60, 30);
    s.RecordChange(Gbk("书"), kMidnight - 50 * 60 + 20, -10);
    // Within the day, back into a minute already counted: no second minute.
    s.RecordChange(Gbk("书"), kMidnight + 10 * 60 + 5, 1);
    EXPECT_EQ(At(s.Pending(), kDay, "书"), (DayCounts{101, 0, 1}));
    EXPECT_EQ(At(s.Pending(), kDay - 1, "书"), (DayCounts{30, 10, 1}));
    for (const auto& [key, counts] : s.Pending().Entries()) {
        EXPECT_GE(counts.added, 0);
        EXPECT_GE(counts.removed, 0);
        EXPECT_GE(counts.minutes, 0);
    }
}

TEST(WritingSession, TwoBooksInTheSameMinuteEachGetTheirOwnLineAndMinute) {
    WritingSession s;
    s.RecordChange(Gbk("甲书"), kMidnight + 8 * kHour, 20);
    s.RecordChange(Gbk("乙书"), kMidnight + 8 * kHour + 10, 5);
    s.RecordChange(Gbk("甲书"), kMidnight + 8 * kHour + 20, -3);
    EXPECT_EQ(At(s.Pending(), kDay, "甲书"), (DayCounts{20, 3, 1}));
    EXPECT_EQ(At(s.Pending(), kDay, "乙书"), (DayCounts{5, 0, 1}));
    const DayCounts both = TotalOf(s.Pending(), kDay, kDay);
    EXPECT_EQ(both, (DayCounts{25, 3, 2}));
}

TEST(WritingRecordFile, DamagedAndForeignLinesAreSkippedKeptAndTakeNothingWithThem) {
    const std::string file = Gbk("日期,书名,新增,删除,分钟\r\n"
                                 "2026-12-12,青云志,100,5,10\r\n"
                                 "2026-12-1\x01,青云志,9") +
                             std::string("\0\xff", 2) +
                             Gbk("\r\n"
                                 "# 我自己记的\r\n"
                                 "2026-12-13,\"逗号,书\",200,0,20\r\n"
                                 "2026-12-13,青云志,-4,0,1\r\n"
                                 "2026-12-13,青云志,\"7,0,1\r\n"
                                 "2026-12-13,青云志,50,0,3,extra\n"
                                 "2026-12-12,青云志,1,1,1\n"
                                 "2026-12-14,青云志,300,20,30"); // no line end: cut at the end
    const WritingRecord r = WritingRecord::Parse(file);
    EXPECT_EQ(At(r, kDay - 2, "青云志"), (DayCounts{101, 6, 11})); // the repeated day adds to the first
    EXPECT_EQ(At(r, kDay - 1, "逗号,书"), (DayCounts{200, 0, 20}));
    EXPECT_EQ(At(r, kDay, "青云志"), (DayCounts{300, 20, 30}));
    EXPECT_EQ(r.Entries().size(), 3u);
    EXPECT_EQ(r.KeptLines().size(), 5u);

    // Written back: the kept lines as they were, in their places; the read again gives the same.
    const std::string out = r.Serialize();
    EXPECT_NE(out.find(Gbk("# 我自己记的\r\n")), std::string::npos);
    EXPECT_NE(out.find(Gbk("2026-12-1\x01,青云志,9") + std::string("\0\xff", 2)), std::string::npos);
    EXPECT_NE(out.find(Gbk("2026-12-13,青云志,50,0,3,extra\r\n")), std::string::npos);
    EXPECT_NE(out.find(Gbk("2026-12-13,\"逗号,书\",200,0,20\r\n")), std::string::npos);
    const WritingRecord again = WritingRecord::Parse(out);
    EXPECT_EQ(again.Entries(), r.Entries());
    EXPECT_EQ(again.KeptLines(), r.KeptLines());
    EXPECT_EQ(again.Serialize(), out);
}

class WritingKeeperFile : public ::testing::Test {
protected:
    test::TempDir dir;
    WritingKeeper keeper{WritingRecordFile(dir.path())};
    void SetUp() override { CreateDirectoryPath(dir.path() + Gbk("\\配置")); }
};

TEST_F(WritingKeeperFile, WritesEveryThirtySecondsAddingToWhatTheFileHolds) {
    test::PutFile(keeper.file, Gbk("2026-12-13,书,10,0,1\r\n一行手写的\r\n"));
    const std::int64_t utc = 1'800'000'000;
    keeper.lastWriteUtc = utc;
    keeper.session.RecordChange(Gbk("书"), kMidnight + 60, 5);
    EXPECT_TRUE(keeper.WriteIfDue(utc + 29, 30));
    EXPECT_TRUE(keeper.session.HasPending()); // not yet due
    EXPECT_EQ(test::FileBytes(keeper.file), Gbk("2026-12-13,书,10,0,1\r\n一行手写的\r\n"));
    EXPECT_TRUE(keeper.WriteIfDue(utc + 30, 30));
    EXPECT_FALSE(keeper.session.HasPending());
    EXPECT_EQ(test::FileBytes(keeper.file),
              Gbk("日期,书名,新增,删除,分钟\r\n2026-12-13,书,10,0,1\r\n一行手写的\r\n2026-12-14,书,5,0,1\r\n"));

    // Something else changed the file meanwhile: the next write adds to that, not to the old.
    test::PutFile(keeper.file, Gbk("2026-12-14,书,1000,0,9\r\n"));
    keeper.session.RecordChange(Gbk("书"), kMidnight + 60, 2); // the same minute: no new minute
    EXPECT_TRUE(keeper.Write(utc + 40));
    EXPECT_EQ(At(WritingRecord::Parse(test::FileBytes(keeper.file)), kDay, "书"), (DayCounts{1002, 0, 9}));
    EXPECT_EQ(At(keeper.Current(), kDay, "书"), (DayCounts{1002, 0, 9}));
}

TEST_F(WritingKeeperFile, AWriteThatCannotSeeTheFileKeepsTheCountsPending) {
    // A folder where the file should be: unreadable, and not replaced by the pending counts alone.
    CreateDirectoryPath(keeper.file);
    keeper.session.RecordChange(Gbk("书"), kMidnight, 5);
    EXPECT_FALSE(keeper.Write(1));
    EXPECT_TRUE(keeper.session.HasPending());
    EXPECT_EQ(At(keeper.Current(), kDay, "书"), (DayCounts{5, 0, 1}));
}

#ifndef _WIN32
// A writer killed at random instants between and during its writes: the file is always whole,
// every line a record line, and holds all the counts of some last finished write.
TEST_F(WritingKeeperFile, AKilledWriterLeavesAWholeFile) {
    std::int64_t lastSeen = 0;
    for (int trial = 0; trial < 12; ++trial) {
        const std::string before = test::FileBytes(keeper.file);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WritingKeeper k{keeper.file};
            for (std::int64_t i = 0;; ++i) {
                // A new day every write, so the file grows and the writes take time.
                k.session.RecordChange(Gbk("书"), kMidnight + i * 86400, 3);
                k.Write(i);
            }
        }
        // Killed once the first write of this trial is in (bounded wait), then a little later.
        for (int i = 0; i < 1000 && test::FileBytes(keeper.file) == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(trial * 5));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const WritingRecord r = WritingRecord::Parse(test::FileBytes(keeper.file));
        EXPECT_TRUE(r.KeptLines().empty()) << "trial " << trial;
        const DayCounts total = TotalOf(r, kDay - 1, kDay + 1'000'000);
        EXPECT_EQ(total.added % 3, 0);
        EXPECT_GT(total.added, lastSeen) << "trial " << trial; // every trial got some writes in
        lastSeen = total.added;
    }
}
#endif

TEST(WritingAggregates, DaysMonthsBooksStreaksAndSpeed) {
    WritingRecord r;
    // Nine days in a row ending yesterday meet 1000 net, two days before them do not.
    for (int i = 1; i <= 9; ++i)
        r.Add({kDay - i, Gbk("甲")}, {1200, 100, 60});
    r.Add({kDay - 10, Gbk("甲")}, {500, 0, 30});
    r.Add({kDay - 11, Gbk("乙")}, {3000, 0, 90});
    r.Add({kDay - 12, Gbk("乙")}, {3000, 0, 90});
    r.Add({kDay - 40, Gbk("乙")}, {700, 0, 10});
    r.Add({kDay, Gbk("乙")}, {400, 0, 20}); // today under way

    const std::vector<DayCounts> days = DailyTotals(r, kDay - 29, kDay);
    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(days[29], (DayCounts{400, 0, 20}));
    EXPECT_EQ(days[28], (DayCounts{1200, 100, 60}));
    EXPECT_EQ(days[0], DayCounts{});

    const std::vector<DayCounts> months = MonthlyTotals(r, kDay, 12);
    ASSERT_EQ(months.size(), 12u);
    // December 2..13 and the 14th; November 4th.
    EXPECT_EQ(months[11].added, 9 * 1200 + 500 + 6000 + 400);
    EXPECT_EQ(months[10].added, 700);

    const auto books = BookTotals(r, kDay - 29, kDay);
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[1].first, Gbk("乙")); // in GBK byte order: 甲 BCD7, 乙 D2D2
    EXPECT_EQ(books[1].second.added, 6400);
    EXPECT_EQ(books[0].second, (DayCounts{9 * 1200 + 500, 900, 570}));

    EXPECT_EQ(StreaksOf(r, kDay, 1000).current, 9);
    EXPECT_EQ(StreaksOf(r, kDay, 1000).longest, 9); // the day of 500 breaks it from the two before
    EXPECT_EQ(StreaksOf(r, kDay + 2, 1000).current, 0);
    EXPECT_EQ(StreaksOf(r, kDay, 0).current, 13); // any gain: today and the twelve days before

    // The whole record, as the command line and the window's totals ask for it.
    EXPECT_EQ(TotalOf(r, INT32_MIN, INT32_MAX).added, 9 * 1200 + 500 + 6000 + 700 + 400);

    EXPECT_EQ(CharactersPerHour({1200, 0, 30}), 2400);
    EXPECT_EQ(CharactersPerHour({1200, 0, 0}), 0);
}

TEST(WritingAggregates, ExportIsUtf8WithAByteOrderMarkAndTheNetChange) {
    WritingRecord r;
    r.Add({kDay, Gbk("逗号,书")}, {10, 30, 2});
    r.Add({kDay - 5, Gbk("青云志")}, {100, 0, 3});
    r.Add({kDay + 5, Gbk("青云志")}, {1, 0, 1}); // outside the range
    EXPECT_EQ(ExportCsv(r, kDay - 5, kDay), "\xEF\xBB\xBF日期,书名,新增,删除,净增,分钟\r\n"
                                            "2026-12-09,青云志,100,0,100,3\r\n"
                                            "2026-12-14,\"逗号,书\",10,30,-20,2\r\n");
}

} // namespace
} // namespace moban
