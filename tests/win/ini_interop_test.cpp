// Our INI module against the system's private-profile functions. Only ASCII content is
// compared: the system reads INI files in the ANSI code page, which need not be 936 here.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/ini.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

// The buffer holds kIniValueLimit characters plus the terminator. The same "<default>" goes to
// both readers, so missing sections or keys compare equal too.
std::string SystemRead(const GbkString& file, const char* section, const char* key) {
    wchar_t buf[kIniValueLimit + 1];
    GetPrivateProfileStringW(GbkToWide(section).c_str(), GbkToWide(key).c_str(), L"<default>", buf, kIniValueLimit + 1,
                             GbkToWide(file).c_str());
    return WideToGbk(buf);
}

// ASSERT_TRUE inside a void helper returns only from the helper; the calling test goes on.
void SystemWrite(const GbkString& file, const char* section, const char* key, const char* value) {
    ASSERT_TRUE(WritePrivateProfileStringW(GbkToWide(section).c_str(), GbkToWide(key).c_str(), GbkToWide(value).c_str(),
                                           GbkToWide(file).c_str()));
}

// Covers a comment line, spaces around key and value, double and single quotes, a duplicated key,
// an empty value, a blank line, a negative number and CRLF endings.
const char kFixture[] = "; settings\r\n"
                        "[Main]\r\n"
                        "  Name  =  spaced value  \r\n"
                        "quoted=\"  inside  \"\r\n"
                        "single='x'\r\n"
                        "dup=first\r\n"
                        "dup=second\r\n"
                        "empty=\r\n"
                        "\r\n"
                        "[Other]\r\n"
                        "n=-12\r\n";

TEST(IniInterop, SystemReadsWhatWeReadFromTheSameFile) {
    test::TempDir dir;
    GbkString file = dir.Sub("read.ini");
    test::PutFile(file, kFixture);
    IniFile ours;
    ASSERT_TRUE(ours.Load(file));
    // Section and key case varies, and the last two lookups miss the key and then the section,
    // exercising the default.
    const std::pair<const char*, const char*> lookups[] = {
        {"main", "name"},  {"MAIN", "NAME"}, {"Main", "quoted"}, {"Main", "single"}, {"Main", "dup"},
        {"Main", "empty"}, {"other", "N"},   {"Main", "none"},   {"none", "n"},
    };
    for (const auto& [section, key] : lookups) {
        EXPECT_EQ(ours.GetString(section, key, "<default>"), SystemRead(file, section, key)) << section << "/" << key;
    }
}

// The fixture loads from memory, and differently cased names must update the existing entries
// rather than add new ones. The file is then read only through the system.
TEST(IniInterop, SystemReadsWhatWeWrite) {
    test::TempDir dir;
    GbkString file = dir.Sub("ours.ini");
    IniFile ours;
    ours.LoadBytes(kFixture);
    ours.SetString("MAIN", "NAME", "changed");
    ours.SetString("main", "added", "new key");
    ours.SetString("Third", "k", "v");
    ours.SetInt("other", "n", 42);
    ASSERT_TRUE(ours.Save(file));
    EXPECT_EQ(SystemRead(file, "Main", "Name"), "changed");
    EXPECT_EQ(SystemRead(file, "Main", "added"), "new key");
    // The duplicate key still reads as its first value after our save.
    EXPECT_EQ(SystemRead(file, "Main", "dup"), "first");
    EXPECT_EQ(SystemRead(file, "third", "K"), "v");
    // GetPrivateProfileIntW returns UINT, hence 42u.
    EXPECT_EQ(GetPrivateProfileIntW(L"Other", L"n", 0, GbkToWide(file).c_str()), 42u);
}

// The system edits an existing file in place, so our loader must take its appended keys, its new
// section and its replaced values.
TEST(IniInterop, WeReadWhatTheSystemWrites) {
    test::TempDir dir;
    GbkString file = dir.Sub("system.ini");
    test::PutFile(file, kFixture);
    SystemWrite(file, "main", "name", "by system");
    SystemWrite(file, "Main", "added", "appended");
    SystemWrite(file, "New", "key", "in a new section");
    SystemWrite(file, "other", "N", "7");
    IniFile ours;
    ASSERT_TRUE(ours.Load(file));
    EXPECT_EQ(ours.GetString("Main", "Name", ""), "by system");
    EXPECT_EQ(ours.GetString("Main", "added", ""), "appended");
    EXPECT_EQ(ours.GetString("Main", "dup", ""), "first");
    EXPECT_EQ(ours.GetString("new", "KEY", ""), "in a new section");
    EXPECT_EQ(ours.GetInt("Other", "n", 0), 7);
    // Our reader strips the double quotes and keeps the spaces inside them.
    EXPECT_EQ(ours.GetString("Main", "quoted", ""), "  inside  ");
}

} // namespace
} // namespace moban
