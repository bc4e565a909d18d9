// Pop-up menus drawn by the skin: the items stay what they were (the system still runs the
// menu from them), the owner measures and paints every row, and the keyboard still chooses.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_counts.h"
#include "main_window_fixture.h"
#include "skin/controls/menu_items_win.h"
#include "skin/readable_color.h"
#include "skin/skin_engine_win.h"

namespace moban::test {
namespace {

// One menu item as GetMenuItemInfoW reports it, comparable as a whole so lists of items can be
// checked for equality.
struct ItemRecord {
    UINT id = 0, state = 0, type = 0;
    std::wstring text;
    bool submenu = false;
    bool operator==(const ItemRecord&) const = default;
};

std::vector<ItemRecord> ItemsOf(HMENU menu) {
    std::vector<ItemRecord> items;
    // Items are read by position, so the vector keeps the menu's order.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
        wchar_t text[128] = {};
        info.dwTypeData = text;
        // One place of the 128 is kept for the terminator, so captions longer than 127 characters
        // come back cut.
        info.cch = 127;
        EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
        // A separator has no string and gives an empty text; only whether a submenu exists is
        // kept, not its handle.
        items.push_back({info.wID, info.fState, info.fType, text, info.hSubMenu != nullptr});
    }
    return items;
}

std::vector<ItemRecord> WithoutOwnerDraw(std::vector<ItemRecord> items) {
    // Clears only the owner-draw bit, so comparing with the items read before skinning shows
    // nothing else changed.
    for (ItemRecord& item : items)
        item.type &= ~static_cast<UINT>(MFT_OWNERDRAW);
    return items;
}

TEST(SkinnedPopupMenu, ItemsKeepIdsCaptionsOrderAndStatesAndOnlyBecomeOwnerDrawn) {
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 31, L"子项");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 11, L"保存\tCtrl+S");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 12, L"删除(&D)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 13, L"显示窗口");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"更多");
    const std::vector<ItemRecord> before = ItemsOf(menu);

    skin::SkinPopupMenu(menu);
    // The second call must leave the items as the first left them.
    skin::SkinPopupMenu(menu); // a second call changes nothing
    const std::vector<ItemRecord> after = ItemsOf(menu);
    ASSERT_EQ(after.size(), 5u);
    for (const ItemRecord& item : after)
        EXPECT_TRUE(item.type & MFT_OWNERDRAW) << item.id;
    // The submenu is reached through its parent and made owner-drawn too.
    EXPECT_TRUE(ItemsOf(sub)[0].type & MFT_OWNERDRAW);
    EXPECT_EQ(WithoutOwnerDraw(after), before);
    EXPECT_TRUE(skin::IsSkinnedPopupMenu(menu));
    EXPECT_TRUE(skin::IsSkinnedPopupMenu(sub));

    // An item appended later is brought in on the next call (the owner makes it when the
    // menu opens).
    AppendMenuW(menu, MF_STRING, 14, L"退出");
    // A later call on the same menu takes in the item appended after the first skinning.
    skin::SkinPopupMenu(menu);
    EXPECT_TRUE(ItemsOf(menu).back().type & MFT_OWNERDRAW);

    skin::UnskinPopupMenu(menu);
    EXPECT_FALSE(skin::IsSkinnedPopupMenu(menu));
    DestroyMenu(menu);
}

// A row painted through the owner into a 32-bit picture first filled with magenta.
struct PaintedRow {
    // The value WM_DRAWITEM returned; TRUE means the owner painted the row.
    LRESULT answered = 0;
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    // Pixels are stored row by row, so (x, y) is at y * width + x.
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int Count(bool (*test)(Rgb)) const {
        int n = 0;
        for (Rgb p : pixels)
            n += test(p);
        return n;
    }
};

PaintedRow PaintRow(HWND owner, HMENU menu, UINT id, UINT state, int width, int height) {
    BackBuffer picture;
    EXPECT_TRUE(picture.EnsureDib(width, height));
    // Magenta fills the picture first, so any pixel still magenta after the paint was never drawn.
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    RECT all = {0, 0, width, height};
    FillRect(picture.Dc(), &all, magenta);
    DeleteObject(magenta);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_MENU;
    item.itemID = id;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    // For menu rows the menu handle travels in hwndItem, as the system passes it.
    item.hwndItem = reinterpret_cast<HWND>(menu);
    item.hDC = picture.Dc();
    item.rcItem = all;
    PaintedRow row;
    row.answered = SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    row.width = width;
    row.height = height;
    // GdiFlush makes sure pending drawing has reached the DIB's memory before the bytes are read.
    GdiFlush();
    auto* p = static_cast<const BYTE*>(picture.Bits());
    for (int i = 0; i < width * height; ++i)
        row.pixels.push_back({p[4 * i + 2], p[4 * i + 1], p[4 * i]});
    return row;
}

bool IsMagenta(Rgb p) { return p.r == 255 && p.g == 0 && p.b == 255; }
// Luminance below 0.1 counts as dark caption ink; below 0.6 also admits the grey of a disabled
// caption.
bool IsInk(Rgb p) { return RelativeLuminance(p) < 0.1; }
bool IsGreyInk(Rgb p) { return RelativeLuminance(p) < 0.6; }

class SkinnedMainMenusTest : public MainWindowTest {};

TEST_F(SkinnedMainMenusTest, TheThreeMenusAreOwnerDrawnWithTheirItemsInOrder) {
    MainWindow& w = Open();
    struct Case {
        HMENU menu;
        std::vector<std::pair<UINT, std::wstring>> first; // the Parts' items, in order
        // A count of 0 means only the listed first items are checked and more may follow.
        size_t count;                                     // 0: more may follow
    } cases[] = {
        {w.菜单,
         {{kMenu保存, L"保存"},
          {kMenu关于, L"关于"},
          {kMenu帮助, L"帮助"},
          {kMenu保存版本, L"保存版本"},
          {kMenu历史版本, L"历史版本"},
          {kMenu写作统计, L"写作统计"}},
         0},
        {w.列表删除,
         {{kMenu新建书籍, L"新建书籍"},
          {kMenu新建章节, L"新建章节"},
          {kMenu读入文件, L"读入文件"},
          {kMenu删除, L"删除"},
          {kMenu删除源文件, L"删除源文件"},
          {kMenu打开文本位置, L"打开文本位置"}},
         0},
        {w.托盘菜单, {{kMenu显示窗口, L"显示窗口"}, {kMenu退出, L"退出"}}, 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(skin::IsSkinnedPopupMenu(c.menu));
        const std::vector<ItemRecord> items = ItemsOf(c.menu);
        if (c.count) EXPECT_EQ(items.size(), c.count);
        ASSERT_GE(items.size(), c.first.size());
        for (size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(items[i].id, c.first[i].first) << i;
            EXPECT_EQ(items[i].text, c.first[i].second) << i;
        }
        for (const ItemRecord& item : items) {
            EXPECT_TRUE(item.type & MFT_OWNERDRAW) << item.id;
            // None of these items is disabled or checked.
            EXPECT_EQ(item.state & (MFS_GRAYED | MFS_CHECKED), 0u) << item.id;
        }
    }
}

TEST_F(SkinnedMainMenusTest, TheOwnerMeasuresAndPaintsRowsReadableOnLightAndDarkColours) {
    MainWindow& w = Open();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, L"打开文本位置");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 102, L"删除源文件");
    skin::SkinPopupMenu(menu);

    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemID = 101;
    // itemData carries the menu handle, by which the owner finds the row's caption.
    measure.itemData = reinterpret_cast<ULONG_PTR>(menu);
    ASSERT_EQ(SendMessageW(w.hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)), TRUE);
    EXPECT_GE(measure.itemHeight, 22u);
    // 22 + 6 * 12 = 94 pixels, the smallest width that fits the six-character caption with its
    // margin.
    EXPECT_GE(measure.itemWidth, 22u + 6 * 12); // six characters of at least 12 pixels
    MEASUREITEMSTRUCT line{};
    line.CtlType = ODT_MENU;
    // Item id 0 is the separator, which must measure shorter than a text row.
    line.itemID = 0;
    line.itemData = reinterpret_cast<ULONG_PTR>(menu);
    ASSERT_EQ(SendMessageW(w.hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&line)), TRUE);
    EXPECT_LT(line.itemHeight, measure.itemHeight);

    const int width = static_cast<int>(measure.itemWidth), height = static_cast<int>(measure.itemHeight);
    struct Colour {
        const char* name;
        COLORREF color;
    } colours[] = {{"default", RGB(240, 240, 240)}, {"dark blue", RGB(16, 24, 64)}, {"black", RGB(0, 0, 0)}};
    for (const Colour& colour : colours) {
        SkinBackground background;
        background.color = colour.color;
        // Each background colour is applied before painting, so the rows are checked against
        // light, dark and black skins.
        ApplyBackground(background);
        Pump();
        const PaintedRow plain = PaintRow(w.hwnd, menu, 101, 0, width, height);
        ASSERT_EQ(plain.answered, TRUE) << colour.name;
        EXPECT_EQ(plain.Count(IsMagenta), 0) << colour.name << ": the whole row is painted";
        EXPECT_GT(plain.Count(IsInk), 20) << colour.name << ": the caption is drawn";
        // A point near the top right lies outside the caption and shows the row's paper.
        const Rgb paper = plain.At(width - 4, 1);
        // The paper must contrast with black at least three times the readable ratio, so black ink
        // reads on it whatever the skin colour.
        EXPECT_GE(ContrastRatio(paper, Rgb{0, 0, 0}), 3 * kReadableContrast) << colour.name;

        const PaintedRow hot = PaintRow(w.hwnd, menu, 101, ODS_SELECTED, width, height);
        int changed = 0;
        for (size_t i = 0; i < hot.pixels.size(); ++i)
            changed += !(hot.pixels[i] == plain.pixels[i]);
        // More than a third of the pixels must change for a selected row to count as highlighted.
        EXPECT_GT(changed, width * height / 3) << colour.name << ": the hot row is highlighted";
        EXPECT_GT(hot.Count(IsInk), 20) << colour.name;
        // Sampled just below the middle of the row, inside the caption area.
        EXPECT_GE(ContrastRatio(hot.At(width / 2, height / 2 + 1), Rgb{0, 0, 0}), kReadableContrast)
            << colour.name << ": the caption reads on the highlight";

        const PaintedRow grey = PaintRow(w.hwnd, menu, 102, ODS_GRAYED, width, height);
        // A disabled caption must have no pixel as dark as normal ink but more than 10 pixels of
        // grey.
        EXPECT_EQ(grey.Count(IsInk), 0) << colour.name << ": a disabled caption is grey";
        EXPECT_GT(grey.Count(IsGreyInk), 10) << colour.name;

        // A separator row of 7 pixels must be fully painted, with its middle row a line that
        // differs from the top row.
        const PaintedRow separator = PaintRow(w.hwnd, menu, 0, 0, width, 7);
        EXPECT_EQ(separator.Count(IsMagenta), 0) << colour.name;
        EXPECT_NE(separator.At(width / 2, 3), separator.At(width / 2, 0)) << colour.name << ": the line";
    }

    // Measuring and painting rows, as every opening of a menu does, leaves nothing behind.
    PaintRow(w.hwnd, menu, 101, ODS_SELECTED, width, height); // first-use caches made before counting
    const long gdi = GdiObjectsInUse();
    for (int i = 0; i < 300; ++i) {
        SendMessageW(w.hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
        // Alternates text rows and separators and mixes selected and checked states, so each
        // painting path is repeated.
        PaintRow(w.hwnd, menu, i % 2 ? 101 : 0, i % 3 ? ODS_SELECTED : ODS_CHECKED, width, height);
    }
    EXPECT_EQ(GdiObjectsInUse(), gdi);

    // A row of a menu the skin does not draw is left to the owner.
    HMENU plainMenu = CreatePopupMenu();
    AppendMenuW(plainMenu, MF_OWNERDRAW, 201, nullptr);
    // The plain menu was never skinned, so the owner leaves all 40 * 20 = 800 pixels magenta.
    EXPECT_EQ(PaintRow(w.hwnd, plainMenu, 201, 0, 40, 20).Count(IsMagenta), 40 * 20);
    DestroyMenu(plainMenu);
    skin::UnskinPopupMenu(menu);
    DestroyMenu(menu);
}

// Rows are kept as drawn, so the highlight moving over an open menu only copies them; a kept
// row is what drawing it anew gives, and a new state, or a new caption at the next opening,
// is drawn anew.
TEST_F(SkinnedMainMenusTest, KeptRowsAreThoseDrawnAnewAndFollowTheirCaption) {
    MainWindow& w = Open();
    auto makeMenu = [](const wchar_t* caption) {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 101, caption);
        skin::SkinPopupMenu(menu);
        return menu;
    };
    HMENU menu = makeMenu(L"保存版本");
    const int width = 140, height = 22;
    const PaintedRow plain = PaintRow(w.hwnd, menu, 101, 0, width, height);
    const PaintedRow hot = PaintRow(w.hwnd, menu, 101, ODS_SELECTED, width, height);
    // Painting the same row in the same state again must give identical pixels.
    EXPECT_EQ(PaintRow(w.hwnd, menu, 101, 0, width, height).pixels, plain.pixels);
    EXPECT_EQ(PaintRow(w.hwnd, menu, 101, ODS_SELECTED, width, height).pixels, hot.pixels);
    // A checked row is not the plain row reused.
    EXPECT_NE(PaintRow(w.hwnd, menu, 101, ODS_CHECKED, width, height).pixels, plain.pixels);

    // The item is made owner-drawn without data before the caption is replaced, leaving the id
    // unchanged.
    ModifyMenuW(menu, 101, MF_BYCOMMAND | MF_OWNERDRAW, 101, nullptr);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    wchar_t caption[] = L"历史版本";
    info.dwTypeData = caption;
    SetMenuItemInfoW(menu, 101, FALSE, &info);
    // The system tells the owner before the menu opens again.
    SendMessageW(w.hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    const PaintedRow renamed = PaintRow(w.hwnd, menu, 101, 0, width, height);
    EXPECT_NE(renamed.pixels, plain.pixels);
    HMENU fresh = makeMenu(L"历史版本");
    // The renamed row must match the row of a fresh menu with that caption, showing no old pixels
    // remain.
    EXPECT_EQ(PaintRow(w.hwnd, fresh, 101, 0, width, height).pixels, renamed.pixels);
    for (HMENU m : {menu, fresh}) {
        skin::UnskinPopupMenu(m);
        DestroyMenu(m);
    }
}

// Counts the rows the owner painted while a menu was open: a subclass over the skin's, so it
// sees what the skin answered.
int g_menuRowsPainted = 0;
LRESULT CALLBACK CountMenuRows(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    // The skin's subclass answers first, so the count sees what the skin returned.
    const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
    // Only menu rows the skin answered with TRUE are counted.
    if (msg == WM_DRAWITEM && result == TRUE && reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->CtlType == ODT_MENU)
        ++g_menuRowsPainted;
    return result;
}

// The keys are typed once the open menu has painted its rows, as an author would: the menu's
// own loop runs the timer and reads the keys.
struct PendingKeys {
    // The window that receives the posted keys.
    HWND owner = nullptr;
    std::vector<WPARAM> keys;
    // The number of rows to wait for, set to the menu's item count.
    int rowsWanted = 0;
    // The tick count when waiting began, for the three-second limit.
    DWORD since = 0;
} g_pending;
void CALLBACK TypeWhenPainted(HWND, UINT, UINT_PTR timer, DWORD) {
    // Waits until every row has been painted, or three seconds have passed; the unsigned
    // subtraction stays right across a tick counter wrap.
    if (g_menuRowsPainted < g_pending.rowsWanted && GetTickCount() - g_pending.since < 3000) return;
    // The timer is killed first so the keys are posted only once.
    KillTimer(nullptr, timer);
    for (WPARAM key : g_pending.keys) {
        // lParam 1 is a repeat count of one; 0xC0000001 sets the previous-state and transition
        // bits a key-up carries.
        PostMessageW(g_pending.owner, WM_KEYDOWN, key, 1);
        PostMessageW(g_pending.owner, WM_KEYUP, key, 0xC0000001);
    }
}

TEST_F(SkinnedMainMenusTest, TheKeyboardStillChoosesTheRightCommand) {
    MainWindow& w = Open();
    SetForegroundWindow(w.hwnd);
    // The counting subclass is added over the skin's, on the main window that owns the menus.
    ASSERT_TRUE(SetWindowSubclass(w.hwnd, CountMenuRows, 1, 0));
    struct Case {
        HMENU menu;
        std::vector<WPARAM> keys;
        UINT chosen;
    } cases[] = {
        {w.菜单, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kMenu帮助},
        {w.列表删除, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_UP, VK_RETURN}, kMenu读入文件},
        {w.托盘菜单, {VK_UP, VK_RETURN}, kMenu退出}, // the selection wraps round
        {w.托盘菜单, {VK_DOWN, VK_ESCAPE}, 0},
    };
    for (const Case& c : cases) {
        g_menuRowsPainted = 0;
        // The count is reset and the pending keys set for each case before the menu opens.
        g_pending = {w.hwnd, c.keys, GetMenuItemCount(c.menu), GetTickCount()};
        // A thread timer with no window; its callback runs inside the menu's own modal loop.
        SetTimer(nullptr, 0, 20, TypeWhenPainted);
        const UINT chosen = static_cast<UINT>(
            TrackPopupMenu(c.menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, 100, 100, 0, w.hwnd, nullptr));
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_GE(g_menuRowsPainted, GetMenuItemCount(c.menu)) << "every row was painted by the skin";
        Pump();
    }
    // The counting subclass is removed so it does not outlive the test.
    RemoveWindowSubclass(w.hwnd, CountMenuRows, 1);
}

} // namespace
} // namespace moban::test
