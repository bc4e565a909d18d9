#pragma once
// A real main window in this process over a temporary program folder, with message
// boxes answered by the test instead of being shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window_win.h"
#include "base/codepage.h"
#include "services/message_box_win.h"
#include "skin/skin_api_win.h"
#include "support/temp_dir.h"

namespace moban::test {

struct ShownBox {
    std::string caption;
    std::string text;
};

// Processes pending messages for at most `ms` milliseconds, or until done() holds.
template <typename Done>
bool PumpUntil(Done done, DWORD ms = 5000) {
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
