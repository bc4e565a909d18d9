/*
 * Sets up the skin and a message-box responder that records each box's caption and text in boxes
 * and returns answer, then creates an owner window for OpenCardWindow over the temporary folder
 * dir. Open, Close and Reopen track the card window in hwnd and pump messages after each change,
 * so creation and destruction have run before a test looks. The helpers drive controls by sending
 * the WM_COMMAND and WM_NOTIFY messages a user's action would produce. They read the results back
 * through window text, list items and the raw INI values on disk. TearDown undoes SetUp in
 * reverse, removing the responder last.
 */
#pragma once
// A real card window in this process, owned by a stand-in main window, over a temporary
// program folder, with message boxes answered by the test.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/ini.h"
#include "cards/card_codec.h"
#include "cards/card_kind.h"
#include "cards/card_window_win.h"
#include "main_window_fixture.h"

namespace moban::test {

class CardWindowTest : public ::testing::Test {
protected:
    // SkinInitGlobals runs before SkinInit. The responder captures this, so every box lands in the
    // running test's boxes and answers with its answer; TearDown removes it before the fixture
    // goes away.
    void SetUp() override {
        SkinInitGlobals();
        SkinInit();
        SetMessageBoxResponder([this](const std::string& caption, const std::string& text, UINT) {
            boxes.push_back({caption, text});
            return answer;
        });
        // A plain Static window with an overlapped style serves as the owner; tests compare
        // GW_OWNER against it and check that it stays enabled while the card window is open.
        owner = CreateWindowExW(0, L"Static", L"owner", WS_OVERLAPPEDWINDOW, 40, 40, 1000, 660, nullptr, nullptr,
                                nullptr, nullptr);
    }
    // The card window goes first, then any template editors NewEditor recorded that are still
    // alive, then the owner. The last Pump lets pending destruction messages run before the
    // responder is cleared.
    void TearDown() override {
        Close();
        for (HWND editor : editors)
            if (IsWindow(editor)) DestroyWindow(editor);
        DestroyWindow(owner);
        Pump();
        SetMessageBoxResponder(nullptr);
    }

    // Pumps once after creation so messages queued while the window was built are handled before
    // the test inspects it.
    CardWindow& Open() {
        hwnd = OpenCardWindow(owner, dir.path());
        EXPECT_NE(hwnd, nullptr);
        Pump();
        return *CardWindowFromHwnd(hwnd);
    }
    // With no window open, or when called twice, it only pumps, because hwnd is checked with
    // IsWindow and then reset to null.
    void Close() {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        hwnd = nullptr;
        Pump();
    }
    CardWindow& Reopen() {
        Close();
        return Open();
    }

    // Paths are relative to dir through Sub; tests compare Read against "<missing>" for a file
    // that was never written.
    void Put(const char* relUtf8, std::string_view bytes) { PutFile(dir.Sub(relUtf8), bytes); }
    std::string Read(const char* relUtf8) const { return FileBytes(dir.Sub(relUtf8)); }
    std::string CardFileBytes(CardKind kind) const { return FileBytes(CardFilePath(dir.path(), kind)); }
    // The raw stored value of a card, as a reader of the plain format sees it.
    std::string Stored(CardKind kind, const std::string& key) const {
        return IniReadString(CardFilePath(dir.path(), kind), CardSection(kind), key, "<none>");
    }
    // The count lives in its own section and key, whose names are converted to GBK just like the
    // card keys' section.
    std::string StoredCount(CardKind kind) const {
        return IniReadString(CardFilePath(dir.path(), kind), Gbk("次数"), Gbk("次数1"), "<none>");
    }
    // Name and content are joined by a single comma before encoding, the same form the window
    // stores. A comma inside the name therefore cannot be told apart on reading.
    static std::string Encoded(const char* nameUtf8, const char* contentUtf8) {
        return CardCodec::Encode(Gbk(nameUtf8) + "," + Gbk(contentUtf8));
    }

    // TCM_SETCURSEL alone sends no notification, so the TCN_SELCHANGE a click would send is built
    // by hand and sent to the card window, which then switches the visible list.
    void ShowTab(CardWindow& w, CardKind kind) {
        SendMessageW(w.选择夹1, TCM_SETCURSEL, static_cast<WPARAM>(CardTabIndex(kind)), 0);
        NMHDR header{w.选择夹1, static_cast<UINT_PTR>(kId选择夹1), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(w.hwnd, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }
    // A click on a list item: the notification goes to the list's parent, the tab page.
    void SelectCard(CardWindow& w, CardKind kind, int position) {
        // cardLists is indexed by the kind's tab index, not by the enum value itself.
        HWND list = w.cardLists[static_cast<std::size_t>(CardTabIndex(kind))];
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
        SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    // The control ID comes from the button itself, so the same helper serves the card window, the
    // template bar and an editor, as long as parent is the window that handles that button's
    // commands.
    static void Click(HWND parent, HWND button) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    }
    // A menu command carries notification code 0 and no control handle, the form Windows uses for
    // menu items.
    static void Menu(HWND window, int id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    static void SetText(HWND control, const std::wstring& text) { SetWindowTextW(control, text.c_str()); }
    void Insert(CardWindow& w, const char* nameUtf8, const char* contentUtf8) {
        SetText(w.编辑框名字, W(nameUtf8));
        SetText(w.编辑框内容, W(contentUtf8));
        Click(w.hwnd, w.按钮插入);
    }

    // Each item is read into a buffer one longer than LB_GETTEXTLEN reports, leaving room for the
    // terminating null, then trimmed back to the reported length.
    static std::vector<std::wstring> Items(HWND list) {
        std::vector<std::wstring> items;
        auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            auto length = static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
            std::wstring item(length + 1, L'\0');
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
            item.resize(length);
            items.push_back(item);
        }
        return items;
    }
    static std::vector<std::wstring> Items(const CardWindow& w, CardKind kind) {
        return Items(w.cardLists[static_cast<std::size_t>(CardTabIndex(kind))]);
    }
    static std::vector<std::wstring> Ws(std::initializer_list<const char*> utf8) {
        std::vector<std::wstring> out;
        for (const char* s : utf8)
            out.push_back(Utf8ToWide(s));
        return out;
    }
    // The size is set from GetWindowTextW's return value, so fewer characters copied than
    // requested leave no trailing nulls in the result.
    static std::wstring Text(HWND control) {
        int length = GetWindowTextLengthW(control);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
        return text;
    }
    static std::wstring W(const char* utf8) { return Utf8ToWide(utf8); }

    // Passed to OpenCardWindow as the program folder; card and template files land in its 配置
    // subfolder.
    TempDir dir;
    HWND owner = nullptr;
    // The open card window, or null after Close.
    HWND hwnd = nullptr;
    // Template editors already returned by NewEditor, so the next search skips them and TearDown
    // can destroy those still open.
    std::vector<HWND> editors;
    // Every message box shown through the responder, in order of appearance; each one returns
    // answer, which is IDOK unless a test changes it.
    std::vector<ShownBox> boxes;
    int answer = IDOK;
};

} // namespace moban::test
