// The dialog keys of the program's plain windows, pressed through the input queue and handed
// over by the message loop as the program's own loop hands them: Tab between the controls,
// Ctrl+Tab between the card window's pages.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "app/main_window_keys_win.h"
#include "card_window_fixture.h"
#include "cards/card_window_keys_win.h"
#include "cards/card_window_win.h"
#include "editor/chapter_editor_win.h"
#include "library/chapter_tree_win.h"
#include "main_window_fixture.h"
#include "skin/skin_engine_win.h"

namespace moban::test {
namespace {

void RunProgramLoop(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            if (PreTranslateCardWindowKeys(msg) || PreTranslateMainWindowKeys(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

// `key` pressed while the keys `held` are down, as the author presses them.
void Press(std::initializer_list<WORD> held, WORD key) {
    std::vector<INPUT> input;
    auto add = [&](WORD vk, DWORD flags) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.dwFlags = flags;
        input.push_back(i);
    };
    for (WORD h : held)
        add(h, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    for (auto h = held.end(); h != held.begin();)
        add(*--h, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
    RunProgramLoop(80);
}

// The notifications the tab control's parent receives.
HWND g_watchedTab = nullptr;
std::vector<UINT> g_tabNotifications;
LRESULT CALLBACK WatchNotifications(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == WM_NOTIFY && g_watchedTab &&
        reinterpret_cast<const NMHDR*>(m->lParam)->hwndFrom == g_watchedTab)
        g_tabNotifications.push_back(reinterpret_cast<const NMHDR*>(m->lParam)->code);
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Pixels of the cyan focus mark in the control's place of its window's image.
int FocusMarkPixels(HWND window, HWND control) {
    const skin::SkinWindow* record = skin::RecordOf(window);
    if (!record || !record->composite) return -1;
    RECT rc;
    GetClientRect(control, &rc);
    MapWindowPoints(control, window, reinterpret_cast<POINT*>(&rc), 2);
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            auto* p = static_cast<const BYTE*>(record->composite.Bits()) +
                      (static_cast<size_t>(y) * record->composite.Width() + x) * 4;
            if (p[1] > p[2] + 50 && p[0] > p[2] + 50) ++n;
        }
    return n;
}

class CardWindowKeysTest : public CardWindowTest {
protected:
    CardWindow& OpenInFront() {
        CardWindow& w = Open();
        SetForegroundWindow(hwnd);
        RunProgramLoop(30);
        return w;
    }
    int Page(const CardWindow& w) { return static_cast<int>(SendMessageW(w.选择夹1, TCM_GETCURSEL, 0, 0)); }
};

TEST_F(CardWindowKeysTest, CtrlTabTurnsThePagesBothWaysAsAClickOnATabDoes) {
    CardWindow& w = OpenInFront();
    SetFocus(w.编辑框内容);
    g_watchedTab = w.选择夹1;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchNotifications, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const struct {
        bool back;
        int page;
    } steps[] = {{false, 1}, {false, 2}, {false, 0}, {true, 2}, {true, 1}, {true, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.page);
        g_tabNotifications.clear();
        if (s.back) Press({VK_CONTROL, VK_SHIFT}, VK_TAB);
        else Press({VK_CONTROL}, VK_TAB);
        EXPECT_EQ(Page(w), s.page);
        EXPECT_EQ(g_tabNotifications, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
        for (int list = 0; list < 3; ++list)
            EXPECT_EQ(IsWindowVisible(w.cardLists[static_cast<size_t>(list)]) != FALSE, list == s.page) << list;
    }
    UnhookWindowsHookEx(hook);
    g_watchedTab = nullptr;
    EXPECT_EQ(GetFocus(), w.编辑框内容);
    EXPECT_EQ(Text(w.编辑框内容), L"") << "the content box keeps Tab, not Ctrl+Tab";

    // The focus on a list of the page that goes is handed to the tab control.
    SetFocus(w.cardLists[0]);
    Press({VK_CONTROL}, VK_TAB);
    EXPECT_EQ(Page(w), 1);
    EXPECT_EQ(GetFocus(), w.选择夹1);
}

TEST_F(CardWindowKeysTest, TabGoesRoundTheControlsAndTheContentBoxKeepsItsTab) {
    CardWindow& w = OpenInFront();
    SetFocus(hwnd);
    SetText(w.编辑框名字, L"张三");
    RunProgramLoop(30);
    const HWND forward[] = {w.选择夹1, w.cardLists[0], w.编辑框名字, w.按钮插入, w.编辑框内容};
    for (HWND expected : forward) {
        Press({}, VK_TAB);
        ASSERT_EQ(GetFocus(), expected) << GetDlgCtrlID(expected);
        if (expected == w.编辑框名字) {
            DWORD from = 9, to = 9;
            SendMessageW(expected, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            EXPECT_EQ(std::make_pair(from, to), std::make_pair(DWORD{0}, DWORD{2})) << "ready to be typed over";
        }
        if (expected == w.按钮插入) EXPECT_GT(FocusMarkPixels(hwnd, expected), 20) << "the focus shows on the button";
    }
    Press({}, VK_TAB);
    EXPECT_EQ(GetFocus(), w.编辑框内容);
    EXPECT_EQ(Text(w.编辑框内容), L"\t");
    EXPECT_EQ(FocusMarkPixels(hwnd, w.按钮插入), 0) << "the mark went with the focus";

    SetFocus(w.按钮编辑);
    for (HWND expected : {w.按钮人名, w.列表框人名, w.编辑框姓氏, w.选择夹1}) {
        Press({}, VK_TAB);
        EXPECT_EQ(GetFocus(), expected) << GetDlgCtrlID(expected);
    }
    Press({VK_SHIFT}, VK_TAB);
    EXPECT_EQ(GetFocus(), w.编辑框姓氏) << "back round the end";
    Press({VK_SHIFT}, VK_TAB);
    EXPECT_EQ(GetFocus(), w.列表框人名);
}

class MainWindowKeysTest : public MainWindowTest {};

TEST_F(MainWindowKeysTest, TabLeavesTheTreeAndTheChapterBoxKeepsIt) {
    MainWindow& m = Open();
    SetForegroundWindow(hwnd);
    SetFocus(m.tree->树型框1);
    RunProgramLoop(30);
    Press({}, VK_TAB);
    EXPECT_EQ(GetFocus(), m.tree->编辑框查找树形框);
    // The tree's search box answers Enter itself, and lets Tab go on.
    Press({VK_SHIFT}, VK_TAB);
    EXPECT_EQ(GetFocus(), m.tree->树型框1);
    HWND box = ChapterBox(*m.editor);
    EnableWindow(box, TRUE);
    SetFocus(box);
    RunProgramLoop(30);
    ASSERT_EQ(GetFocus(), box);
    Press({}, VK_TAB);
    EXPECT_EQ(GetFocus(), box);
    // Ctrl+Tab leaves it as in a dialog box, both ways; Ctrl+Tab elsewhere moves nothing.
    Press({VK_CONTROL}, VK_TAB);
    HWND next = GetFocus();
    EXPECT_NE(next, box);
    EXPECT_TRUE(IsChild(hwnd, next));
    SetFocus(m.tree->树型框1);
    RunProgramLoop(30);
    Press({VK_CONTROL}, VK_TAB);
    EXPECT_EQ(GetFocus(), m.tree->树型框1);
    SetFocus(box);
    RunProgramLoop(30);
    Press({VK_CONTROL, VK_SHIFT}, VK_TAB);
    EXPECT_NE(GetFocus(), box);
    EXPECT_NE(GetFocus(), next) << "backward goes the other way";
}

// Enter presses the push button that has the focus, as in a dialog box: Tab to 信息 and Enter
// opens the card window.
TEST_F(MainWindowKeysTest, EnterPressesTheFocusedButton) {
    MainWindow& m = Open();
    SetForegroundWindow(hwnd);
    SetFocus(m.按钮人物);
    RunProgramLoop(30);
    ASSERT_EQ(GetFocus(), m.按钮人物);
    EXPECT_EQ(OpenedCardWindow(), nullptr);
    Press({}, VK_RETURN);
    RunProgramLoop(200);
    HWND cards = OpenedCardWindow();
    EXPECT_NE(cards, nullptr);
    if (cards) DestroyWindow(cards);
}

// Enter on a chapter of the tree opens it, as a double click does; the keyboard alone gets
// from the start to the text.
TEST_F(MainWindowKeysTest, EnterOnAChapterOfTheTreeOpensIt) {
    PutLibrary();
    MainWindow& m = Open();
    SetForegroundWindow(hwnd);
    SetFocus(m.tree->树型框1);
    RunProgramLoop(30);
    ASSERT_EQ(GetFocus(), m.tree->树型框1);
    Press({}, VK_RETURN); // on the book: a book opens no chapter
    EXPECT_EQ(Caption(), W("青灯墨伴 v1.7 测试版"));
    SelectChapterTreeItem(*m.tree, 1);
    Press({}, VK_RETURN);
    RunProgramLoop(200);
    EXPECT_EQ(Caption().rfind(OpenCaption("序章"), 0), 0u) << "the chapter 序章 is open";
    EXPECT_EQ(Text(ChapterBox(*m.editor)), W("序章的正文\r\n第二行"));
}

} // namespace
} // namespace moban::test
