// The process's GDI and USER objects come back to where they started after many repaints
// of the main window, background changes and help windows: nothing is made per paint and
// kept, and every window frees what it made.
#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cstdio>

#include <functional>

#include "app/background_win.h"
#include "app/find_all_commands_win.h"
#include "app/word_check_commands_win.h"
#include "app/writing_today_win.h"
#include "booksearch/find_all_window_win.h"
#include "cards/card_window_win.h"
#include "cards/template_editor_win.h"
#include "editor/chapter_editor_win.h"
#include "history/writing_stats_window_win.h"
#include "main_window_fixture.h"
#include "services/color_picker_win.h"
#include "services/resource_ids.h"
#include "skin/controls/control_record_win.h"
#include "skin/resources_win.h"
#include "tools/find_replace_window_win.h"
#include "tools/help_window_win.h"
#include "tools/research_window_win.h"
#include "versions/versions_window_win.h"
#include "wordlists/word_check_window_win.h"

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

// Every control of the window the skin keeps a record for, its containers' children included.
std::vector<HWND> SkinnedControls(HWND window) {
    std::vector<HWND> found;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM p) -> BOOL {
            if (skin::ControlRecordOf(child)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Each control drawn again on its own, many times over, hovered now and then (a button's
// hover starts a fade): no paint, colour reply or fade keeps an object.
TEST_F(GuiResources, TenThousandControlRepaintsLeaveNoObjectsBehind) {
    PutLibrary();
    MainWindow& w = Open();
    DoubleClick(w, 1);
    Pump();
    const std::vector<HWND> controls = SkinnedControls(hwnd);
    ASSERT_GE(controls.size(), 10u);
    auto repaint = [&](int i, bool hover) {
        HWND c = controls[static_cast<size_t>(i) % controls.size()];
        if (hover) {
            SendMessageW(c, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
            SendMessageW(c, WM_MOUSELEAVE, 0, 0);
        }
        RedrawWindow(c, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    };
    // One round of every look first: the pictures a control keeps of its plain and hot looks
    // belong to the starting level.
    for (int i = 0; i < static_cast<int>(controls.size()); ++i)
        repaint(i, true);
    Pump();
    const GuiCounts before = Counts();
    for (int i = 0; i < 10000; ++i)
        repaint(i, i % 10 == 0);
    Pump(); // the last fade ends
    const GuiCounts after = Counts();
    std::printf("%zu controls: GDI objects %lu -> %lu, USER objects %lu -> %lu\n", controls.size(), before.gdi,
                after.gdi, before.user, after.user);
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_EQ(after.user, before.user);
}

struct ToolWindow {
    const char* name;
    int cycles;
    std::function<HWND(MainWindow&)> open;
};

// Each of the main window's tool windows opened and closed again and again: the window, its
// skin, its controls' records and everything they made go every time.
TEST_F(GuiResources, EveryToolWindowOpenedAndClosedAHundredTimesLeavesNoObjectsBehind) {
    PutLibrary();
    MainWindow& m = Open();
    DoubleClick(m, 1);
    Pump();
    auto command = [this](int id, HWND control = nullptr) {
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    };
    // The windows hosting the system's browser control cost seconds each under Wine: fewer
    // rounds of those.
    const ToolWindow windows[] = {
        {"find", 100, [&](MainWindow& w) { return command(kId按钮查找, w.按钮查找), FindReplaceWindowHandle(); }},
        {"全书查找替换", 100, [&](MainWindow&) { return command(kMenu全书查找替换), FindAllWindowHandle(); }},
        {"检查", 100, [&](MainWindow&) { return command(kMenu检查), WordCheckWindowHandle(); }},
        {"历史版本", 100, [&](MainWindow&) { return command(kMenu历史版本), VersionsWindowHandle(); }},
        {"写作统计", 100, [&](MainWindow& w) { return OpenWritingStats(w), WritingStatsWindowHandle(); }},
        {"card window", 100, [&](MainWindow& w) { return OpenCardWindow(w.hwnd, w.run); }},
        {"template editor", 100, [&](MainWindow& w) { return OpenTemplateEditor(w.run); }},
        {"help", 5, [&](MainWindow& w) { return OpenHelp(w.hwnd, w.run); }},
        {"research", 5, [&](MainWindow& w) { return OpenResearchWindow(w.hwnd); }},
    };
    for (const ToolWindow& t : windows) {
        SCOPED_TRACE(t.name);
        auto cycle = [&] {
            HWND window = t.open(m);
            if (!window) return false;
            Pump(0);
            SendMessageW(window, WM_CLOSE, 0, 0);
            if (IsWindow(window)) DestroyWindow(window);
            Pump(0);
            return true;
        };
        // The first opening makes what is kept for the program's life (classes, pictures).
        ASSERT_TRUE(cycle());
        Pump();
        const GuiCounts before = Counts();
        const size_t records = skin::LiveControlRecords();
        for (int i = 0; i < t.cycles; ++i)
            ASSERT_TRUE(cycle()) << i;
        Pump();
        const GuiCounts after = Counts();
        std::printf("%s: GDI objects %lu -> %lu, USER objects %lu -> %lu\n", t.name, before.gdi, after.gdi, before.user,
                    after.user);
        EXPECT_EQ(after.gdi, before.gdi);
        EXPECT_EQ(after.user, before.user);
        EXPECT_EQ(skin::LiveControlRecords(), records) << "the controls' records go with their window";
    }
}

} // namespace
} // namespace moban::test
