// 一键排版, 回车自动缩进 and 导出本书 driven through the real main window.
#include <windows.h>
#include <commctrl.h>

#include "app/book_commands_win.h"
#include "base/ini.h"
#include "base/settings_paths.h"
#include "export/export_window_win.h"
#include "main_window_fixture.h"
#include "versions/version_store.h"

namespace moban::test {
namespace {

class TypesetExport : public MainWindowTest {
protected:
    void TearDown() override {
        // Clears the save-box responder so that a lambda capturing this test's locals is not left
        // set for the next test.
        SetExportSaveBoxResponder(nullptr);
        MainWindowTest::TearDown();
    }
    // Writes the library, opens the main window, double-clicks tree item 1 and puts the given
    // text, converted to GBK, into the chapter box.
    MainWindow& OpenChapter(const char* textUtf8) {
        PutLibrary();
        MainWindow& w = Open();
        DoubleClick(w, 1);
        SetChapterText(*w.editor, GbkView(G(textUtf8)));
        return w;
    }
    // The command id goes in wParam with a zero lParam, the way a menu sends it.
    void Command(int id) { SendMessageW(hwnd, WM_COMMAND, id, 0); }
    std::string ColorIni(const char* section, const char* key) {
        return GbkToUtf8(IniReadString(ColorIniPath(dir.path()), G(section), G(key), "<none>"));
    }
};

TEST_F(TypesetExport, TypesettingIsOneUndoableChangeKeptAsAVersionFirst) {
    // Half-width comma and full stop, a leading space, two empty lines, and a character outside
    // the BMP.
    const char* before = " 他说,好.\r\n\r\n\r\n第二段 𠀀\r\n";
    MainWindow& w = OpenChapter(before);
    // The section is written with its defaults at start.
    EXPECT_EQ(ColorIni("排版", "空行"), "1");
    EXPECT_EQ(ColorIni("排版", "回车自动缩进"), "0");
    HWND box = w.editor->编辑框文本;
    const std::wstring original = Text(box);
    // Marks the caption clean, so the check below shows that typesetting marks the chapter
    // changed.
    w.editor->change.captionClean = true;
    const auto edits = w.editor->editCount;

    Command(kMenu一键排版);
    // The leading space becomes two full-width spaces, the punctuation becomes full-width, the two
    // empty lines become one, and 第二段 is indented too.
    EXPECT_EQ(Text(box), W("　　他说，好。\r\n\r\n　　第二段 𠀀\r\n"));
    EXPECT_GT(w.editor->editCount, edits);
    EXPECT_FALSE(w.editor->change.captionClean);
    // The text before typesetting is kept as the chapter's only version.
    ChapterVersions versions = ListVersions(dir.path(), ChapterPath("序章"));
    ASSERT_EQ(versions.items.size(), 1u);
    EXPECT_EQ(ReadVersion(versions, versions.items[0]).value_or(""), G(before));

    // Again: nothing changes, and no second version.
    Command(kMenu一键排版);
    // A second run on text that is already typeset keeps no new version.
    EXPECT_EQ(ListVersions(dir.path(), ChapterPath("序章")).items.size(), 1u);

    // A single EM_UNDO takes back the whole typesetting.
    SendMessageW(box, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(box), original);
    EXPECT_EQ(WideToGbk(Text(box)), G(before)); // the exact bytes, four-byte form included
}

TEST_F(TypesetExport, ASelectionTypesetsOnlyTheLinesItTouches) {
    MainWindow& w = OpenChapter("甲,\r\n 乙,\r\n\r\n 丙,\r\n丁,");
    HWND box = w.editor->编辑框文本;
    // From inside 乙's line to the start of 丁's line: 乙 to 丙, not 丁.
    const std::wstring text = Text(box);
    // The character offsets of 乙 and 丁 become the selection's start and end.
    const auto start = static_cast<WPARAM>(text.find(W("乙")));
    const auto end = static_cast<LPARAM>(text.find(W("丁")));
    SendMessageW(box, EM_SETSEL, start, end);
    Command(kMenu一键排版);
    // Only the lines of 乙 and 丙 change; 甲 lies before the selection, and 丁's line is touched only
    // at its start, so both keep their half-width commas.
    EXPECT_EQ(Text(box), W("甲,\r\n　　乙，\r\n\r\n　　丙，\r\n丁,"));
}

TEST_F(TypesetExport, EnterIndentsTheNewLineWhenSet) {
    PutLibrary();
    // color.ini turns 回车自动缩进 on but has no 空行 key.
    Put("配置\\color.ini", G("[第几次]\r\n次数=1\r\n[排版]\r\n回车自动缩进=1\r\n"));
    MainWindow& w = Open();
    DoubleClick(w, 2);
    HWND box = w.editor->编辑框文本;
    // The caret sits after the first two characters, so Enter splits 第一 from 章的正文.
    SendMessageW(box, EM_SETSEL, 2, 2);
    SendMessageW(box, WM_CHAR, L'\r', 0);
    // The new line starts with two full-width spaces.
    EXPECT_EQ(Text(box), W("第一\r\n　　章的正文"));
    EXPECT_EQ(ColorIni("排版", "空行"), "1"); // the missing key written with its default
    SendMessageW(box, EM_UNDO, 0, 0);
    // One undo removes both the line break and the indent.
    EXPECT_EQ(Text(box), W("第一章的正文"));
}

TEST_F(TypesetExport, TreeMenuExportsTheSelectedBookSavingTheOpenChapterFirst) {
    MainWindow& w = OpenChapter("改过的序章");
    // The file of 第一章 is removed, so the export has to report it.
    DeleteFileAt(ChapterPath("第一章"));
    const GbkString out = dir.Sub("导出.txt");
    GbkString suggested;
    SetExportSaveBoxResponder([&](const GbkString& name) -> std::optional<ExportChoice> {
        suggested = name;
        // Records the suggested name and answers with out as UTF-8 text.
        return ExportChoice{out, ExportFormat::TxtUtf8, true};
    });
    SelectChapterTreeItem(*w.tree, 0);
    Command(kMenu列表导出本书);
    EXPECT_EQ(suggested, G("第一卷.txt"));
    // A UTF-8 byte order mark, the book title, then the chapter title and the unsaved box text,
    // indented, which shows the open chapter was saved first; 第一章 does not appear.
    EXPECT_EQ(FileBytes(out), "\xEF\xBB\xBF第一卷\r\n\r\n序章\r\n　　改过的序章\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    // The single message box names the missing chapter with its full path inside full-width
    // brackets.
    EXPECT_NE(boxes[0].text.find("第一章（" + GbkToUtf8(ChapterPath("第一章")) + "）"), std::string::npos)
        << boxes[0].text;

    // Answering nothing in the save box exports nothing.
    SetExportSaveBoxResponder([](const GbkString&) { return std::nullopt; });
    DeleteFileAt(out);
    Command(kMenu导出本书);
    EXPECT_FALSE(FileExists(out));
}

TEST_F(TypesetExport, F8InTheChapterBoxTypesets) {
    MainWindow& w = OpenChapter("他说,好.");
    HWND box = w.editor->编辑框文本;
    SendMessageW(box, WM_KEYDOWN, kTypesetKey, 0);
    EXPECT_EQ(Text(box), W("　　他说，好。"));
    SendMessageW(box, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(box), W("他说,好."));
}

// The suggested "书名.txt" kept with the EPUB type becomes "书名.epub"; the author's name
// comes from its setting, which the first export adds.
TEST_F(TypesetExport, EpubTypeWritesAnEpubBesideTheSuggestedName) {
    OpenChapter("正文");
    EXPECT_EQ(ColorIni("导出", "作者"), "<none>");
    // Saves under the suggested name in the test folder, in EPUB format.
    SetExportSaveBoxResponder([&](const GbkString& name) -> std::optional<ExportChoice> {
        return ExportChoice{dir.path() + "\\" + name, ExportFormat::Epub, false};
    });
    Command(kMenu导出本书);
    const std::string epub = FileBytes(dir.Sub("第一卷.epub"));
    ASSERT_GT(epub.size(), 58u);
    // A zip's first local file header has a 30-byte fixed part followed by the name and, for a
    // stored entry, its content, so bytes 30 to 57 hold "mimetype" (8) and the media type (20).
    EXPECT_EQ(epub.substr(30, 28), "mimetypeapplication/epub+zip");
    EXPECT_FALSE(FileExists(dir.Sub("第一卷.txt")));
    // After the export the 作者 key exists with an empty value.
    EXPECT_EQ(ColorIni("导出", "作者"), "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("第一卷.epub"), std::string::npos) << boxes[0].text;
}

// A long export shows the progress window over a disabled owner; its cancel button stops the work.
TEST_F(TypesetExport, LongExportShowsProgressAndCancels) {
    MainWindow& w = OpenChapter("");
    // These are statics because the timer callback is a captureless lambda converted to a
    // TIMERPROC.
    static HWND seen = nullptr;
    static int position = -1;
    seen = nullptr;
    position = -1;
    static bool ownerDisabled = false;
    // A thread timer with no window; its callback runs only if RunExportWork dispatches this
    // thread's messages while the work goes on.
    const UINT_PTR timer = SetTimer(nullptr, 0, 900, [](HWND, UINT, UINT_PTR id, DWORD) {
        // One shot: the timer is killed at once, so it cannot fire again.
        KillTimer(nullptr, id);
        seen = ExportProgressWindowHandle();
        if (!seen) return;
        position = static_cast<int>(SendDlgItemMessageW(seen, kIdExport进度条, PBM_GETPOS, 0, 0));
        ownerDisabled = !IsWindowEnabled(GetWindow(seen, GW_OWNER));
        // Clicking cancel makes the next progress call return false.
        SendMessageW(seen, WM_COMMAND, MAKEWPARAM(kIdExport取消, BN_CLICKED), 0);
    });
    ASSERT_NE(timer, 0u);
    // 100 steps take about 9 × 50 ms + 91 × 100 ms ≈ 9.6 s, far longer than the 900 ms before
    // cancel.
    const ExportReport report = RunExportWork(hwnd, G("长篇"), 100, [](const ExportProgress& progress) {
        ExportReport r;
        r.result.outcome = ExportOutcome::Written;
        for (std::size_t i = 1; i <= 100; ++i) {
            if (!progress(i, 100)) {
                r.result.outcome = ExportOutcome::Cancelled;
                break;
            }
            Sleep(i < 10 ? 50 : 100); // about ten seconds unless cancelled
        }
        return r;
    });
    EXPECT_EQ(report.result.outcome, ExportOutcome::Cancelled);
    ASSERT_NE(seen, nullptr);
    // Some steps have been reported by 900 ms, so the bar is past zero.
    EXPECT_GT(position, 0);
    EXPECT_TRUE(ownerDisabled);
    // Once cancelled, the progress window is destroyed and its owner is enabled again.
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(ExportProgressWindowHandle(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    (void)w;
}

} // namespace
} // namespace moban::test
