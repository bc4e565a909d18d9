#include "base/leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "base/codepage.h"
#include "base/files.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

fs::path NativeOf(const GbkString& path) {
    std::string utf8 = PathToNative(path);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Every name in a folder, listed without the code under test, sorted.
std::vector<GbkString> AllNames(const GbkString& folder) {
    std::vector<GbkString> names;
    for (const auto& e : fs::directory_iterator(NativeOf(folder))) {
        std::u8string u8 = e.path().filename().u8string();
        names.push_back(Utf8ToGbk(std::string(u8.begin(), u8.end())));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file written hoursAgo hours before now (negative: after now).
void PutAged(const GbkString& path, std::string_view bytes, int hoursAgo) {
    test::PutFile(path, bytes);
    fs::last_write_time(NativeOf(path), fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
}

GbkString TempName(GbkView target, std::string_view bytes, std::uint32_t sequence) {
    return LastComponent(TemporaryPathFor(GbkString("x\\") + GbkString(target), bytes, 0x1f2e, sequence));
}

TEST(Leftovers, TemporaryNameCarriesSizeAndChecksum) {
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(TemporaryPathFor("D:\\run\\a1.ini", "123456789", 0x1f2e, 0), "D:\\run\\a1.ini.~1f2e-0-9-cbf43926.tmp");
    const std::string bytes = "\xD5\xC2\0x"s;
    std::optional<LeftoverName> parsed = ParseLeftoverName(TempName(Gbk("第一章.txt"), bytes, 7));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->target, Gbk("第一章.txt"));
    EXPECT_EQ(parsed->kind, LeftoverKind::Temporary);
    EXPECT_EQ(parsed->size, bytes.size());
    EXPECT_EQ(parsed->crc, Crc32(bytes));
    // The name checks leave room for the longest temporary name: an empty content's size
    // takes one digit where the largest takes sixteen.
    EXPECT_LE(TemporaryPathFor("", "", 0xFFFFFFFFu, 0xFFFFFFFFu).size() + 15, kTemporarySuffixLength);
}

TEST(Leftovers, OnlyTheWritersOwnNamesAreLeftovers) {
    const std::pair<std::string, std::optional<LeftoverKind>> cases[] = {
        {"a1.ini.~1f2e-0-9-cbf43926.tmp", LeftoverKind::Temporary},
        {"a.b.c.~ffffffff-ffffffff-ffffffffffffffff-00000000.tmp", LeftoverKind::Temporary},
        // Earlier builds: hexadecimal on Windows, decimal natively, and the Windows backup.
        {"a1.ini.1f2e-3-5a1b2c.tmp", LeftoverKind::LegacyTemporary},
        {"a1.ini.12345-0-987654.tmp", LeftoverKind::LegacyTemporary},
        {"a1.ini.1f2e-3-5a1b2c.bak", LeftoverKind::LegacyBackup},
        {"a1.ini", std::nullopt},
        {"a1.ini.tmp", std::nullopt},
        {"a1.ini.bak", std::nullopt},
        {".~1-2-3-0000abcd.tmp", std::nullopt},         // no target
        {"a1.ini.~1-2-3.tmp", std::nullopt},            // a field short
        {"a1.ini.~1-2-3-4-0000abcd.tmp", std::nullopt}, // a field too many
        {"a1.ini.~1-2-3-abcd.tmp", std::nullopt},       // checksum not 8 digits
        {"a1.ini.~1-2-3-0000ABCD.tmp", std::nullopt},   // upper case is not ours
        {"a1.ini.~1--3-0000abcd.tmp", std::nullopt},    // empty field
        {"a1.ini.~1-2-3-0000abcd.bak", std::nullopt},   // temporaries end in .tmp
        {"a1.ini.~1-2-3-0000abcd.tmp.keep", std::nullopt},
        {"a1.ini.~1-2-3-0000abcd.TMP", std::nullopt},
        {"a1.ini.~123456789-2-3-0000abcd.tmp", std::nullopt}, // 9 digits
        {"a1.ini.1-2.tmp", std::nullopt},
        {"a1.ini.1-2-3-4.tmp", std::nullopt},
        {"a1.ini.1-2-g.tmp", std::nullopt},
        {"a1.ini.-1-2.bak", std::nullopt},
        {"a1.ini. 1-2-3.tmp", std::nullopt},
    };
    for (const auto& [name, kind] : cases) {
        std::optional<LeftoverName> parsed = ParseLeftoverName(name);
        EXPECT_EQ(parsed.has_value(), kind.has_value()) << name;
        if (parsed && kind) {
            EXPECT_EQ(parsed->kind, *kind) << name;
            EXPECT_EQ(parsed->target, name.substr(0, name.find(".~") != std::string::npos ? name.find(".~") : 6))
                << name;
        }
    }
}

// What an interrupted save can leave: a missing file with several leftovers, of which
// the newest complete one must come back; incomplete ones must never be used.
TEST(Leftovers, MissingFileComesBackFromTheNewestCompleteLeftover) {
    test::TempDir dir;
    const GbkString file = dir.Sub("配置\\a1.ini");
    const GbkString folder = ParentFolder(file);
    const std::string older = "[章节]\r\n0=old\r\n", newer = "[章节]\r\n0=newer\r\n",
                      newest = "[章节]\r\n0=newest!\r\n";
    PutAged(JoinPath(folder, TempName("a1.ini", older, 1)), older, 5);
    PutAged(JoinPath(folder, TempName("a1.ini", newer, 2)), newer, 4);
    // Newer still, but cut short, zero-filled to full length, or of unknown completeness.
    PutAged(JoinPath(folder, TempName("a1.ini", newest, 3)), newest.substr(0, 7), 3);
    PutAged(JoinPath(folder, TempName("a1.ini", newest, 4)), std::string(newest.size(), '\0'), 2);
    PutAged(JoinPath(folder, "a1.ini.1f2e-3-5a1b2c.tmp"), newest, 1);
    // Names that are not the writer's, and another file's leftover.
    const std::vector<GbkString> others = {"a1.ini.bak", "a1.ini.tmp", "a1.ini.~12-3.tmp", "a1.ini.~1-2-3-0000ABCD.tmp",
                                           TempName("a2.ini", newest, 5)};
    for (const GbkString& name : others)
        PutAged(JoinPath(folder, name), "keep", 6);

    Recovery r = RecoverFile(file, FileTimeNow());
    EXPECT_TRUE(r.recovered);
    EXPECT_EQ(r.source, TempName("a1.ini", newer, 2));
    EXPECT_EQ(test::FileBytes(file), newer);
    EXPECT_EQ(r.removed, 5);
    EXPECT_EQ(r.kept, 0);
    std::vector<GbkString> expected = others;
    expected.push_back("a1.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(AllNames(folder), expected);
    for (const GbkString& name : others)
        EXPECT_EQ(test::FileBytes(JoinPath(folder, name)), "keep");
}

TEST(Leftovers, PresentFileKeepsItsBytesAndLosesOnlyOldLeftovers) {
    test::TempDir dir;
    const GbkString file = dir.Sub("人物配置.ini");
    test::PutFile(file, "current");
    const GbkString ownName = Gbk("人物配置.ini");
    PutAged(JoinPath(dir.path(), TempName(ownName, "complete", 1)), "complete", 2);
    PutAged(JoinPath(dir.path(), TempName(ownName, "complete!", 2)), "comp", 2);
    PutAged(JoinPath(dir.path(), ownName + ".1f2e-3-5a1b2c.bak"), "backup", 2);
    // Written after this run began: another writer may still be at work on it.
    const GbkString current = TempName(ownName, "running", 3);
    PutAged(JoinPath(dir.path(), current), "running", -1);

    Recovery r = RecoverFile(file, FileTimeNow());
    EXPECT_FALSE(r.recovered);
    EXPECT_EQ(r.removed, 3);
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(test::FileBytes(file), "current");
    EXPECT_EQ(AllNames(dir.path()), (std::vector<GbkString>{ownName, current}));
}

TEST(Leftovers, NothingCompleteMeansNothingRecoveredAndNothingRemoved) {
    test::TempDir dir;
    const GbkString file = dir.Sub("a2.ini");
    PutAged(JoinPath(dir.path(), TempName("a2.ini", "whole text", 1)), "whole", 2);
    PutAged(JoinPath(dir.path(), "a2.ini.1-2-3.tmp"), "whole text", 2);
    Recovery r = RecoverFile(file, FileTimeNow());
    EXPECT_FALSE(r.recovered);
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(r.kept, 2);
    EXPECT_FALSE(PathExists(file));
    EXPECT_EQ(AllNames(dir.path()).size(), 2u);

    // The backup an earlier build's interrupted replacement left is the whole old file.
    PutAged(JoinPath(dir.path(), "a2.ini.1f2e-3-5a1b2c.bak"), "old whole", 3);
    r = RecoverFile(file, FileTimeNow());
    EXPECT_TRUE(r.recovered);
    EXPECT_EQ(r.source, "a2.ini.1f2e-3-5a1b2c.bak");
    EXPECT_EQ(test::FileBytes(file), "old whole");
    EXPECT_EQ(AllNames(dir.path()), std::vector<GbkString>{"a2.ini"});

    // No leftovers at all: nothing happens, in a missing folder too.
    r = RecoverFile(dir.Sub("none\\a1.ini"), FileTimeNow());
    EXPECT_FALSE(r.recovered);
    EXPECT_EQ(r.removed + r.kept, 0);
}

} // namespace
} // namespace moban
