/*
 * Tests an in-memory INI file that is loaded from bytes, read and edited by section and key, and
 * turned back into bytes, along with helpers that read and write such files on disk. Parse builds
 * an IniFile through LoadBytes, and most tests then compare ToBytes output byte for byte or query
 * GetString and GetInt. The cases establish several rules. An edit leaves every other line exactly
 * as it was. Lookups ignore case and surrounding spaces, and the first of any duplicates answers.
 * Values read back are cut at kIniValueLimit, while the file keeps the whole value.
 */
#include "base/ini.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/codepage.h"
#include "base/files.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

using namespace std::string_literals;

// Loading from a byte string keeps these tests off the disk, so each one sees exactly the bytes it
// gives.
IniFile Parse(std::string_view bytes) {
    IniFile ini;
    ini.LoadBytes(bytes);
    return ini;
}

// Sections appear in the order of their first write, and every line ends in CRLF. The second write
// to "a" joins the existing section rather than opening a new one.
TEST(Ini, NewKeysAndSectionsProduceExactBytes) {
    IniFile ini;
    ini.SetString("a", "a1", "1");
    ini.SetString(Gbk("字体设置"), Gbk("字体"), "127");
    ini.SetString("a", "b", "2");
    ini.SetInt(Gbk("树形框位置"), Gbk("位置"), -1);
    EXPECT_EQ(ini.ToBytes(), Gbk("[a]\r\na1=1\r\nb=2\r\n[字体设置]\r\n字体=127\r\n[树形框位置]\r\n位置=-1\r\n"));
}

// The input mixes LF and CRLF line ends, holds control bytes and a NUL (the s literal keeps the
// string from being cut at \x00), and has no final line end.
TEST(Ini, WritesKeepEveryOtherLineByteForByte) {
    const std::string before = "; comment\n"
                               "orphan=1\r\n"
                               "[one]\r\n"
                               "Key = old value\r\n"
                               "no equals sign \x01\xFF\x00 here\r\n"
                               "k2=v2\n"
                               "\r\n"
                               "; trailing comment\r\n"
                               "[two]\r\n"
                               "x=1"s; // no line end
    IniFile ini = Parse(before);
    // Only the text after "=" is replaced, so "Key " keeps its case and its space, giving "Key
    // =new".
    ini.SetString("ONE", "key", "new"); // existing key: its spelling stays
    // k3 lands right after k2, ahead of the blank line and the comment that close section [one].
    ini.SetString("one", "k3", "v3");   // new key: after the last key of its section
    // x=1 gains a CRLF so that y=2 starts on its own line.
    ini.SetString("two", "y", "2");     // after a last line that had no line end
    ini.SetString("three", "z", "3");   // new section at the end
    const std::string after = "; comment\n"
                              "orphan=1\r\n"
                              "[one]\r\n"
                              "Key =new\r\n"
                              "no equals sign \x01\xFF\x00 here\r\n"
                              "k2=v2\n"
                              "k3=v3\r\n"
                              "\r\n"
                              "; trailing comment\r\n"
                              "[two]\r\n"
                              "x=1\r\n"
                              "y=2\r\n"
                              "[three]\r\n"
                              "z=3\r\n"s;
    EXPECT_EQ(ini.ToBytes(), after);
}

// Reads trim spaces around names and values, ignore case, and strip one matching pair of double or
// single quotes. An unmatched quote is kept, and a line with no "=" is not a key.
TEST(Ini, ReadsFollowThePrivateProfileRules) {
    const std::string bytes = "top=before any section\r\n"
                              "[ Main ]\r\n"
                              "  Name  =  spaced value  \r\n"
                              "quoted=\"  kept inside  \"\r\n"
                              "single='x'\r\n"
                              "half=\"x\r\n"
                              "dup=first\r\n"
                              "dup=second\r\n"
                              "empty=\r\n"
                              "just a line\r\n"
                              "[main]\r\n"
                              "other=in the duplicate section\r\n"
                              "[\x81\x5D]\r\n" // 乚: its trail byte is "]"
                              "k=gbk section\r\n";
    IniFile ini = Parse(bytes);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"main", "name", "spaced value"},
        {"MAIN", "NAME", "spaced value"},
        {" main ", " name ", "spaced value"},
        {"main", "quoted", "  kept inside  "},
        {"main", "single", "x"},
        {"main", "half", "\"x"},
        {"main", "dup", "first"},
        {"main", "empty", ""},
        {"main", "just a line", "default"},
        {"main", "other", "default"}, // the first of two equal sections answers
        {"", "top", "default"},       // keys before any section belong to none
        {"\x81\x5D", "k", "gbk section"},
        {"missing", "k", "default"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.GetString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
    }
    // The default is trimmed as well, so "dflt   " comes back as "dflt".
    EXPECT_EQ(ini.GetString("main", "missing", "dflt   "), "dflt");
}

// Writes go to the first duplicate too. k=9 replaces only k=1 and keeps the spelling "k", and the
// new key goes into [s], not [S].
TEST(Ini, WritesGoToTheFirstOfDuplicates) {
    IniFile ini = Parse("[s]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\n");
    ini.SetString("s", "K", "9");
    ini.SetString("s", "new", "n");
    EXPECT_EQ(ini.ToBytes(), "[s]\r\nk=9\r\nk=2\r\nnew=n\r\n[S]\r\nk=3\r\n");
}

TEST(Ini, ValuesAreCutAtTheBufferLimit) {
    IniFile ini;
    ini.SetString("s", "ascii", std::string(kIniValueLimit + 100, 'x'));
    // A two-byte character that would straddle the limit is left out whole.
    ini.SetString("s", "gbk", std::string(kIniValueLimit - 1, 'x') + "\xD6\xD0" + "tail");
    // Worked case: kIniValueLimit-1 x's plus a two-byte character would need kIniValueLimit+1
    // bytes, so the character and everything after it are dropped.
    EXPECT_EQ(ini.GetString("s", "ascii", ""), std::string(kIniValueLimit, 'x'));
    EXPECT_EQ(ini.GetString("s", "gbk", ""), std::string(kIniValueLimit - 1, 'x'));
    // The file keeps the whole value.
    EXPECT_NE(ini.ToBytes().find(std::string(kIniValueLimit + 100, 'x')), std::string::npos);
}

// The stored value stops at the first line end, so only "one" is written and no [evil] section
// appears.
TEST(Ini, ALineEndInsideAValueCannotAddLines) {
    IniFile ini;
    ini.SetString("s", "k", "one\r\n[evil]\r\nx=1");
    EXPECT_EQ(ini.ToBytes(), "[s]\r\nk=one\r\n");
    EXPECT_EQ(ini.GetString("evil", "x", "none"), "none");
}

// A leading space and a sign are accepted, and digits stop at the first non-digit (f gives 12). A
// non-numeric or empty value gives 0 rather than the default, and values out of range saturate at
// INT_MAX or INT_MIN.
TEST(Ini, IntegersUseDecimalConversion) {
    IniFile ini =
        Parse("[n]\r\na=12\r\nb= -7\r\nc=+3\r\nd=abc\r\ne=\r\nf=12abc\r\ng=99999999999\r\nh=-99999999999\r\n");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"a", 12}, {"b", -7},      {"c", 3},       {"d", 0},       {"e", 0},
                 {"f", 12}, {"g", INT_MAX}, {"h", INT_MIN}, {"missing", 42}};
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetInt("n", c.key, 42), c.expected) << c.key;
}

TEST(Ini, LoadAndSaveThroughFiles) {
    test::TempDir dir;
    GbkString file = dir.Sub("配置\\color.ini");
    // A write into a missing folder fails rather than creating that folder.
    EXPECT_FALSE(IniWriteString(file, "a", "a1", "1")); // its folder is missing
    // The existing file has no final line end, and the write below still keeps a1=2 and appends
    // after it.
    test::PutFile(file, "[a]\r\na1=2");
    EXPECT_TRUE(IniWriteInt(file, "color", "color1", 255));
    EXPECT_EQ(test::FileBytes(file), "[a]\r\na1=2\r\n[color]\r\ncolor1=255\r\n");
    EXPECT_EQ(IniReadString(file, "A", "A1", ""), "2");
    EXPECT_EQ(IniReadInt(file, "color", "color1", 0), 255);
    EXPECT_EQ(IniReadString(dir.Sub("none.ini"), "a", "a1", "-99"), "-99");

    // Load on a missing file returns false and leaves the object empty.
    IniFile missing;
    EXPECT_FALSE(missing.Load(dir.Sub("none.ini")));
    EXPECT_EQ(missing.ToBytes(), "");
}

// Here a1.ini is a folder, so the write must fail without disturbing anything inside it.
TEST(Ini, AnUnreadableFileIsNotReplaced) {
    test::TempDir dir;
    GbkString notAFile = dir.Sub("a1.ini");
    ASSERT_EQ(CreateDirectoryPath(notAFile), 1);
    test::PutFile(notAFile + "\\inside.txt", "x");
    EXPECT_FALSE(IniWriteString(notAFile, "s", "k", "v"));
    EXPECT_EQ(test::FileBytes(notAFile + "\\inside.txt"), "x");
}

// Ten thousand keys in one section, sampled every 997th. Reparsing and reserializing must
// reproduce the same bytes.
TEST(Ini, ManyKeysInOneSection) {
    IniFile ini;
    for (int i = 0; i < 10000; ++i)
        ini.SetInt(Gbk("章节"), std::to_string(i), i * 2);
    IniFile reloaded = Parse(ini.ToBytes());
    for (int i = 0; i < 10000; i += 997)
        EXPECT_EQ(reloaded.GetInt(Gbk("章节"), std::to_string(i), -1), i * 2);
    EXPECT_EQ(reloaded.ToBytes(), ini.ToBytes());
}

} // namespace
} // namespace moban
