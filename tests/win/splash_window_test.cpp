/*
 * Checks the splash window and the program's embedded pictures and icon. The splash test calls
 * ShowSplash with a callback that stands for showing the main window. It then pumps this thread's
 * messages with PumpUntil, sampling the splash's layered opacity through Opacity after each of its
 * WM_TIMER messages until the splash is destroyed. The resource tests read the two JPEG pictures
 * through LoadResourceBytes and the decoders. They also parse the icon group directory straight
 * from its resource bytes.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "services/resource_ids.h"
#include "skin/resources_win.h"
#include "tools/splash_window_win.h"

namespace moban {
namespace {

// Dispatches this thread's messages until done() holds or limitMs pass; afterDispatch sees each message
// after its handler ran. False on time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs,
               const std::function<void(const MSG&)>& afterDispatch = nullptr) {
    // Unsigned DWORD subtraction keeps elapsed right even when the tick count wraps between the
    // two reads.
    DWORD start = GetTickCount();
    while (!done()) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limitMs) return false;
        // Sleeps until input or a message arrives or the remaining time runs out; the result is
        // ignored because the outer loop rechecks done() and the elapsed time.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, limitMs - elapsed, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (afterDispatch) afterDispatch(msg);
            // Returning as soon as done() holds leaves any later queued messages undispatched, so
            // the callback sees nothing after the condition is met.
            if (done()) return true;
        }
    }
    return true;
}

int Opacity(HWND hwnd) {
    BYTE alpha = 0;
    DWORD flags = 0;
    // -1 marks a window whose layered attributes cannot be read or that sets no alpha, so it never
    // equals a real 0 to 255 value.
    if (!GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
    return alpha;
}

TEST(SplashWindow, FadesInByFivesThenShowsTheMainWindowAfterThePauseAndGoes) {
    int showCalls = 0;
    int opacityAtShow = -1;
    bool splashAliveAtShow = false;
    DWORD opaqueAt = 0;
    DWORD shownAt = 0;
    HWND splash = nullptr;
    // splash is captured by reference and set only when ShowSplash returns, so the callback sees
    // the real handle only if it runs later from the message loop.
    splash = ShowSplash(GetModuleHandleW(nullptr), [&] {
        ++showCalls;
        shownAt = GetTickCount();
        splashAliveAtShow = IsWindow(splash) != FALSE;
        opacityAtShow = Opacity(splash);
    });
    ASSERT_NE(splash, nullptr);
    // The extended style must be exactly WS_EX_LAYERED with no other bits, and the fade must start
    // from alpha 0.
    EXPECT_EQ(GetWindowLongPtrW(splash, GWL_EXSTYLE), WS_EX_LAYERED);
    EXPECT_EQ(Opacity(splash), 0);
    RECT rect;
    GetWindowRect(splash, &rect);
    EXPECT_EQ(rect.right - rect.left, 950);
    EXPECT_EQ(rect.bottom - rect.top, 593);
    // Closing the splash by hand must not leave the program without any window.
    SendMessageW(splash, WM_CLOSE, 0, 0);
    // WM_CLOSE is sent synchronously, so the handle must still be valid right after it returns.
    EXPECT_TRUE(IsWindow(splash));

    std::vector<int> seen;
    bool styleKept = true;
    bool gone = PumpUntil([&] { return !IsWindow(splash); }, 15000,
                          [&](const MSG& msg) {
                              // Samples only timer ticks of the live splash before the main window
                              // is shown; showCalls > 0 keeps out the tick that ends the pause.
                              if (msg.message != WM_TIMER || msg.hwnd != splash || !IsWindow(splash) || showCalls > 0)
                                  return;
                              seen.push_back(Opacity(splash));
                              styleKept = styleKept && GetWindowLongPtrW(splash, GWL_EXSTYLE) == WS_EX_LAYERED;
                              // Records the first tick at full opacity, the start of the pause
                              // that the last check measures.
                              if (seen.back() == 255 && opaqueAt == 0) opaqueAt = GetTickCount();
                          });
    ASSERT_TRUE(gone) << "the splash never went away";

    // One value per tick of the fade; none after 255 (the tick that ends the pause is not counted).
    std::vector<int> expected;
    // 5, 10, ... 255 gives 51 values, one per step of five.
    for (int v = 5; v <= 255; v += 5)
        expected.push_back(v);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(styleKept);
    EXPECT_EQ(showCalls, 1);
    EXPECT_TRUE(splashAliveAtShow);
    EXPECT_EQ(opacityAtShow, 255);
    ASSERT_NE(opaqueAt, 0u);
    // At least 450 ms must pass between full opacity and the callback.
    EXPECT_GE(shownAt - opaqueAt, 450u) << "the main window came before the pause was over";
}

struct PictureCase {
    int id;
    UINT width, height;
};

TEST(ProgramResources, PicturesAreStoredAndDecode) {
    // Both pictures are stored at the splash's 950 by 593 size.
    for (PictureCase c : {PictureCase{IDR_SPLASH_JPG, 950, 593}, PictureCase{IDR_BACKGROUND_JPG, 950, 593}}) {
        SCOPED_TRACE(c.id);
        std::string bytes = LoadResourceBytes(c.id);
        ASSERT_GT(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8"); // JPEG start of image
        std::unique_ptr<Gdiplus::Bitmap> picture = DecodePicture(bytes);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), c.width);
        EXPECT_EQ(picture->GetHeight(), c.height);
        EXPECT_NE(DecodePictureToHBitmap(bytes), nullptr);
    }
    // An id not in the resources gives an empty string, and bytes that are no picture give a null
    // bitmap.
    EXPECT_EQ(LoadResourceBytes(4242), "");
    EXPECT_EQ(DecodePicture("not a picture"), nullptr);
}

TEST(ProgramResources, IconHasTheThreeSizes) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(IDI_APP), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(dir, nullptr);
    // GRPICONDIR: three WORDs, then 14-byte entries that start with the width (0 meaning 256).
    int count = dir[4] | dir[5] << 8;
    std::vector<int> widths;
    for (int i = 0; i < count; ++i)
        widths.push_back(dir[6 + 14 * i]);
    std::sort(widths.begin(), widths.end());
    // Sorting makes the check independent of the stored order; a 256 entry would read as 0 and
    // fail.
    EXPECT_EQ(widths, (std::vector<int>{16, 32, 48}));
    EXPECT_NE(LoadIconW(module, MAKEINTRESOURCEW(IDI_APP)), nullptr);
}

} // namespace
} // namespace moban
