// The keyboard reaches every skinned window once it shows: the windows the skin makes beside
// a real one (drop shadows, closing stages, tooltips) never take the activation or the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/ini.h"
#include "cards/card_window_win.h"
#include "main_window_fixture.h"
#include "services/message_box_win.h"
#include "skin/message_box_skin_win.h"
#include "skin/skin_api_win.h"
#include "tools/find_replace_window_win.h"
#include "tools/research_window_win.h"

namespace moban::test {
namespace {

std::string ClassOf(HWND hwnd) {
    if (!hwnd) return "(none)";
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    std::string ascii;
    for (const wchar_t* c = name; *c; ++c)
        ascii += static_cast<char>(*c < 128 ? *c : '?');
    return ascii;
}

HWND OpenSkinnedBoxOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(hwnd, name, 16);
            if (wcscmp(name, L"#32770") != 0 || !IsWindowVisible(hwnd) || !skin::MessageBoxStateOf(hwnd)) return TRUE;
            *reinterpret_cast<HWND*>(p) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A key as the author presses it: through the system's input queue, to whatever window
// has the keyboard.
void PressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// Where the keyboard was once the box had faded in, and whether the key then answered it.
struct KeyProbe {
    WORD key = VK_ESCAPE;
    DWORD started = GetTickCount();
    DWORD pressedAt = 0;
    HWND box = nullptr, foreground = nullptr, focus = nullptr, defaultButton = nullptr;
    HWND shadow = nullptr;
    std::string foregroundClass, focusClass;
    bool shadowShown = false;
    LONG shadowExStyle = 0;
    // The key did not answer the box within two seconds: the probe closed it.
    bool closedByProbe = false;
};
KeyProbe* g_probe = nullptr;

void CALLBACK KeyProbeTimer(HWND, UINT, UINT_PTR, DWORD) {
    KeyProbe* p = g_probe;
    if (!p) return;
    if (!p->pressedAt) {
        HWND box = OpenSkinnedBoxOfThisThread();
        if (!box) return;
        const skin::MessageBoxState* state = skin::MessageBoxStateOf(box);
        if (state && state->fadeStep < 10 && GetTickCount() - p->started < 3000) return;
        p->box = box;
        p->foreground = GetForegroundWindow();
        p->focus = GetFocus();
        p->foregroundClass = ClassOf(p->foreground);
        p->focusClass = ClassOf(p->focus);
        const LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) p->defaultButton = GetDlgItem(box, LOWORD(def));
        p->shadow = ShadowOf(box);
        p->shadowShown = p->shadow && IsWindowVisible(p->shadow);
        p->shadowExStyle = p->shadow ? GetWindowLongW(p->shadow, GWL_EXSTYLE) : 0;
        p->pressedAt = GetTickCount();
        PressKey(p->key);
        return;
    }
    if (!p->closedByProbe && IsWindow(p->box) && IsWindowVisible(p->box) && GetTickCount() - p->pressedAt > 2000) {
        p->closedByProbe = true;
        EndDialog(p->box, IDCANCEL);
    }
}

// Runs `show` (which opens a skinned box and returns once it is answered) with the probe
// watching; returns the probe's reading.
template <typename Show> KeyProbe WithKeyPressed(WORD key, Show show) {
    KeyProbe probe;
    probe.key = key;
    g_probe = &probe;
    UINT_PTR timer = SetTimer(nullptr, 0, 30, KeyProbeTimer);
    show();
    KillTimer(nullptr, timer);
    g_probe = nullptr;
    return probe;
}

void ExpectKeyboardOnBox(const KeyProbe& p) {
    ASSERT_NE(p.box, nullptr) << "no skinned box opened";
    EXPECT_EQ(p.foreground, p.box) << "foreground: " << p.foregroundClass;
    EXPECT_TRUE(p.focus == p.box || (p.focus && p.focus == p.defaultButton)) << "focus: " << p.focusClass;
    // The shadow is still there, beside the box, and it is not a window the keyboard can reach.
    ASSERT_NE(p.shadow, nullptr);
    EXPECT_TRUE(p.shadowShown);
    EXPECT_TRUE(p.shadowExStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(p.shadowExStyle & WS_EX_TRANSPARENT);
    EXPECT_FALSE(p.closedByProbe) << "the key did not answer the box";
}

class SkinKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        SkinInitGlobals();
        SkinInit();
        SetMessageBoxResponder(nullptr);
    }
    void TearDown() override {
        for (HWND h : windows)
            if (IsWindow(h)) DestroyWindow(h);
        Pump(50);
    }
    // A skinned window of the program that has the keyboard, as the main window has when
    // the author works in it.
    HWND MakeActiveOwner() {
        HWND hwnd = CreateWindowExW(0, L"Static", L"主窗口", WS_POPUP | WS_VISIBLE | SS_NOTIFY, 60, 60, 640, 440,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        windows.push_back(hwnd);
        ApplySkin(hwnd);
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        Pump(30);
        return hwnd;
    }
    std::vector<HWND> windows;
};

TEST_F(SkinKeyboardTest, EscAndEnterAnswerEverySkinnedBoxWithoutAClick) {
    struct Case {
        const char* text;
        UINT style;
        WORD key;
        int answer;
    } cases[] = {
        {"第一次启动是否打开帮助？\r\nESC键即可关闭", MB_OKCANCEL, VK_ESCAPE, kAnswerCancel},
        {"第一次启动是否打开帮助？\r\nESC键即可关闭", MB_OKCANCEL, VK_RETURN, kAnswerOk},
        {"是否缩小至托盘\r\n确定缩小，取消关闭", MB_OKCANCEL, VK_RETURN, kAnswerOk},
        {"这张图片无法使用，背景没有更换。", MB_OK, VK_RETURN, kAnswerOk},
        // Esc on a box without Cancel: Windows answers OK, Wine Cancel; either way it is answered.
        {"这张图片无法使用，背景没有更换。", MB_OK, VK_ESCAPE, -1},
    };
    HWND owner = MakeActiveOwner();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.key == VK_ESCAPE ? " / Esc" : " / Enter"));
        int answer = -1;
        KeyProbe p =
            WithKeyPressed(c.key, [&] { answer = ShowSkinnedMessageBox(owner, c.text, c.style, "提示", true); });
        ExpectKeyboardOnBox(p);
        if (c.answer >= 0) EXPECT_EQ(answer, c.answer);
        else EXPECT_TRUE(answer == kAnswerOk || answer == kAnswerCancel) << answer;
        Pump(30);
    }
}

// The program itself: the first-start question asked by a fresh main window, and the close
// question asked when the author closes it.
class SkinKeyboardMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetMessageBoxResponder(nullptr);
    }
    HWND Start() {
        hwnd = CreateMainWindow(GetModuleHandleW(nullptr), dir.path(), SW_SHOW);
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }
};

TEST_F(SkinKeyboardMainWindowTest, TheFirstStartQuestionAnswersEsc) {
    KeyProbe p = WithKeyPressed(VK_ESCAPE, [&] {
        Start();
        PumpUntil([&] { return g_probe->pressedAt && !IsWindow(g_probe->box); }, 8000);
    });
    ExpectKeyboardOnBox(p);
    // Esc is "no": no help window, and the question is not asked again.
    EXPECT_EQ(IniReadString(dir.Sub("配置\\color.ini"), G("第几次"), G("次数"), "<none>"), "1");
    EXPECT_EQ(FindWindowW(nullptr, Utf8ToWide("帮助").c_str()), nullptr);
}

TEST_F(SkinKeyboardMainWindowTest, TheCloseQuestionAnswersEnter) {
    Put("配置\\color.ini", G("[第几次]\r\n次数=1\r\n"));
    Start();
    Pump(100);
    ASSERT_TRUE(IsWindowVisible(hwnd));
    KeyProbe p = WithKeyPressed(VK_RETURN, [&] {
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        PumpUntil([&] { return g_probe->pressedAt && !IsWindow(g_probe->box); }, 8000);
    });
    ExpectKeyboardOnBox(p);
    // Enter is "确定": the window goes to the tray.
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

// The program's other skinned windows have the keyboard once they open.
void ExpectKeyboardOn(HWND window) {
    ASSERT_NE(window, nullptr);
    Pump(150);
    EXPECT_EQ(GetForegroundWindow(), window) << "foreground: " << ClassOf(GetForegroundWindow());
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == window || IsChild(window, focus)) << "focus: " << ClassOf(focus);
}

TEST_F(SkinKeyboardTest, TheCardFindAndResearchWindowsHaveTheKeyboardOnceTheyOpen) {
    TempDir dir;
    HWND owner = MakeActiveOwner();
    HWND chapter = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 30, 400, 300, owner,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    {
        SCOPED_TRACE("card window");
        HWND card = OpenCardWindow(owner, dir.path());
        windows.push_back(card);
        ExpectKeyboardOn(card);
        DestroyWindow(card);
        SetForegroundWindow(owner);
        Pump(50);
    }
    {
        SCOPED_TRACE("find window");
        ChapterTextAccess access;
        access.box = [chapter] { return chapter; };
        access.setText = [chapter](std::wstring_view text) { SetWindowTextW(chapter, std::wstring(text).c_str()); };
        access.noteSelectionStart = [](std::size_t) {};
        HWND find = OpenFindReplaceWindow(owner, access);
        windows.push_back(find);
        ExpectKeyboardOn(find);
        DestroyWindow(find);
        SetForegroundWindow(owner);
        Pump(50);
    }
    {
        SCOPED_TRACE("research window");
        HWND research = OpenResearchWindow(owner, L"about:blank");
        windows.push_back(research);
        ExpectKeyboardOn(research);
        DestroyWindow(research);
    }
}

} // namespace
} // namespace moban::test
