#pragma once
// A real main window in this process over a temporary program folder, with message
// boxes answered by the test instead of being shown.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window_ids_win.h"
#include "app/main_window_win.h"
#include "base/codepage.h"
#include "library/chapter_tree_win.h"
#include "services/message_box_win.h"
#include "skin/skin_api_win.h"
#include "support/temp_dir.h"

namespace moban::test {

struct ShownBox {
    std::string caption;
    std::string text;
};

// Processes pending messages for at most `ms` milliseconds, or until done() holds.
template <typename Done> bool PumpUntil(Done done, DWORD ms = 5000) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue; // a destroyed main window posts it
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount() - start > ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline void Pump(DWORD ms = 50) {
    PumpUntil([] { return false; }, ms);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SkinInitGlobals();
        SkinInit();
        SetMessageBoxResponder([this](const std::string& caption, const std::string& text, UINT) {
            boxes.push_back({caption, text});
            return answer;
        });
    }
    void TearDown() override {
        Close();
        SetMessageBoxResponder(nullptr);
    }

    // Files written before the window starts, as a previous run would have left them.
    void Put(const char* relUtf8, std::string_view bytes) { PutFile(dir.Sub(relUtf8), bytes); }
    std::string Read(const char* relUtf8) const { return FileBytes(dir.Sub(relUtf8)); }

    MainWindow& Open() {
        hwnd = CreateMainWindow(GetModuleHandleW(nullptr), dir.path(), SW_SHOWNOACTIVATE);
        EXPECT_NE(hwnd, nullptr);
        Pump();
        return *MainWindowFromHwnd(hwnd);
    }

    void Close() {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        hwnd = nullptr;
        Pump();
    }

    // A book 第一卷 with the chapters 序章 and 第一章, made in the program earlier.
    void PutLibrary(int position = 0) {
        GbkString run = dir.path();
        GbkString book = run + G("\\书籍\\第一卷");
        std::string a1 = G("[章节]\r\n0=第一卷^^-1\r\n1=序章^第一卷^0\r\n2=第一章^第一卷^0\r\n[次数]\r\n次数1=4\r\n");
        std::string a2 = G("[章节]\r\n0=") + book + "^^-1\r\n1=" + book + G("\\序章.txt^") + book + "^0\r\n2=" + book +
                         G("\\第一章.txt^") + book + G("^0\r\n[次数]\r\n次数1=4\r\n");
        Put("配置\\a1.ini", a1);
        Put("配置\\a2.ini", a2);
        Put("书籍\\第一卷\\序章.txt", G("序章的正文\r\n第二行"));
        Put("书籍\\第一卷\\第一章.txt", G("第一章的正文"));
        Put("配置\\情节\\序章情节.txt", G("序章大纲"));
        Put("配置\\color.ini", G("[第几次]\r\n次数=1\r\n[树形框位置]\r\n位置=") + std::to_string(position) + "\r\n");
    }
    GbkString ChapterPath(const char* name) const { return dir.path() + G("\\书籍\\第一卷\\") + G(name) + ".txt"; }
    std::wstring OpenCaption(const char* name) const {
        return W("青灯墨伴 v1.7 测试版") + L"   " + GbkToWide(ChapterPath(name));
    }
    // Opens the chapter at the item index as the author does, by a double-click on the tree.
    void DoubleClick(MainWindow& w, int item) {
        SelectChapterTreeItem(*w.tree, item);
        NMHDR h = {w.tree->树型框1, static_cast<UINT_PTR>(kId树型框1), static_cast<UINT>(NM_DBLCLK)};
        SendMessageW(hwnd, WM_NOTIFY, kId树型框1, reinterpret_cast<LPARAM>(&h));
    }
    std::wstring Caption() const {
        wchar_t buf[2048];
        GetWindowTextW(hwnd, buf, 2048);
        return buf;
    }

    static std::wstring Text(HWND control) {
        int len = GetWindowTextLengthW(control);
        std::wstring s(static_cast<std::size_t>(len) + 1, L'\0');
        s.resize(static_cast<std::size_t>(GetWindowTextW(control, s.data(), len + 1)));
        return s;
    }

    static std::wstring W(const char* utf8) { return Utf8ToWide(utf8); }
    static GbkString G(const char* utf8) { return Gbk(utf8); }

    TempDir dir;
    HWND hwnd = nullptr;
    std::vector<ShownBox> boxes;
    int answer = IDCANCEL;
};

} // namespace moban::test
