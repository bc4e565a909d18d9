// Global hot keys: registration, the first entry per identifier, the empty-identifier message.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/hotkey_win.h"
#include "services/message_box_win.h"

namespace moban::test {
namespace {

// Each box is recorded as "caption|text" and answered OK; the small hidden window is the target
// for registrations.
class HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxResponder([this](const std::string& caption, const std::string& text, UINT) {
            shown.push_back(caption + "|" + text);
            return IDOK;
        });
        window = CreateWindowExW(0, L"Static", L"hot key test", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    }
    // Hot keys are forgotten before the window is destroyed, and the responder is removed last so
    // no box goes unrecorded.
    void TearDown() override {
        HotKeyForgetWindow(window);
        DestroyWindow(window);
        SetMessageBoxResponder(nullptr);
    }
    HWND window = nullptr;
    std::vector<std::string> shown;
};

// An identifier of only spaces counts as empty: registration returns 0 and shows exactly the one
// expected box.
TEST_F(HotKeys, AnEmptyIdentifierIsRefusedWithTheMessage) {
    EXPECT_EQ(窗口_热键注册(
                  window, true, MOD_CONTROL | MOD_ALT, 'J', [] {}, "   "),
              0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "友情提醒|【窗口_热键注册】命令第5个参数【标识文本】不能为空文本");
}

// Two registrations share "jj". The second call's result is left unchecked, but its callback must
// never run and no box may appear.
TEST_F(HotKeys, TheHotKeyMessageReachesTheFirstEntryOfItsIdentifierOnly) {
    int first = 0, second = 0, other = 0;
    ASSERT_EQ(窗口_热键注册(
                  window, true, MOD_CONTROL | MOD_ALT, 'J', [&] { ++first; }, "jj"),
              1);
    窗口_热键注册(
        window, true, MOD_CONTROL | MOD_ALT, 'J', [&] { ++second; }, "jj");
    ASSERT_EQ(窗口_热键注册(
                  window, true, MOD_CONTROL | MOD_ALT, 'K', [&] { ++other; }, "kk"),
              1);
    // SendMessageW calls the window procedure directly, so the counts can be checked right away
    // without pumping.
    SendMessageW(window, WM_HOTKEY, HotKeyIdOf("jj"), 0);
    SendMessageW(window, WM_HOTKEY, HotKeyIdOf("kk"), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(other, 1);
    EXPECT_TRUE(shown.empty());
}

// A window destroyed without being forgotten (a main window of an earlier run of the
// loop) must not keep catching its identifier's key from the next window that takes it.
TEST_F(HotKeys, AWindowGoneWithoutBeingForgottenKeepsNoKeys) {
    // The first window registers "ll" and is destroyed without HotKeyForgetWindow; afterwards only
    // the new window's callback may fire.
    HWND gone = CreateWindowExW(0, L"Static", L"gone", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    int old = 0, now = 0;
    ASSERT_EQ(窗口_热键注册(
                  gone, true, MOD_CONTROL | MOD_ALT, 'L', [&] { ++old; }, "ll"),
              1);
    DestroyWindow(gone);
    ASSERT_EQ(窗口_热键注册(
                  window, true, MOD_CONTROL | MOD_ALT, 'L', [&] { ++now; }, "ll"),
              1);
    SendMessageW(window, WM_HOTKEY, HotKeyIdOf("ll"), 0);
    EXPECT_EQ(now, 1);
    EXPECT_EQ(old, 0);
}

} // namespace
} // namespace moban::test
