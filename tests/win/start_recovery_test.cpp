// Start-up after a save was killed half-way: the tree files come back from the writer's
// complete leftovers before the main window reads them, and the author is told once.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "app/start_recovery_win.h"
#include "base/files.h"
#include "base/leftovers.h"
#include "editor/chapter_editor_win.h"
#include "main_window_fixture.h"

namespace moban::test {
namespace {

class StartRecovery : public MainWindowTest {
protected:
    // A leftover of the writer for bytes, holding `written` of them.
    void PutLeftover(const char* relUtf8, std::string_view bytes, std::uint32_t sequence,
                     std::size_t written = std::string_view::npos) {
        GbkString path = TemporaryPathFor(dir.Sub(relUtf8), bytes, 0x2a, sequence);
        PutFile(path, bytes.substr(0, written));
        // Left by an earlier run: written before this process started.
        HANDLE h = CreateFileW(GbkToWide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FILETIME earlier = {0, 0x01D00000}; // 2014
        SetFileTime(h, nullptr, nullptr, &earlier);
        CloseHandle(h);
    }
    std::vector<std::string> NamesIn(const char* relUtf8) {
        std::vector<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((GbkToWide(dir.Sub(relUtf8)) + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(GbkToUtf8(WideToGbk(data.cFileName)));
        } while (FindNextFileW(find, &data));
        FindClose(find);
        std::sort(names.begin(), names.end());
        return names;
    }
    int TreeItems() {
        return static_cast<int>(SendMessageW(MainWindowFromHwnd(hwnd)->tree->树型框1, TVM_GETCOUNT, 0, 0));
    }
};

TEST_F(StartRecovery, MissingTreeFilesComeBackAndTheAuthorIsToldOnce) {
    GbkString book = dir.path() + G("\\书籍\\第一卷");
    std::string a1 = G("[章节]\r\n0=第一卷^^-1\r\n1=序章^第一卷^0\r\n[次数]\r\n次数1=3\r\n");
    std::string a2 = G("[章节]\r\n0=") + book + "^^-1\r\n1=" + book + G("\\序章.txt^") + book + "^0\r\n" +
                     G("[次数]\r\n次数1=3\r\n");
    Put("书籍\\第一卷\\序章.txt", G("正文"));
    Put("配置\\color.ini", G("[第几次]\r\n次数=1\r\n"));
    PutLeftover("配置\\a1.ini", a1, 1);
    PutLeftover("配置\\a2.ini", a2, 2);
    PutLeftover("配置\\a2.ini", a2 + "more", 3, 20); // cut short: never used
    PutLeftover("配置\\color.ini", "[a]\r\n", 4);    // color.ini is there: only removed
    Put("配置\\a1.ini.bak", "not ours");

    RecoverDataFilesAtStart(dir.path());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "信息：");
    EXPECT_EQ(boxes[0].text,
              "上次保存被中断，以下文件已从保存时留下的完整临时文件恢复：\r\n\r\n配置\\a1.ini\r\n配置\\a2.ini");
    EXPECT_EQ(Read("配置\\a1.ini"), a1);
    EXPECT_EQ(Read("配置\\a2.ini"), a2);
    EXPECT_EQ(NamesIn("配置"), (std::vector<std::string>{"a1.ini", "a1.ini.bak", "a2.ini", "color.ini"}));
    EXPECT_EQ(Read("配置\\a1.ini.bak"), "not ours");
    EXPECT_EQ(Read("配置\\color.ini"), G("[第几次]\r\n次数=1\r\n"));

    // The library is the one saved, not an empty one.
    Open();
    EXPECT_EQ(TreeItems(), 2);

    // Nothing left to recover: no message at the next start.
    Close();
    boxes.clear();
    RecoverDataFilesAtStart(dir.path());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartRecovery, ChapterFilesComeBackWhenTheChapterIsOpened) {
    GbkString book = dir.path() + G("\\书籍\\第一卷");
    Put("配置\\a1.ini", G("[章节]\r\n0=第一卷^^-1\r\n1=序章^第一卷^0\r\n[次数]\r\n次数1=3\r\n"));
    Put("配置\\a2.ini", G("[章节]\r\n0=") + book + "^^-1\r\n1=" + book + G("\\序章.txt^") + book + "^0\r\n" +
                            G("[次数]\r\n次数1=3\r\n"));
    Put("配置\\color.ini", G("[第几次]\r\n次数=1\r\n"));
    // The chapter text exists only as a complete leftover; the outline's leftover is cut short.
    PutLeftover("书籍\\第一卷\\序章.txt", G("序章的正文"), 1);
    PutLeftover("配置\\情节\\序章情节.txt", G("大纲的全文"), 2, 3);
    MainWindow& w = Open();
    ASSERT_TRUE(boxes.empty());

    OpenChapter(*w.editor, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "上次保存被中断，以下文件已从保存时留下的完整临时文件恢复：\r\n\r\n书籍\\第一卷\\序章.txt");
    EXPECT_EQ(Text(w.editor->编辑框文本), W("序章的正文"));
    EXPECT_EQ(NamesIn("书籍\\第一卷"), std::vector<std::string>{"序章.txt"});
    // The outline's only trace stays beside the empty file the chapter gets.
    EXPECT_EQ(NamesIn("配置\\情节").size(), 2u);
}

} // namespace
} // namespace moban::test
