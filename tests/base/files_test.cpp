#include "base/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/codepage.h"
#include "support/links.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace moban {
namespace {

using namespace std::string_literals;

// Every name in a folder, listed without the code under test, sorted.
std::vector<GbkString> AllNames(const GbkString& folder) {
    std::string native = PathToNative(folder);
    std::vector<GbkString> names;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(std::u8string(native.begin(), native.end())))) {
        std::u8string u8 = e.path().filename().u8string();
        names.push_back(Utf8ToGbk(std::string(u8.begin(), u8.end())));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Files, ReadsStopAtZeroOnlyForText) {
    test::TempDir dir;
    GbkString file = dir.Sub("a.txt");
    test::PutFile(file, "ab\0cd"s);
    EXPECT_EQ(ReadTextFile(file), "ab");
    EXPECT_EQ(ReadFileBytes(file), "ab\0cd"s);
    EXPECT_EQ(ReadTextFile(dir.Sub("missing.txt")), "");
    EXPECT_EQ(ReadFileBytes(dir.Sub("missing.txt")), std::nullopt);
    EXPECT_EQ(ReadFileBytes(dir.path()), std::nullopt);
}

TEST(Files, ReadIntoReusesItsBufferWhateverTheSizes) {
    test::TempDir dir;
    const std::string big(200000, 'x');
    test::PutFile(dir.Sub("big.txt"), big);
    test::PutFile(dir.Sub("small.txt"), "ab\0c"s);
    test::PutFile(dir.Sub("empty.txt"), "");
    std::string buffer = "left over";
    // Each read gives exactly its file, whatever the buffer held or could hold before.
    const std::pair<const char*, std::optional<std::string>> reads[] = {
        {"big.txt", big},        {"small.txt", "ab\0c"s}, {"empty.txt", ""},   {"missing.txt", std::nullopt},
        {"small.txt", "ab\0c"s}, {"big.txt", big},        {".", std::nullopt},
    };
    for (const auto& [name, expected] : reads) {
        const bool ok = ReadFileInto(dir.Sub(name), buffer);
        EXPECT_EQ(ok, expected.has_value()) << name;
        EXPECT_EQ(buffer, expected.value_or("")) << name;
    }
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    GbkString file = dir.Sub("第一章.txt");
    ASSERT_TRUE(WriteFileAtomic(file, "old"));
    ASSERT_TRUE(WriteFileAtomic(file, "new \xD6\xD0\0z"s));
    EXPECT_EQ(test::FileBytes(file), "new \xD6\xD0\0z"s);
    test::PutFile(dir.Sub("x.txt"), "");
    // Only the two files: no temporary file stays behind.
    EXPECT_EQ(AllNames(dir.path()), (std::vector<GbkString>{"x.txt", Gbk("第一章.txt")}));
}

TEST(Files, AtomicWriteFailsCleanly) {
    test::TempDir dir;
    EXPECT_FALSE(WriteFileAtomic(dir.Sub("no such folder\\a.txt"), "x"));
    EXPECT_FALSE(PathExists(dir.Sub("no such folder")));
    // A folder in the way: the write fails, the folder and its content stay, no temporary file.
    GbkString folder = dir.Sub("b.txt");
    test::PutFile(folder + "\\inside.txt", "keep");
    EXPECT_FALSE(WriteFileAtomic(folder, "x"));
    EXPECT_EQ(test::FileBytes(folder + "\\inside.txt"), "keep");
    EXPECT_EQ(AllNames(dir.path()), std::vector<GbkString>{"b.txt"});
}

// Wine cuts a name over 255 bytes of UTF-8 short without an error; a write under a name
// the file system cannot hold fails, and never lands in a file of another name.
TEST(Files, WritesUnderANameTooLongForTheFileSystemFail) {
    test::TempDir dir;
    GbkString hanzi85;
    for (int i = 0; i < 85; ++i)
        hanzi85 += Gbk("章");
    const GbkString neighbour = JoinPath(dir.path(), hanzi85);
    test::PutFile(neighbour, "another chapter");
    for (const GbkString& name : {hanzi85 + Gbk("章.txt"), hanzi85 + Gbk("第二.txt")}) {
        EXPECT_FALSE(WriteFileAtomic(JoinPath(dir.path(), name), "new text"));
        EXPECT_EQ(CreateEmptyFile(JoinPath(dir.path(), name), 0), -1);
    }
    EXPECT_EQ(test::FileBytes(neighbour), "another chapter");
    EXPECT_EQ(AllNames(dir.path()), std::vector<GbkString>{hanzi85});
}

#ifdef _WIN32
TEST(Files, AtomicWriteGivesUpOnATargetHeldOpen) {
    test::TempDir dir;
    GbkString file = dir.Sub("held.txt");
    ASSERT_TRUE(WriteFileAtomic(file, "old"));
    // Another program holding the file without sharing it: bounded retries, then failure.
    HANDLE h = CreateFileW(GbkToWide(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFileAtomic(file, "new"));
    CloseHandle(h);
    EXPECT_EQ(test::FileBytes(file), "old");
    EXPECT_EQ(AllNames(dir.path()), std::vector<GbkString>{"held.txt"});
    EXPECT_TRUE(WriteFileAtomic(file, "new"));
    EXPECT_EQ(test::FileBytes(file), "new");
}

TEST(Files, AtomicWriteKeepsAttributesAndCreationTime) {
    test::TempDir dir;
    GbkString file = dir.Sub("color.ini");
    ASSERT_TRUE(WriteFileAtomic(file, "old"));
    const std::wstring wide = GbkToWide(file);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    FILETIME created = {0x12345600, 0x01D00000}; // 2014
    {
        HANDLE h =
            CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetFileTime(h, &created, nullptr, nullptr));
        CloseHandle(h);
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data));
    // Wine keeps no creation time of its own (Linux has none to set): compared only where kept.
    const bool keepsCreationTime = CompareFileTime(&data.ftCreationTime, &created) == 0;
    ASSERT_TRUE(WriteFileAtomic(file, "new"));
    EXPECT_EQ(test::FileBytes(file), "new");
    ASSERT_TRUE(GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), DWORD{FILE_ATTRIBUTE_HIDDEN});
    if (keepsCreationTime) EXPECT_EQ(CompareFileTime(&data.ftCreationTime, &created), 0);
}
#endif

TEST(Files, ExistenceChecks) {
    test::TempDir dir;
    GbkString file = dir.Sub("f.txt");
    test::PutFile(file, "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(PathExists(dir.Sub("none")));
    EXPECT_TRUE(DeleteFileAt(file));
    EXPECT_FALSE(DeleteFileAt(file));
    EXPECT_FALSE(DeleteFileAt(dir.path()));
}

// A chapter file that is a link to a file outside the library: deleting the chapter may
// remove the link, never what it points to. A read-only chapter is still deleted.
TEST(Files, DeletingAFileNeverDeletesALinksTarget) {
    test::TempDir dir;
    const GbkString outside = dir.Sub("outside.txt");
    test::PutFile(outside, "keep");
    const GbkString link = dir.Sub("书\\第1章.txt");
    test::PutFile(dir.Sub("书\\第2章.txt"), "x");
    ASSERT_TRUE(test::MakeSymbolicLink(outside, link, false));
    if (DeleteFileAt(link)) {
        EXPECT_FALSE(PathExists(link));
    }
    EXPECT_EQ(test::FileBytes(outside), "keep");
#ifdef _WIN32
    const GbkString readOnly = dir.Sub("书\\第2章.txt");
    ASSERT_TRUE(SetFileAttributesW(GbkToWide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(DeleteFileAt(readOnly));
    EXPECT_FALSE(PathExists(readOnly));
#endif
}

TEST(Files, CreateDirectoryPathResults) {
    test::TempDir dir;
    EXPECT_EQ(CreateDirectoryPath(""), -1);
    EXPECT_EQ(CreateDirectoryPath("   "), -1);
    EXPECT_EQ(CreateDirectoryPath(dir.path()), 0);
    EXPECT_EQ(CreateDirectoryPath(dir.path() + "\\"), 0);
    EXPECT_EQ(CreateDirectoryPath(dir.Sub("配置\\情节\\")), 1);
    EXPECT_TRUE(FolderExists(dir.Sub("配置\\情节")));
    EXPECT_EQ(CreateDirectoryPath(dir.path() + "\\\x81\x5C\\b"), 1); // 乗 ends in a "\" byte
    EXPECT_TRUE(FolderExists(dir.Sub("乗\\b")));

    // A file where a folder should be.
    test::PutFile(dir.Sub("file"), "x");
    EXPECT_EQ(CreateDirectoryPath(dir.Sub("file")), -1);
    EXPECT_EQ(CreateDirectoryPath(dir.Sub("file\\sub")), -1);
    EXPECT_EQ(test::FileBytes(dir.Sub("file")), "x");

    // A level that cannot be made: the levels this call made are removed again.
    EXPECT_EQ(CreateDirectoryPath(dir.Sub("new\\deeper\\" + std::string(300, 'n'))), -1);
    EXPECT_FALSE(PathExists(dir.Sub("new")));
}

TEST(Files, CreateEmptyFileMakesFoldersAndTruncates) {
    test::TempDir dir;
    GbkString file = dir.Sub("书籍\\书\\章.txt");
    EXPECT_EQ(CreateEmptyFile(file, 0), 1);
    EXPECT_EQ(test::FileBytes(file), "");
    test::PutFile(file, "text");
    EXPECT_EQ(CreateEmptyFile(file, 0), 1);
    EXPECT_EQ(test::FileBytes(file), "");
    test::PutFile(dir.Sub("file"), "x");
    EXPECT_EQ(CreateEmptyFile(dir.Sub("file\\a.txt"), 0), -1);
}

TEST(Files, DeletionPolicy) {
    test::TempDir dir;
    DeletePolicy policy{dir.Sub("run"), {dir.Sub("imported"), "C:\\", "\\", "relative"}};
    const GbkString run = policy.run;
    const std::pair<GbkString, bool> cases[] = {
        {"", false},
        {"D:", false},
        {"D:\\", false},
        {"\\", false},
        {"relative", false},
        {Gbk("书籍"), false},
        {run, false},
        {run + "\\", false},
        {run + "\\\\", false},
        {run + Gbk("\\书籍"), false},
        {run + Gbk("\\书籍\\"), false},
        {run + Gbk("\\配置"), false},
        {run + Gbk("\\书籍\\."), false},
        {run + Gbk("\\书籍\\    "), false},
        {run + Gbk("\\书籍\\书."), false},
        {run + Gbk("\\书籍\\x\\.."), false},
        {run + Gbk("\\..\\run\\书籍\\B"), false},
        {dir.path(), false}, // holds the run folder
        {dir.Sub("other"), false},
        {dir.Sub("importedx"), false},
        {run + Gbk("\\书籍\\第一卷"), true},
        {run + Gbk("\\书籍\\\\第一卷"), true},
        {run + Gbk("\\配置\\情节"), true},
        {run + Gbk("\\其他"), true},
        {dir.Sub("imported"), true},
        {dir.Sub("imported\\sub"), true},
    };
    for (const auto& [path, allowed] : cases) {
        EXPECT_EQ(DeletionAllowed(path, policy), allowed) << GbkToUtf8(path);
    }
#ifdef _WIN32
    // Windows names ignore ASCII case and take "/" for "\\".
    GbkString upper = run;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    ASSERT_NE(upper, run);
    EXPECT_FALSE(DeletionAllowed(upper + Gbk("\\书籍"), policy));
    EXPECT_FALSE(DeletionAllowed(upper, policy));
    EXPECT_FALSE(DeletionAllowed(run + Gbk("/书籍"), policy));
    EXPECT_FALSE(DeletionAllowed(run + Gbk("\\书籍:stream"), policy));
#endif
    EXPECT_FALSE(DeletionAllowed(run + Gbk("\\书籍\\B"), {"", {}}));
}

TEST(Files, DeleteFolderTree) {
    test::TempDir dir;
    DeletePolicy policy{dir.Sub("run"), {}};
    GbkString book = dir.Sub("run\\书籍\\书");
    test::PutFile(book + Gbk("\\章.txt"), "x");
    test::PutFile(book + Gbk("\\sub\\deep.bin"), "y");
    EXPECT_EQ(DeleteFolderTree(dir.Sub("run\\书籍"), policy), DeleteResult::Refused);
    EXPECT_EQ(DeleteFolderTree(book, policy), DeleteResult::Deleted);
    EXPECT_FALSE(PathExists(book));
    EXPECT_TRUE(FolderExists(dir.Sub("run\\书籍")));
    EXPECT_EQ(DeleteFolderTree(book, policy), DeleteResult::Missing);
}

// Links laid out by the system's own means (a Unix link under Wine, which Wine maps but
// may follow where Windows would not): whatever a deletion reports, nothing outside the
// library is touched, and a link never carries a deletion outside.
TEST(Files, DeletionsNeverLeaveTheLibraryThroughLinks) {
    for (bool recycle : {false, true}) {
        SCOPED_TRACE(recycle ? "recycle" : "delete");
        test::TempDir dir;
        DeletePolicy policy{dir.Sub("run"), {}};
        const GbkString outside = dir.Sub("outside");
        test::PutFile(outside + "\\keep.txt", "keep");
        test::PutFile(outside + "\\sub\\deep.txt", "deep");
        ASSERT_EQ(CreateDirectoryPath(outside + "\\empty"), 1);
        const GbkString book = dir.Sub("run\\书籍\\书");
        test::PutFile(book + "\\a.txt", "x");
        ASSERT_TRUE(test::MakeSymbolicLink(outside + "\\keep.txt", book + "\\file-link.txt", false));
        ASSERT_TRUE(test::MakeSymbolicLink(outside + "\\sub", book + "\\folder-link", true));
        ASSERT_TRUE(test::MakeSymbolicLink(outside + "\\empty", book + "\\empty-link", true));
        const GbkString linkBook = dir.Sub("run\\书籍\\外");
        ASSERT_TRUE(test::MakeSymbolicLink(outside, linkBook, true));
        const GbkString loop = dir.Sub("run\\书籍\\环");
        ASSERT_TRUE(test::MakeSymbolicLink(dir.Sub("run"), loop, true));
        auto remove = [&](const GbkString& path) {
            return recycle ? RecycleFolderTree(path, policy) : DeleteFolderTree(path, policy);
        };

        // Inside the library as written, outside (or the library's own folders) in fact.
        // Deepest first: the link itself, once gone, would hide what lies through it.
        for (const GbkString& path :
             {linkBook + "\\sub", linkBook + "\\empty", loop + Gbk("\\书籍"), loop + Gbk("\\配置"), linkBook}) {
            EXPECT_FALSE(DeletionAllowed(path, policy)) << GbkToUtf8(path);
            EXPECT_EQ(remove(path), DeleteResult::Refused) << GbkToUtf8(path);
        }
        EXPECT_TRUE(FolderExists(linkBook));
        EXPECT_TRUE(FolderExists(dir.Sub("run\\书籍")));

        // The book's own content goes; a link in it is removed itself or, where the system
        // would remove its target instead, left with the deletion reported failed.
        const DeleteResult result = remove(book);
        EXPECT_NE(result, DeleteResult::Refused);
        EXPECT_FALSE(PathExists(book + "\\a.txt"));
        if (result == DeleteResult::Deleted) EXPECT_FALSE(PathExists(book));
        EXPECT_EQ(test::FileBytes(outside + "\\keep.txt"), "keep");
        EXPECT_EQ(test::FileBytes(outside + "\\sub\\deep.txt"), "deep");
        EXPECT_TRUE(FolderExists(outside + "\\empty"));
    }
}

#ifndef _WIN32
TEST(Files, NativePathForm) {
    EXPECT_EQ(PathToNative(Gbk("\\tmp\\书籍\\a.txt")), "/tmp/书籍/a.txt");
    EXPECT_EQ(PathToNative("\\x\\\x81\x5C"), "/x/乗");
    EXPECT_EQ(PathFromNative("/tmp/乗/a"), "\\tmp\\\x81\x5C\\a");
}
#endif

TEST(Files, FindTextFilesIgnoresExtensionCase) {
    test::TempDir dir;
    for (const char* name : {"b.TXT", "a.txt", "c.Txt", "x.txta", "a.txt.bak", "readme.md", "noext", "第一章.txt"}) {
        test::PutFile(dir.Sub(name), "");
    }
    ASSERT_EQ(CreateDirectoryPath(dir.Sub("folder.txt")), 1);
    EXPECT_EQ(FindTextFiles(dir.path()), (std::vector<GbkString>{"a.txt", "b.TXT", "c.Txt", Gbk("第一章.txt")}));
    EXPECT_TRUE(FindTextFiles(dir.Sub("missing")).empty());
}

TEST(Files, FileNameProblems) {
    const std::pair<std::string, bool> cases[] = {
        {"正常名字", true},
        {"第 1 章", true},
        {" 前导空格", true},
        {"a.b", true},
        {"乗亅", true}, // GBK trail bytes "\\" and "|" are no separators
        {"", false},
        {"    ", false},
        {"a\\b", false},
        {"a/b", false},
        {"a:b", false},
        {"a*b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"a\tb", false},
        {"a\x7F", false},
        {".", false},
        {"..", false},
        {"名字.", false},
        {"名字 ", false},
        {"CON", false},
        {"con.txt", false},
        {"Nul", false},
        {"com1", false},
        {"LPT9.log", false},
        {"aux .txt", false},
        {"console", true},
        {"com10", true},
        {"COM0", false},
        {"lpt0.txt", false},
        {"COM¹", false},
        {"com².txt", false},
        {"COM³", false},
        {"LPT¹", false},
        {"lpt²", false},
        {"LPT³.md", false},
        {"COM⁴", true},
        {"COM¹0", true},
        {std::string(kMaxNameLength, 'a'), true},
        {std::string(kMaxNameLength + 1, 'a'), false},
    };
    for (const auto& [name, ok] : cases) {
        EXPECT_EQ(FileNameProblem(Utf8ToGbk(name)).empty(), ok) << name;
    }
    EXPECT_EQ(FileNameProblem("   "), "名称不能为空");
    EXPECT_EQ(FileNameProblem("a?b"), "名称不能包含以下字符：\\ / : * ? \" < > |");
}

TEST(Files, TypedNamesLoseTheSpacesAtTheirEnds) {
    const std::pair<const char*, const char*> cases[] = {
        {" 卷", "卷"},
        {"卷  ", "卷"},
        {"\u3000\u3000章 \u3000", "章"},
        {"第 1\u3000章", "第 1\u3000章"}, // inside a name they stay
        {"   ", ""},
        {"啊", "啊"}, // B0 A1: a trail byte A1 is no half of a full-width space
    };
    for (const auto& [typed, trimmed] : cases)
        EXPECT_EQ(TrimNameSpaces(Gbk(typed)), Gbk(trimmed)) << typed;
}

// A name must fit both file systems the program runs on: 255 UTF-16 units (Windows) and
// 255 bytes of UTF-8 (Linux, under Wine), the temporary suffix included, on every build.
// A hanzi is one unit but three bytes, so 68 fit and 69 do not.
TEST(Files, NameAndPathLengthsTheFileSystemHolds) {
    auto hanziOf = [](int count) {
        GbkString text;
        for (int i = 0; i < count; ++i)
            text += Gbk("章");
        return text;
    };
    const GbkString hanzi = hanziOf(68);
    EXPECT_EQ(NameLength(hanzi), 204u);
    EXPECT_EQ(FileNameProblem(hanzi), "");
    for (int count : {69, 70, 85, 86, 100})
        EXPECT_EQ(FileNameProblem(hanziOf(count)), "名称太长，文件系统无法保存这样长的文件名") << count;
    // A four-byte GB18030 character is two UTF-16 units and four bytes of UTF-8.
    EXPECT_EQ(NameLength(Utf8ToGbk("\xF0\x9F\x98\x80")), 4u);
    // A path of that many units in names of at most 51.
    auto pathOf = [](std::size_t length) {
        GbkString path = "C:";
        while (path.size() + 51 <= length)
            path += "\\" + std::string(50, 'a');
        if (length - path.size() >= 2) path += "\\" + std::string(length - path.size() - 1, 'a');
        if (path.size() < length) path += 'a';
        return path;
    };
    ASSERT_EQ(pathOf(kMaxPathLength).size(), kMaxPathLength);
    const std::pair<GbkString, bool> cases[] = {
        {"C:\\run\\a.txt", true},
        {pathOf(kMaxPathLength), true},
        {pathOf(kMaxPathLength + 1), false},                                     // the whole path
        {"C:\\run\\" + std::string(kMaxNameLength + 1, 'a') + "\\a.txt", false}, // a folder's name
        {"C:\\" + hanzi + "\\" + hanzi, true}, // counted in UTF-16 units, not GBK bytes
    };
    for (const auto& [path, ok] : cases) {
        EXPECT_EQ(PathProblem(path).empty(), ok) << path.size();
    }
    EXPECT_EQ(PathProblem(pathOf(kMaxPathLength + 1)), "名称太长：文件的完整路径超出了系统允许的长度");
}

TEST(Files, PathHelpersStepByCharacters) {
    const GbkString trail = "\x81\x5C"; // 乗
    EXPECT_EQ(JoinPath("D:\\" + trail, "a"), "D:\\" + trail + "\\a");
    EXPECT_EQ(JoinPath("D:\\", "a"), "D:\\a");
    EXPECT_EQ(JoinPath("", "a"), "a");
    EXPECT_EQ(ParentFolder("D:\\" + trail), "D:");
    EXPECT_EQ(ParentFolder("D:\\" + trail + "\\b.txt"), "D:\\" + trail);
    EXPECT_EQ(ParentFolder("name"), "");
    EXPECT_EQ(LastComponent("D:\\a\\" + trail), trail);
    EXPECT_EQ(LastComponent("name"), "name");
    EXPECT_EQ(ExtensionOf("D:\\a.b\\c"), "");
    EXPECT_EQ(ExtensionOf("D:\\a\\1.2 序章.TXT"), ".TXT");
    EXPECT_EQ(ExtensionOf("x.tar.gz"), ".gz");
}

} // namespace
} // namespace moban
