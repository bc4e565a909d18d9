// The process's GDI and USER objects come back to where they started after many repaints
// of the main window, background changes and help windows: nothing is made per paint and
// kept, and every window frees what it made.
#include <windows.h>

#include <cstdio>

#include "app/background_win.h"
#include "main_window_fixture.h"
#include "services/color_picker_win.h"
#include "services/resource_ids.h"
#include "services/resources_win.h"
#include "tools/help_window_win.h"

namespace moban::test {
namespace {

struct GuiCounts {
    DWORD gdi;
    DWORD user;
};

GuiCounts Counts() {
    return {GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)};
}

class GuiResources : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Put("配置\\color.ini", G("[第几次]\r\n次数=1\r\n"));
        Put("帮助.mht", "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<html><body>help</body></html>\r\n");
        Put("bg.jpg", LoadResourceBytes(IDR_BACKGROUND_JPG));
    }
    void Repaint() { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); }
    void Work(MainWindow& w, int repaints, int backgrounds, int helps) {
        for (int i = 0; i < repaints; ++i) Repaint();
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
    Work(w, 1000, 200, 100);
    const GuiCounts after = Counts();
    std::printf("GDI objects %lu -> %lu, USER objects %lu -> %lu\n", before.gdi, after.gdi, before.user, after.user);
    EXPECT_GT(before.gdi, 0u); // the count is real: the window's fonts and buffers are in it
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_EQ(after.user, before.user);
}

} // namespace
} // namespace moban::test
