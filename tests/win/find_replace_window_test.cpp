// The find window over a chapter box, driven with the messages its controls send.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window_ids_win.h"
#include "base/codepage.h"
#include "editor/chapter_editor_win.h"
#include "editor/letter_case.h"
#include "main_window_fixture.h"
#include "skin/skin_api_win.h"
#include "tools/find_replace_window_win.h"

namespace moban::test {
namespace {

std::wstring WindowText(HWND control) {
    std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(GetWindowTextW(control, s.data(), static_cast<int>(s.size()))));
    return s;
}

// U+20000 (a surrogate pair, four GBK bytes) and U+0E01 (one unit, four GBK bytes).
const std::wstring kWidePrefix = L"\U00020000\u0E01";

class FindWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SharedFindReplaceMemory() = {};
        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        box = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_NOHIDESEL | WS_VSCROLL, 0, 0,
                              580, 360, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(box, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    }
    void TearDown() override {
        if (HWND open = FindReplaceWindowHandle()) DestroyWindow(open);
        DestroyWindow(owner);
        Pump();
    }

    HWND Open() {
        ChapterTextAccess access;
        access.box = [this] { return box; };
        access.setText = [this](std::wstring_view text) {
            ++sets;
            SetWindowTextW(box, std::wstring(text).c_str());
        };
        access.noteSelectionStart = [this](std::size_t start) { noted = start; };
        find = OpenFindReplaceWindow(owner, access);
        return find;
    }
    HWND Item(int id) const { return GetDlgItem(find, id); }
    void Type(int id, const std::wstring& text) const { SetWindowTextW(Item(id), text.c_str()); }
    void Click(int id) const {
        SendMessageW(find, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    void Tick(int id, bool ticked) const {
        SendMessageW(Item(id), BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void Upward() const {
        Tick(kIdFind单选框1, true);
        Tick(kIdFind单选框2, false);
    }
    void SetChapter(const std::wstring& text, int selStart = 0, int selEnd = 0) const {
        SetWindowTextW(box, text.c_str());
        SendMessageW(box, EM_SETSEL, selStart, selEnd);
    }
    std::pair<DWORD, DWORD> Selection() const {
        DWORD start = 0, end = 0;
        SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    std::wstring Chapter() const { return WindowText(box); }

    HWND owner = nullptr;
    HWND box = nullptr;
    HWND find = nullptr;
    int sets = 0;
    std::size_t noted = 99;
};

TEST_F(FindWindowTest, OpensOverItsOwnerWithTheActionButtonsDisabledUntilTyping) {
    ASSERT_NE(Open(), nullptr);
    RECT wr;
    GetWindowRect(find, &wr);
    EXPECT_EQ(wr.right - wr.left, 452);
    EXPECT_EQ(wr.bottom - wr.top, 184);
    EXPECT_EQ(wr.top, 20);
    EXPECT_EQ(GetWindow(find, GW_OWNER), owner);
    EXPECT_TRUE(SkinOptionsOf(find).has_value());
    EXPECT_TRUE(IsRegisteredContainer(Item(kIdFind分组框1)));
    EXPECT_EQ(GetFocus(), Item(kIdFind编辑框1)) << "the find text can be typed at once";
    EXPECT_EQ(WindowText(Item(kIdFind按钮2)), Utf8ToWide("查找下一个(F)"));
    EXPECT_EQ(SendMessageW(Item(kIdFind单选框2), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(Item(kIdFind选择框1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    for (int id : {kIdFind按钮1, kIdFind按钮2, kIdFind按钮3})
        EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
    EXPECT_TRUE(IsWindowEnabled(Item(kIdFind按钮4)));
    Type(kIdFind编辑框1, L"x");
    for (int id : {kIdFind按钮1, kIdFind按钮2, kIdFind按钮3})
        EXPECT_TRUE(IsWindowEnabled(Item(id))) << id;
    // A second "查找" brings the same window forward.
    EXPECT_EQ(Open(), find);
    Click(kIdFind按钮4);
    EXPECT_FALSE(IsWindow(find));
    EXPECT_EQ(FindReplaceWindowHandle(), nullptr);
}

// The keys the captions promise, handed to the window as the message loop would.
TEST_F(FindWindowTest, KeysFindTickTheCaseBoxAndClose) {
    Open();
    SetChapter(L"aXa aXa", 0, 0);
    auto key = [](HWND target, UINT message, WPARAM vk) {
        MSG msg = {target, message, vk, 0};
        return PreTranslateFindReplaceKeys(msg);
    };
    // Before any typing the find button is off: Alt+F is used up and finds nothing.
    EXPECT_TRUE(key(Item(kIdFind编辑框1), WM_SYSKEYDOWN, 'F'));
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{0}));
    Type(kIdFind编辑框1, L"ax");
    EXPECT_TRUE(key(Item(kIdFind编辑框1), WM_SYSKEYDOWN, 'C'));
    EXPECT_EQ(SendMessageW(Item(kIdFind选择框1), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(key(Item(kIdFind编辑框1), WM_SYSKEYDOWN, 'F'));
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{2}));
    // The focus went to the chapter: Alt+F there goes on to the next one; Alt+C there is
    // the chapter's own business.
    EXPECT_TRUE(key(box, WM_SYSKEYDOWN, 'F'));
    EXPECT_EQ(Selection(), std::make_pair(DWORD{4}, DWORD{6}));
    EXPECT_FALSE(key(box, WM_SYSKEYDOWN, 'C'));
    EXPECT_EQ(SendMessageW(Item(kIdFind选择框1), BM_GETCHECK, 0, 0), BST_CHECKED);
    // Keys of other windows pass untouched.
    EXPECT_FALSE(key(owner, WM_SYSKEYDOWN, 'F'));
    // Enter finds (nothing further down: the selection stays), Esc closes.
    EXPECT_TRUE(key(Item(kIdFind编辑框1), WM_KEYDOWN, VK_RETURN));
    EXPECT_EQ(Selection(), std::make_pair(DWORD{4}, DWORD{6}));
    EXPECT_TRUE(key(Item(kIdFind编辑框1), WM_KEYDOWN, VK_ESCAPE));
    EXPECT_FALSE(IsWindow(find));
    EXPECT_FALSE(key(box, WM_SYSKEYDOWN, 'F'));
}

// A B A B of two-byte characters, alone and after characters that take two UTF-16 units
// or four GBK bytes, so box units and text bytes differ.
TEST_F(FindWindowTest, FindsDownwardThenUpwardWithoutWrappingAround) {
    for (const std::wstring& prefix : {std::wstring(), kWidePrefix}) {
        SharedFindReplaceMemory() = {};
        const DWORD p = static_cast<DWORD>(prefix.size());
        const std::size_t prefixBytes = WideToGbk(prefix).size();
        Open();
        SetChapter(prefix + Utf8ToWide("甲乙甲乙"), p, p);
        Type(kIdFind编辑框1, Utf8ToWide("甲"));
        Click(kIdFind按钮2);
        EXPECT_EQ(Selection(), std::make_pair(p, p + 1));
        EXPECT_EQ(SharedFindReplaceMemory().remembered, prefixBytes + 1);
        EXPECT_EQ(noted, prefixBytes);
        Click(kIdFind按钮2);
        EXPECT_EQ(Selection(), std::make_pair(p + 2, p + 3));
        EXPECT_EQ(SharedFindReplaceMemory().remembered, prefixBytes + 5);
        Click(kIdFind按钮2);
        EXPECT_EQ(Selection(), std::make_pair(p + 2, p + 3)) << "no wrap-around";
        EXPECT_EQ(SharedFindReplaceMemory().remembered, std::nullopt);

        Upward();
        Click(kIdFind按钮2);
        EXPECT_EQ(Selection(), std::make_pair(p, p + 1));
        Click(kIdFind按钮2);
        EXPECT_EQ(Selection(), std::make_pair(p, p + 1));
        EXPECT_EQ(SharedFindReplaceMemory().remembered, std::nullopt);
        EXPECT_EQ(sets, 0);
        DestroyWindow(find);
    }
}

// A caret inside a surrogate pair counts from the pair's start.
TEST_F(FindWindowTest, ACaretInsideASurrogatePairSearchesFromThePair) {
    Open();
    SetChapter(L"\U00020000" + Utf8ToWide("甲乙甲"), 1, 1);
    Type(kIdFind编辑框1, Utf8ToWide("甲"));
    Click(kIdFind按钮2);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{3}));
    Click(kIdFind按钮2);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{4}, DWORD{5}));
    EXPECT_EQ(SharedFindReplaceMemory().remembered, 9u);
}

// "€" is the single byte 0x80 in the chapter's GBK form: the words after it are found,
// replaced one by one and replaced all, where the box shows them.
TEST_F(FindWindowTest, FindsAndReplacesAfterAEuroSign) {
    ASSERT_EQ(WideToGbk(L"\u20AC"), "\x80");
    const std::wstring text = Utf8ToWide("价格100€，测试一下，再测试。\r\n测试");
    const std::vector<std::pair<DWORD, DWORD>> found = {{7, 9}, {13, 15}, {18, 20}};
    Open();
    Type(kIdFind编辑框1, Utf8ToWide("测试"));
    Type(kIdFind编辑框2, L"X");
    SetChapter(text);
    for (const auto& at : found) {
        Click(kIdFind按钮2);
        EXPECT_EQ(Selection(), at);
    }
    Upward();
    SetChapter(text, static_cast<int>(text.size()), static_cast<int>(text.size()));
    for (auto at = found.rbegin(); at != found.rend(); ++at) {
        Click(kIdFind按钮2);
        EXPECT_EQ(Selection(), *at);
    }
    // "替换" takes the occurrence find has just selected.
    Click(kIdFind按钮1);
    EXPECT_EQ(Chapter(), Utf8ToWide("价格100€，X一下，再测试。\r\n测试"));
    EXPECT_EQ(sets, 1);

    SetChapter(text);
    Click(kIdFind按钮3);
    EXPECT_EQ(Chapter(), Utf8ToWide("价格100€，X一下，再X。\r\nX"));
}

// Ticked means the ASCII letters' case is ignored, in searching and replacing alike.
TEST_F(FindWindowTest, TheCaseSwitchBothWays) {
    Open();
    Type(kIdFind编辑框1, L"ABC");
    Type(kIdFind编辑框2, L"x");
    for (bool ticked : {false, true}) {
        Tick(kIdFind选择框1, ticked);
        SetChapter(L"abc");
        Click(kIdFind按钮2);
        EXPECT_EQ(Selection(), ticked ? std::make_pair(DWORD{0}, DWORD{3}) : std::make_pair(DWORD{0}, DWORD{0}));
        SetChapter(L"abc");
        Click(kIdFind按钮3);
        EXPECT_EQ(Chapter(), ticked ? L"x" : L"abc");
    }
}

TEST_F(FindWindowTest, ReplaceAllScansOnAndKeepsEveryCharacter) {
    Open();
    SetChapter(L"aaa", 1, 2);
    Type(kIdFind编辑框1, L"aa");
    Type(kIdFind编辑框2, L"b");
    Click(kIdFind按钮2); // finds nothing from 2 on
    SetChapter(L"aaa");
    Click(kIdFind按钮2);
    ASSERT_TRUE(SharedFindReplaceMemory().remembered);
    Click(kIdFind按钮3);
    EXPECT_EQ(Chapter(), L"ba");
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(SharedFindReplaceMemory().remembered, std::nullopt);

    // Characters outside GBK come through in their own form, and the caret stays by the
    // character it was before.
    const std::wstring text = kWidePrefix + L"x" + kWidePrefix + L"x|tail";
    const DWORD bar = static_cast<DWORD>(text.find(L'|'));
    SetChapter(text, bar, bar);
    Type(kIdFind编辑框1, L"x");
    Type(kIdFind编辑框2, L"\U0001F600");
    Click(kIdFind按钮3);
    const std::wstring want = kWidePrefix + L"\U0001F600" + kWidePrefix + L"\U0001F600|tail";
    EXPECT_EQ(Chapter(), want);
    const DWORD newBar = static_cast<DWORD>(want.find(L'|'));
    EXPECT_EQ(Selection(), std::make_pair(newBar, newBar));

    // Nothing to replace: the chapter is not set again, so it is not marked changed.
    Click(kIdFind按钮3);
    EXPECT_EQ(sets, 2);
}

// The occurrence found in one window is replaced from the next; without one, "替换"
// finds the next occurrence first and a second press replaces it.
TEST_F(FindWindowTest, ReplaceUsesTheRememberedOccurrenceAcrossWindows) {
    Open();
    SetChapter(Utf8ToWide("甲乙甲乙"), 1, 1);
    Type(kIdFind编辑框1, Utf8ToWide("甲"));
    Click(kIdFind按钮2);
    EXPECT_EQ(SharedFindReplaceMemory().remembered, 5u);
    Click(kIdFind按钮4);

    Open();
    EXPECT_FALSE(IsWindowEnabled(Item(kIdFind按钮1)));
    Type(kIdFind编辑框1, Utf8ToWide("甲"));
    Type(kIdFind编辑框2, L"\U00020000");
    SendMessageW(box, EM_SETSEL, 0, 1); // the author selected another word meanwhile
    Click(kIdFind按钮1);
    EXPECT_EQ(Chapter(), Utf8ToWide("甲乙") + L"\U00020000" + Utf8ToWide("乙"));
    EXPECT_EQ(Selection(), std::make_pair(DWORD{4}, DWORD{4})) << "caret after the replacement";
    EXPECT_EQ(SharedFindReplaceMemory().remembered, std::nullopt);

    // Nothing remembered, a selection: the first press only finds.
    SendMessageW(box, EM_SETSEL, 0, 1);
    Click(kIdFind按钮1);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{1})) << "searching down from the selection finds none";
    Upward();
    SendMessageW(box, EM_SETSEL, 4, 5);
    Click(kIdFind按钮1);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{1}));
    EXPECT_EQ(SharedFindReplaceMemory().remembered, 1u);
    Click(kIdFind按钮1);
    EXPECT_EQ(Chapter(), L"\U00020000" + Utf8ToWide("乙") + L"\U00020000" + Utf8ToWide("乙"));
    EXPECT_EQ(sets, 2);

    // An empty selection replaces nothing, not even a remembered occurrence.
    Type(kIdFind编辑框1, Utf8ToWide("乙"));
    SendMessageW(box, EM_SETSEL, 6, 6);
    Click(kIdFind按钮2);
    EXPECT_EQ(SharedFindReplaceMemory().remembered, 11u);
    SendMessageW(box, EM_SETSEL, 0, 0);
    Click(kIdFind按钮1);
    EXPECT_EQ(sets, 2);
    EXPECT_EQ(SharedFindReplaceMemory().remembered, 11u);
}

// Through the main window: "查找" opens the window over it, and a replace is a change of
// the chapter like typing.
TEST_F(MainWindowTest, FindButtonOpensTheFindWindowAndReplacingMarksTheChapter) {
    SharedFindReplaceMemory() = {};
    MainWindow& m = Open();
    ChapterEditor& w = *m.editor;
    EnableWindow(ChapterBox(w), TRUE);
    SetChapterText(w, Utf8ToWide("甲乙甲乙"));
    SetWindowTextW(hwnd, L"caption");
    w.change.captionClean = true;
    const auto edits = w.editCount;
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId按钮查找, BN_CLICKED), reinterpret_cast<LPARAM>(m.按钮查找));
    HWND find = FindReplaceWindowHandle();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(GetWindow(find, GW_OWNER), hwnd);
    // The main window brought to the top keeps the find window over it.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    bool findAbove = false;
    for (HWND h = GetWindow(hwnd, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV))
        findAbove |= h == find;
    EXPECT_TRUE(findAbove);
    SetWindowTextW(GetDlgItem(find, kIdFind编辑框1), Utf8ToWide("乙").c_str());
    SetWindowTextW(GetDlgItem(find, kIdFind编辑框2), L"z");
    SendMessageW(find, WM_COMMAND, MAKEWPARAM(kIdFind按钮2, BN_CLICKED), 0);
    EXPECT_EQ(w.lastProgramSelStart, 2u);
    SendMessageW(find, WM_COMMAND, MAKEWPARAM(kIdFind按钮3, BN_CLICKED), 0);
    EXPECT_EQ(Text(w.编辑框文本), Utf8ToWide("甲z甲z"));
    EXPECT_GT(w.editCount, edits);
    EXPECT_FALSE(w.change.captionClean);
    EXPECT_EQ(Caption(), L"caption *");
    // Ctrl+Z in the chapter box takes the replacement back.
    SendMessageW(w.编辑框文本, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(w.编辑框文本), Utf8ToWide("甲乙甲乙"));

    // A new alignment makes a new chapter box: the open window works on that one, and text
    // the program sets keeps its letters' case whatever the case mode.
    w.chapterCase = LetterCase::Upper;
    SetChapterTextAlignment(w, ES_CENTER);
    SetWindowTextW(GetDlgItem(find, kIdFind编辑框1), Utf8ToWide("甲").c_str());
    SendMessageW(find, WM_COMMAND, MAKEWPARAM(kIdFind按钮3, BN_CLICKED), 0);
    EXPECT_EQ(Text(w.编辑框文本), Utf8ToWide("z乙z乙"));

    // A chapter still coming in (its box read-only) is never replaced.
    SetWindowTextW(GetDlgItem(find, kIdFind编辑框1), L"z");
    SetWindowTextW(GetDlgItem(find, kIdFind编辑框2), L"y");
    SendMessageW(w.编辑框文本, EM_SETREADONLY, TRUE, 0);
    SendMessageW(find, WM_COMMAND, MAKEWPARAM(kIdFind按钮3, BN_CLICKED), 0);
    EXPECT_EQ(Text(w.编辑框文本), Utf8ToWide("z乙z乙"));
}

} // namespace
} // namespace moban::test
