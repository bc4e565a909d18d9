// The main window driven with messages over a temporary program folder.
#include <windows.h>
#include <commctrl.h>

#include "services/color_picker_win.h"
#include "app/main_menus_win.h"
#include "app/main_window_ids_win.h"
#include "app/tray_win.h"
#include "app/background_win.h"
#include "services/resource_ids.h"
#include "skin/resources_win.h"
#include "base/files.h"
#include "base/ini.h"
#include "editor/chapter_editor_win.h"
#include "library/chapter_tree_win.h"
#include "main_window_fixture.h"
#include "services/hotkey_win.h"
#include "editor/word_count.h"
#include "versions/version_store.h"

namespace moban::test {
namespace {

// Adds typing helpers and a color.ini reader to the shared window fixture.
class MainWindowLoop : public MainWindowTest {
protected:
    // As the author types or pastes: the box's whole text replaced through the selection,
    // then the frame that shows it.
    void Type(MainWindow& w, const wchar_t* text) {
        TypeWithoutFrame(w, text);
        // UpdateWindow paints at once if the box has an invalid region. Work that waits for the
        // frame, such as the count labels, runs during that paint.
        UpdateWindow(w.editor->编辑框文本);
    }
    void TypeWithoutFrame(MainWindow& w, const wchar_t* text) {
        // Selecting 0 to -1 selects the whole text, so the replacement below sets the box's entire
        // content.
        SendMessageW(w.editor->编辑框文本, EM_SETSEL, 0, -1);
        // TRUE makes the replacement undoable, as a user edit would be.
        SendMessageW(w.editor->编辑框文本, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
    }
    std::string ColorIni(const char* section, const char* key) {
        return IniReadString(dir.Sub("配置\\color.ini"), G(section), G(key), "<none>");
    }
};

TEST_F(MainWindowLoop, FirstStartMakesConfigAndAsksForHelpOnce) {
    MainWindow& w = Open();
    EXPECT_TRUE(FolderExists(dir.Sub("配置")));
    EXPECT_EQ(w.library.Count(), 0);
    EXPECT_EQ(TreeView_GetCount(w.tree->树型框1), 0u);
    // The font size is kept as the list index: index 17 is the entry that reads 9, and 大小 below
    // stores that same 17.
    EXPECT_EQ(SendMessageW(w.format->组合框字体大小, CB_GETCURSEL, 0, 0), 17);
    EXPECT_EQ(Text(w.format->组合框字体大小), L"9");
    EXPECT_GE(SendMessageW(w.format->组合框字体, CB_GETCURSEL, 0, 0), 0);
    // The only message is the first-start help question, which the default answer IDCANCEL
    // declines.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "提示");
    EXPECT_EQ(boxes[0].text, "第一次启动是否打开帮助？\r\nESC键即可关闭");
    EXPECT_EQ(ColorIni("第几次", "次数"), "1");
    // Each restored setting was written back by its handler.
    EXPECT_EQ(ColorIni("字体设置", "大小"), "17");
    EXPECT_EQ(ColorIni("字体设置", "对齐"), "0");
    EXPECT_EQ(ColorIni("字体设置", "大小写"), "0");
    // With no chapter open, the distance box shows * and the text box is disabled.
    EXPECT_EQ(Text(w.editor->编辑框已有字数), L"*");
    EXPECT_FALSE(IsWindowEnabled(w.editor->编辑框文本));
    // Skin options and skinning of the main window as the creation sequence sets them.
    EXPECT_EQ(SkinGlobals().controlAlpha, 200);
    EXPECT_EQ(SkinGlobals().controlTransparency, 1);
    EXPECT_EQ(SkinGlobals().trackbarStyle, 0);
    std::optional<SkinOptions> skin = SkinOptionsOf(hwnd);
    ASSERT_TRUE(skin.has_value());
    EXPECT_EQ(skin->framed, 1);
    EXPECT_EQ(skin->resizable, 0);
    EXPECT_EQ(skin->menuButton, 1);
    // A second start, with 次数 already written, asks nothing.
    Close();
    boxes.clear();
    Open();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowLoop, TreeLoadsAndReselectsTheStoredPositionWithoutOpening) {
    // Item 2 is 第一章. It is selected at start but not opened, so the caption has no path and no
    // chapter file is set.
    PutLibrary(2);
    MainWindow& w = Open();
    ASSERT_EQ(w.library.Count(), 3);
    EXPECT_EQ(TreeView_GetCount(w.tree->树型框1), 3u);
    EXPECT_EQ(SelectedChapterTreeItem(*w.tree), 2);
    EXPECT_EQ(w.library.Path(2), ChapterPath("第一章"));
    EXPECT_EQ(Caption(), W("青灯墨伴 v1.7 测试版"));
    EXPECT_TRUE(w.editor->chapterFilePath.empty());
}

TEST_F(MainWindowLoop, DoubleClicksOpenChaptersAndStoreThePosition) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 0); // a book: nothing opens
    EXPECT_TRUE(w.editor->chapterFilePath.empty());
    // Still the 0 that PutLibrary wrote.
    EXPECT_EQ(ColorIni("树形框位置", "位置"), "0");

    DoubleClick(w, 1);
    EXPECT_EQ(w.editor->chapterFilePath, ChapterPath("序章"));
    EXPECT_EQ(w.editor->plotFilePath, dir.Sub("配置\\情节\\序章情节.txt"));
    // The stored GBK text is shown as wide text, line break included.
    EXPECT_EQ(Text(w.editor->编辑框文本), W("序章的正文\r\n第二行"));
    EXPECT_EQ(Text(w.editor->编辑框单张大纲), W("序章大纲"));
    EXPECT_TRUE(IsWindowEnabled(w.editor->编辑框文本));
    // Loading the text is itself a change of the box, so the marker is there at once.
    EXPECT_EQ(Caption(), OpenCaption("序章") + L" *");
    EXPECT_EQ(ColorIni("树形框位置", "位置"), "1");
    // The missing notes file was created empty.
    EXPECT_EQ(Read("配置\\便签\\序章便签.txt"), "");
    // 序章的正文 has 5 characters and 第二行 has 3; the line break is not counted, which gives 8.
    EXPECT_EQ(Text(w.editor->标签当前数字), W("当前字数： 8 字(不包括符号)"));
    // A count in the millions still fits the label whole.
    const std::wstring longest = W("当前字数： 12345678 字(不包括符号)");
    HDC dc = GetDC(w.editor->标签当前数字);
    // The text is measured with the label's own font. The DC's previous font is put back before
    // the DC is released.
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(w.editor->标签当前数字, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, longest.c_str(), static_cast<int>(longest.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(w.editor->标签当前数字, dc);
    RECT client;
    GetClientRect(w.editor->标签当前数字, &client);
    // The text width must fit within the label's client width.
    EXPECT_LE(extent.cx, client.right) << "the count label cuts its text";
}

TEST_F(MainWindowLoop, MarkerComesAndGoesWithSavesAndKeystrokes) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    // A fresh save clears the marker that loading set.
    ASSERT_TRUE(SaveChapter(*w.editor));
    EXPECT_EQ(Caption(), OpenCaption("序章"));
    Type(w, L"新的一句");
    EXPECT_EQ(Caption(), OpenCaption("序章") + L" *");
    Type(w, L"再改一次");
    EXPECT_EQ(Caption(), OpenCaption("序章") + L" *"); // one marker, not two
    // The menu's save command clears the marker again and writes the last text typed.
    SendMessageW(hwnd, WM_COMMAND, kMenu保存, 0);
    EXPECT_EQ(Caption(), OpenCaption("序章"));
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("再改一次"));
}

TEST_F(MainWindowLoop, OpeningAnotherChapterSavesTheFirstBeforeLoading) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Type(w, L"序章改写");
    // Outline and notes edits are saved together with the text when another chapter opens.
    SetWindowTextW(w.editor->编辑框单张大纲, W("新大纲").c_str());
    SetWindowTextW(w.editor->编辑框便签, W("新便签").c_str());
    DoubleClick(w, 2);
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("序章改写"));
    EXPECT_EQ(Read("配置\\情节\\序章情节.txt"), G("新大纲"));
    EXPECT_EQ(Read("配置\\便签\\序章便签.txt"), G("新便签"));
    EXPECT_EQ(Text(w.editor->编辑框文本), W("第一章的正文"));
    // 第一章 has no outline file, so its outline box is empty.
    EXPECT_EQ(Text(w.editor->编辑框单张大纲), L"");
    // The tree files were written by the save too.
    EXPECT_NE(Read("配置\\a1.ini").find(G("序章^第一卷^0")), std::string::npos);
}

TEST_F(MainWindowLoop, EmptiedTextIsSavedWhenTheNextChapterOpens) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    // The clear button's click as its parent receives it: the id and BN_CLICKED packed in wParam,
    // and the button handle in lParam.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId按钮清空, BN_CLICKED), reinterpret_cast<LPARAM>(w.按钮清空));
    EXPECT_EQ(Text(w.editor->编辑框文本), L"");
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("序章的正文\r\n第二行")); // nothing written yet
    // The emptied text is kept as a version first: a mistaken click never loses it.
    ChapterVersions versions = ListVersions(dir.path(), ChapterPath("序章"));
    ASSERT_EQ(versions.items.size(), 1u);
    EXPECT_EQ(ReadVersion(versions, versions.items[0]).value_or(""), G("序章的正文\r\n第二行"));
    // The emptied text reaches the file only with the save that opening 第一章 makes.
    DoubleClick(w, 2);
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), "");
}

TEST_F(MainWindowLoop, SavingBeforeAnyChapterWritesOnlyTheTreeFiles) {
    PutLibrary();
    MainWindow& w = Open();
    // No chapter is open. The save still writes a2.ini but leaves the chapter file as PutLibrary
    // wrote it.
    ASSERT_TRUE(SaveChapter(*w.editor));
    EXPECT_EQ(Read("配置\\a2.ini").find(G("[次数]")) != std::string::npos, true);
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("序章的正文\r\n第二行"));
}

TEST_F(MainWindowLoop, WordCountAndTargetMessageOncePerRun) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    SetWindowTextW(w.editor->编辑框预计字数, L"3000");
    // a, b, C and 1 count but the space does not, giving 4 and a distance of 3000 − 4 = 2996.
    Type(w, L"ab C1");
    EXPECT_EQ(Text(w.editor->标签当前数字), W("当前字数： 4 字(不包括符号)"));
    EXPECT_EQ(Text(w.editor->编辑框已有字数), W("还差2996字"));
    SetWindowTextW(w.editor->编辑框预计字数, L"3");
    // Past a target of 3: 4 characters give −1, then 5 give −2.
    Type(w, L"abcd");
    EXPECT_EQ(Text(w.editor->编辑框已有字数), W("还差-1字"));
    Type(w, L"abcde");
    EXPECT_EQ(Text(w.editor->编辑框已有字数), W("还差-2字"));
    // Passing the target twice still shows the message only once in this run.
    int shown = 0;
    for (const ShownBox& b : boxes)
        if (b.text == "今日已达标！请注意休息！") {
            ++shown;
            EXPECT_EQ(b.caption, "信息：");
        }
    EXPECT_EQ(shown, 1);
    // An empty target leaves the distance as it was.
    SetWindowTextW(w.editor->编辑框预计字数, L"");
    Type(w, L"a");
    EXPECT_EQ(Text(w.editor->编辑框已有字数), W("还差-2字"));
}

TEST_F(MainWindowLoop, CountAndDistanceAreShownWithTheFrameAfterTheChanges) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    SetWindowTextW(w.editor->编辑框预计字数, L"3000");
    Type(w, L"ab");
    // Keystrokes faster than the screen: the texts follow at the frame that shows them.
    TypeWithoutFrame(w, L"abc");
    TypeWithoutFrame(w, L"abcd");
    // There has been no paint since the last two replacements, so the label still shows the 2 from
    // the last frame.
    EXPECT_EQ(Text(w.editor->标签当前数字), W("当前字数： 2 字(不包括符号)"));
    // The paint brings both texts up to the box's current 4 characters: 3000 − 4 = 2996.
    UpdateWindow(w.editor->编辑框文本);
    EXPECT_EQ(Text(w.editor->标签当前数字), W("当前字数： 4 字(不包括符号)"));
    EXPECT_EQ(Text(w.editor->编辑框已有字数), W("还差2996字"));
    // Hidden in the tray there is no frame to wait for.
    ShowWindow(hwnd, SW_HIDE);
    TypeWithoutFrame(w, L"abcde");
    EXPECT_EQ(Text(w.editor->标签当前数字), W("当前字数： 5 字(不包括符号)"));
    EXPECT_EQ(Text(w.editor->编辑框已有字数), W("还差2995字"));
    // A target entry longer than the box shows is read whole.
    SetWindowTextW(w.editor->编辑框预计字数, (std::wstring(70, L' ') + L"3000字").c_str());
    TypeWithoutFrame(w, L"ab");
    EXPECT_EQ(Text(w.editor->编辑框已有字数), W("还差2998字"));
}

TEST_F(MainWindowLoop, AutoSaveCountsDownAndSavesOnTheFifthTick) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Type(w, L"自动保存的文字");
    // 按钮1 starts the countdown at 5.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId按钮1, BN_CLICKED), reinterpret_cast<LPARAM>(w.按钮1));
    EXPECT_EQ(w.editor->autoSaveCountdown, 5);
    const char* expected[] = {"还有4秒保存", "还有3秒保存", "还有2秒保存", "还有1秒保存"};
    for (const char* label : expected) {
        // Each timer tick takes one second off the label.
        SendMessageW(hwnd, WM_TIMER, kTimer时钟保存, 0);
        EXPECT_EQ(Text(w.editor->透明标签8), W(label));
    }
    // Four ticks in, nothing has been written yet.
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("序章的正文\r\n第二行"));
    SendMessageW(hwnd, WM_TIMER, kTimer时钟保存, 0);
    EXPECT_EQ(Text(w.editor->透明标签8), W("还有1秒保存")); // the saving tick leaves the label
    EXPECT_EQ(w.editor->autoSaveCountdown, 5);
    // The file and the clean caption are waited for by pumping messages rather than read at once.
    ASSERT_TRUE(PumpUntil([&] { return Read("书籍\\第一卷\\序章.txt") == G("自动保存的文字"); }));
    ASSERT_TRUE(PumpUntil([&] { return w.editor->change.captionClean; }));
    EXPECT_EQ(Caption(), OpenCaption("序章"));
    // Stop freezes the label; start again begins at 5.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId按钮2, BN_CLICKED), reinterpret_cast<LPARAM>(w.按钮2));
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId按钮1, BN_CLICKED), reinterpret_cast<LPARAM>(w.按钮1));
    SendMessageW(hwnd, WM_TIMER, kTimer时钟保存, 0);
    EXPECT_EQ(Text(w.editor->透明标签8), W("还有4秒保存"));
}

TEST_F(MainWindowLoop, HotKeySaves) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 2);
    Type(w, L"热键保存");
    // The hot-key message carries the id registered for "cs", with the modifier in lParam's low
    // word and the key in its high word: Ctrl+S.
    SendMessageW(hwnd, WM_HOTKEY, HotKeyIdOf("cs"), MAKELPARAM(MOD_CONTROL, 'S'));
    EXPECT_EQ(Read("书籍\\第一卷\\第一章.txt"), G("热键保存"));
}

TEST_F(MainWindowLoop, SizeStaysAsCreated) {
    Open();
    // Neither a smaller size nor maximizing changes the window's 998 × 623 outer size.
    SetWindowPos(hwnd, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(hwnd, SW_MAXIMIZE);
    Pump();
    RECT rc;
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.right - rc.left, 998);
    EXPECT_EQ(rc.bottom - rc.top, 623);
}

TEST_F(MainWindowLoop, CloseQuestionHidesOnOkAndEndsOnCancel) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Type(w, L"关闭前的文字");
    // IDOK at the close question hides the window to the tray instead of closing it.
    answer = IDOK;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(boxes.back().text, "是否缩小至托盘\r\n确定缩小，取消关闭");
    OnTrayEvent(w, WM_LBUTTONUP); // a single click does nothing
    EXPECT_FALSE(IsWindowVisible(hwnd));
    OnTrayEvent(w, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(Text(w.editor->编辑框文本), W("关闭前的文字")); // unsaved text still there
    answer = IDCANCEL;
    // IDCANCEL ends the program and saves the text first.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("关闭前的文字"));
}

TEST_F(MainWindowLoop, ExitFromTheTrayMenuSavesWithoutAsking) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Type(w, L"退出前的文字");
    // Cleared so the check below shows that exit asks no question.
    boxes.clear();
    SendMessageW(hwnd, WM_COMMAND, kMenu退出, 0);
    // The window goes only after the command returns, so PumpUntil waits for it.
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("退出前的文字"));
}

TEST_F(MainWindowLoop, BackgroundColourAndPictureAreStored) {
    MainWindow& w = Open();
    // Choosing a colour stores a1=1 and the colour as a decimal COLORREF: RGB(10, 20, 30) is
    // 30·65536 + 20·256 + 10 = 1971210. The skin's theme colour changes only at the next start.
    ChoosePickerColor(w.颜色选择器1, RGB(10, 20, 30));
    EXPECT_EQ(ColorIni("a", "a1"), "1");
    EXPECT_EQ(ColorIni("color", "color1"), std::to_string(RGB(10, 20, 30)));
    EXPECT_EQ(SkinGlobals().themeColor, 0u);
    Close();
    MainWindow& again = Open();
    EXPECT_EQ(GetPickerColor(again.颜色选择器1), RGB(10, 20, 30));
    EXPECT_EQ(SkinGlobals().themeColor, RGB(10, 20, 30));

    Put("pic.JPG", "not really a jpeg");
    Put("pic.png", "png bytes");
    OnBackgroundPictureDropped(again, dir.Sub("pic.png"));
    EXPECT_EQ(ColorIni("a", "a1"), "1");
    // A file that is no picture is refused with a message and nothing is stored.
    boxes.clear();
    OnBackgroundPictureDropped(again, dir.Sub("pic.JPG"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "这张图片无法使用，背景没有更换。");
    EXPECT_EQ(ColorIni("a", "a1"), "1");
    EXPECT_FALSE(FileExists(dir.Sub("配置\\beijing.jpg")));
    // A real JPEG from the program's resources is accepted: a1 becomes 2, and its bytes are copied
    // to 配置\beijing.jpg.
    const std::string jpeg = LoadResourceBytes(IDR_BACKGROUND_JPG);
    Put("real.JPG", jpeg);
    OnBackgroundPictureDropped(again, dir.Sub("real.JPG"));
    EXPECT_EQ(ColorIni("a", "a1"), "2");
    EXPECT_EQ(Read("配置\\beijing.jpg"), jpeg);
    EXPECT_FALSE(SkinGlobals().backgroundPicture.empty());
}

TEST_F(MainWindowLoop, AFailedSaveKeepsTheMarkerAndTellsTheAuthorOnce) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Type(w, L"写不进去的文字");
    std::wstring chapter = GbkToWide(ChapterPath("序章"));
    // A read-only chapter file makes each save fail.
    SetFileAttributesW(chapter.c_str(), FILE_ATTRIBUTE_READONLY);
    boxes.clear();
    EXPECT_FALSE(SaveChapter(*w.editor));
    // Two failures give one message, because the second one fails quietly.
    EXPECT_FALSE(SaveChapter(*w.editor));
    EXPECT_EQ(Caption(), OpenCaption("序章") + L" *");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("保存失败"), std::string::npos);
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("序章的正文\r\n第二行"));
    // Once the file is writable, the next save succeeds and clears the marker.
    SetFileAttributesW(chapter.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(SaveChapter(*w.editor));
    EXPECT_EQ(Caption(), OpenCaption("序章"));
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("写不进去的文字"));
}

TEST_F(MainWindowLoop, ClosingWithAnUnsavableChapterLetsTheAuthorStay) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Type(w, L"不能丢的文字");
    std::wstring chapter = GbkToWide(ChapterPath("序章"));
    SetFileAttributesW(chapter.c_str(), FILE_ATTRIBUTE_READONLY);
    answer = IDCANCEL; // close for good, then "回到编辑" at the failure question
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(Text(w.editor->编辑框文本), W("不能丢的文字"));
    // Exit from the menu also leaves the window open while the file cannot be written.
    SendMessageW(hwnd, WM_COMMAND, kMenu退出, 0);
    Pump();
    EXPECT_TRUE(IsWindow(hwnd));
    SetFileAttributesW(chapter.c_str(), FILE_ATTRIBUTE_NORMAL);
    // With the file writable again, exit saves and the window goes.
    SendMessageW(hwnd, WM_COMMAND, kMenu退出, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_EQ(Read("书籍\\第一卷\\序章.txt"), G("不能丢的文字"));
}

TEST_F(MainWindowLoop, ALongChapterComesInByPiecesAndSavesLeaveItAloneMeanwhile) {
    PutLibrary();
    // Lines are appended until the text passes 1200 KiB, so the chapter is long enough to load in
    // pieces.
    std::string line = G("　　很长的一章，一行又一行。abc 123\r\n");
    std::string big;
    while (big.size() < 1200 * 1024)
        big += line;
    Put("书籍\\第一卷\\第一章.txt", big);
    MainWindow& w = Open();
    DoubleClick(w, 2);
    // Right after the open, the load is still under way and the box is read-only.
    ASSERT_TRUE(w.editor->loadingChapter);
    EXPECT_TRUE(GetWindowLongW(w.editor->编辑框文本, GWL_STYLE) & ES_READONLY);
    // A save while the chapter is still coming in must not cut its file short.
    ASSERT_TRUE(SaveChapter(*w.editor));
    EXPECT_EQ(Read("书籍\\第一卷\\第一章.txt").size(), big.size());
    // Nor may another chapter be opened over it.
    DoubleClick(w, 1);
    // The second double-click was ignored: 第一章 is still the open chapter.
    EXPECT_EQ(w.editor->chapterFilePath, ChapterPath("第一章"));
    // Allows up to 120 seconds for the whole file to arrive.
    ASSERT_TRUE(PumpUntil([&] { return !w.editor->loadingChapter; }, 120000));
    EXPECT_EQ(BoxText(w.editor->编辑框文本), big);
    EXPECT_FALSE(GetWindowLongW(w.editor->编辑框文本, GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(Caption(), OpenCaption("第一章") + L" *");
    // The count shown is CountWords' shown figure for the full text, not for the first piece.
    WordCounts counts = CountWords(big);
    EXPECT_EQ(Text(w.editor->标签当前数字),
              W(("当前字数： " + std::to_string(counts.Shown()) + " 字(不包括符号)").c_str()));
    ASSERT_TRUE(SaveChapter(*w.editor));
    EXPECT_EQ(Read("书籍\\第一卷\\第一章.txt"), big);
}

} // namespace
} // namespace moban::test
