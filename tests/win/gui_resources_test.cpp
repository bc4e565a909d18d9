// The process's GDI and USER objects come back to where they started after many repaints
// of the main window, background changes and help windows: nothing is made per paint and
// kept, and every window frees what it made.
#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cstdio>

#include "app/background_win.h"
#include "main_window_fixture.h"
#include "services/color_picker_win.h"
#include "services/resource_ids.h"
#include "skin/resources_win.h"
#include "tools/help_window_win.h"

namespace moban::test {
namespace {

struct GuiCounts {
    DWORD gdi;
    DWORD user;
};

// Wine answers GetGuiResources with 0. There the GDI objects are counted in the process's
// GDI handle table, which the PEB points to (a live entry has a type), and the USER
// objects as the windows of this thread, children included.
DWORD GdiTableCount() {
    struct Entry {
        UINT64 object;
        ULONG owner;
        USHORT unique;
        UCHAR type;
        UCHAR flags;
        UINT64 user;
    };
    static_assert(sizeof(Entry) == 24);
    auto* peb = reinterpret_cast<const BYTE*>(NtCurrentTeb()->ProcessEnvironmentBlock);
    const auto* table = *reinterpret_cast<const Entry* const*>(peb + 0xF8); // GdiSharedHandleTable
    MEMORY_BASIC_INFORMATION region{};
    if (!table || !VirtualQuery(table, &region, sizeof region)) return 0;
    const std::size_t readable = static_cast<std::size_t>(static_cast<const BYTE*>(region.BaseAddress) +
                                                          region.RegionSize - reinterpret_cast<const BYTE*>(table)) /
                                 sizeof(Entry);
    DWORD live = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(readable, 0x10000); ++i)
        live += table[i].type != 0;
    return live;
}

BOOL CALLBACK CountWindow(HWND hwnd, LPARAM lp) {
    ++*reinterpret_cast<DWORD*>(lp);
    EnumChildWindows(hwnd, CountWindow, lp);
    return TRUE;
}

DWORD ThreadWindowCount() {
    DWORD n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&n));
    return n;
}

GuiCounts Counts() {
    GuiCounts c{GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
                GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)};
    if (c.gdi == 0) c.gdi = GdiTableCount();
    if (c.user == 0) c.user = ThreadWindowCount();
    return c;
}

class GuiResources : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Put("配置\\color.ini", G("[第几次]\r\n次数=1\r\n"));
        Put("帮助.mht", "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<html><body>help</body></html>\r\n");
        Put("bg.jpg", LoadResourceBytes(IDR_BACKGROUND_JPG));
    }
    void Repaint() {
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    void Work(MainWindow& w, int repaints, int backgrounds, int helps) {
        for (int i = 0; i < repaints; ++i)
            Repaint();
        for (int i = 0; i < backgrounds; ++i) {
            if (i % 2) OnBackgroundPictureDropped(w, dir.Sub("bg.jpg"));
            else ChoosePickerColor(w.颜色选择器1, RGB(i % 256, 40, 90));
            Repaint();
        }
        for (int i = 0; i < helps; ++i) {
            HWND help = OpenHelp(hwnd, dir.path());
            ASSERT_NE(help, nullptr);
            Pump(0);
            DestroyWindow(help);
        }
        Pump();
    }
};

TEST_F(GuiResources, RepaintsBackgroundsAndHelpWindowsLeaveNoObjectsBehind) {
    MainWindow& w = Open();
    // One round first: what is made once and kept (fonts, the skin's pictures, back
    // buffers, the help window's class) belongs to the starting level.
    Work(w, 2, 2, 1);
    const GuiCounts before = Counts();
    // The help window tries the system's browser control each time, which under Wine
    // costs seconds: fewer of them than repaints and background changes.
    Work(w, 1000, 200, 10);
    const GuiCounts after = Counts();
    std::printf("GDI objects %lu -> %lu, USER objects %lu -> %lu\n", before.gdi, after.gdi, before.user, after.user);
    EXPECT_GT(before.gdi, 0u); // the count is real: the window's fonts and buffers are in it
    EXPECT_GT(before.user, 0u);
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_EQ(after.user, before.user);
}

} // namespace
} // namespace moban::test
