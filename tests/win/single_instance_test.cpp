/*
 * Tests that a run folder can be claimed once, however its path is spelt, and that a second start
 * finds the window of its own folder. A RunFolderClaim holds its claim for as long as it lives.
 * While it lives, another claim on the same folder is not held. BringRunningProgramForward shows
 * or restores the main window running on the given folder, and returns false when no live window
 * runs there.
 */
#include "app/single_instance_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "main_window_fixture.h"

namespace moban::test {
namespace {

// Steps with NextCharPos so that the second byte of a double-byte GBK character, which can fall in
// the a–z range, is never changed.
GbkString AsciiUpper(GbkView text) {
    GbkString out(text);
    for (std::size_t pos = 0; pos < out.size(); pos = NextCharPos(out, pos)) {
        if (out[pos] >= 'a' && out[pos] <= 'z') out[pos] = static_cast<char>(out[pos] - 'a' + 'A');
    }
    return out;
}

GbkString ShortName(const GbkString& path) {
    std::wstring wide = GbkToWide(path);
    wchar_t buf[MAX_PATH];
    DWORD n = GetShortPathNameW(wide.c_str(), buf, MAX_PATH);
    // A result of 0 means failure, and MAX_PATH or more is the size the call needed; both give an
    // empty name, so that spelling is skipped.
    return n > 0 && n < MAX_PATH ? WideToGbk(std::wstring(buf, n)) : GbkString();
}

TEST(SingleInstance, OneClaimPerFolderHoweverItIsSpelt) {
    TempDir dir;
    const GbkString folder = dir.Sub("青灯 墨伴 folder");
    const GbkString other = dir.Sub("other");
    // The sub folder is needed so the "sub\.." spelling below resolves back to the folder itself.
    ASSERT_EQ(CreateDirectoryPath(folder), 1);
    ASSERT_EQ(CreateDirectoryPath(other), 1);
    ASSERT_EQ(CreateDirectoryPath(folder + "\\sub"), 1);
    {
        RunFolderClaim first(folder);
        ASSERT_TRUE(first.held());
        std::vector<GbkString> spellings = {folder,        AsciiUpper(folder),   AsciiLower(folder),
                                            folder + "\\", folder + "\\sub\\..", folder + "\\."};
        const GbkString shortName = ShortName(folder);
        // Volumes without 8.3 names have no short spelling to try.
        if (!shortName.empty()) spellings.push_back(shortName);
        for (const GbkString& spelling : spellings) {
            RunFolderClaim again(spelling);
            EXPECT_FALSE(again.held()) << GbkToUtf8(spelling);
        }
        RunFolderClaim elsewhere(other);
        // A claim belongs to one folder only: an unrelated folder and a folder beneath the claimed
        // one are each free.
        EXPECT_TRUE(elsewhere.held());
        RunFolderClaim below(folder + "\\sub");
        EXPECT_TRUE(below.held());
    }
    // The claim goes with its holder: the next start on the folder is the first again.
    RunFolderClaim later(folder);
    // The inner claims were given up at the closing brace, so the folder can be claimed again.
    EXPECT_TRUE(later.held());
}

class SingleInstanceWindow : public MainWindowTest {};

TEST_F(SingleInstanceWindow, SecondStartBringsTheWindowOfItsFolderForward) {
    Open();
    // Hidden to the tray, as the close question's OK does.
    answer = IDOK;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(IsWindow(hwnd));
    ASSERT_FALSE(IsWindowVisible(hwnd));

    // A start from another folder finds nothing here and leaves the hidden window alone.
    TempDir elsewhere;
    EXPECT_FALSE(BringRunningProgramForward(elsewhere.path(), 0));
    Pump();
    EXPECT_FALSE(IsWindowVisible(hwnd));

    // Upper case and a trailing backslash still name the same folder, so the hidden window is
    // found and shown.
    EXPECT_TRUE(BringRunningProgramForward(AsciiUpper(dir.path()) + "\\", 0));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));

    ShowWindow(hwnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(hwnd));
    EXPECT_TRUE(BringRunningProgramForward(dir.path(), 0));
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(hwnd); }));

    // A window on its way out is no longer found.
    Close();
    // After Close() the folder has no window left to bring forward.
    EXPECT_FALSE(BringRunningProgramForward(dir.path(), 0));
}

} // namespace
} // namespace moban::test
