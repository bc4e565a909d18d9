// Tab controls drawn by the skin, their pages, and toolbars.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "main_window_fixture.h"
#include "skin/controls/buttons_win.h"
#include "skin/controls/container_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/controls/tab_controls_win.h"
#include "skin/skin_engine_win.h"

namespace moban::test {
namespace {

using namespace moban::skin;

// Both classes are registered on the first SetUp that finds them missing; later tests reuse the
// registration through the GetClassInfoExW check.
constexpr wchar_t kTestClass[] = L"MoBanSkinTabsTestWindow";
constexpr wchar_t kPageClass[] = L"MoBanSkinTabsTestPage";
constexpr COLORREF kGround = RGB(60, 80, 110);
constexpr int kToolbarFirstId = 700;

// Global because TestProc is a plain window procedure with nowhere else to keep state; TearDown
// resets it so a lambda that captured a finished test's locals is never called.
std::function<void()> g_onSelectionChange;
std::vector<WORD> g_commands;

// Calls the selection hook on TCN_SELCHANGE and records the id of every WM_COMMAND whose lParam
// names a control; menu and accelerator commands have a zero lParam and are not recorded.
// Everything is then passed on to DefWindowProcW.
LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == TCN_SELCHANGE && g_onSelectionChange)
        g_onSelectionChange();
    if (msg == WM_COMMAND && lp) g_commands.push_back(LOWORD(wp));
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Reads a 32-bit DIB whose rows are exactly Width() * 4 bytes, stored blue, green, red; the bytes
// are swapped into a COLORREF so results compare directly with GetPixel and GetSysColor.
// Coordinates are not checked and must lie inside the buffer.
COLORREF PixelAt(const BackBuffer& buffer, int x, int y) {
    auto* p = static_cast<const BYTE*>(buffer.Bits()) + (static_cast<size_t>(y) * buffer.Width() + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// A rectangle of `child` in the coordinates of `window`'s client area.
RECT PlaceOf(HWND child, HWND window, RECT rc) {
    // The RECT is treated as two POINTs, so both corners move from the child's client coordinates
    // into the window's.
    MapWindowPoints(child, window, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// Mean channel value, 0 to 255, over the rectangle; an empty rectangle gives 0. A pixel of
// kGround, RGB(60, 80, 110), scores 250 / 3, about 83.3.
double Brightness(const BackBuffer& image, const RECT& rc) {
    double sum = 0;
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x, ++n) {
            const COLORREF c = PixelAt(image, x, y);
            sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
        }
    return n ? sum / (3.0 * n) : 0;
}

// Sum of the three channel differences, 0 to 765; RGB(60, 80, 110) against RGB(70, 80, 100) gives
// 10 + 0 + 10 = 20.
int ColorDistance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

class SkinTabsTest : public ::testing::Test {
protected:
    // The skin and its plain ground are set before any window exists. The cursor goes to (5, 5),
    // outside the window placed at (100, 100), so no tab or toolbar button starts under it.
    void SetUp() override {
        SkinInitGlobals();
        SkinInit();
        SkinSetControlOptions(1, 200, 0);
        SkinBackground ground;
        ground.color = kGround;
        ApplyBackground(ground);
        SetCursorPos(5, 5);
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc = {sizeof wc};
        if (!GetClassInfoExW(instance, kTestClass, &wc)) {
            wc.lpfnWndProc = TestProc;
            wc.hInstance = instance;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = kTestClass;
            RegisterClassExW(&wc);
        }
        WNDCLASSEXW page = {sizeof page};
        if (!GetClassInfoExW(instance, kPageClass, &page)) {
            page.lpfnWndProc = DefWindowProcW;
            page.hInstance = instance;
            page.hbrBackground = GetSysColorBrush(COLOR_WINDOW); // as a page of the program has
            page.lpszClassName = kPageClass;
            RegisterClassExW(&page);
        }
        g_commands.clear();
        // Created without WS_VISIBLE; it first shows in Skin, after the controls are built.
        window = CreateWindowExW(0, kTestClass, L"选择夹", WS_POPUP, 100, 100, 420, 300, nullptr, nullptr, instance,
                                 nullptr);
        // A 12-pixel character height; every control made by Make gets this font, and it is
        // deleted only after the window and its children are gone.
        font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    }
    void TearDown() override {
        g_onSelectionChange = nullptr;
        if (IsWindow(window)) DestroyWindow(window);
        DeleteObject(font);
        Pump(20);
    }

    // For a child window the HMENU argument carries its control id. WM_SETFONT with FALSE asks for
    // no redraw, since nothing is painted before Skin.
    HWND Make(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h,
              int id = 0) {
        HWND made =
            CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return made;
    }
    // Three tabs with a page below their row, as the card window has them.
    void MakeTabs() {
        // WS_CLIPCHILDREN keeps the tab control from painting over its page.
        tab = Make(window, WC_TABCONTROLW, L"", WS_CLIPCHILDREN | WS_TABSTOP, 10, 10, 240, 220);
        const wchar_t* names[] = {L"人物", L"道具", L"备注"};
        for (int i = 0; i < 3; ++i) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<wchar_t*>(names[i]);
            SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        // The page is a child of the tab control, starting at y = 24 under the row of tabs and
        // reaching its bottom (24 + 196 = 220).
        page = Make(tab, kPageClass, L"", WS_CLIPCHILDREN, 0, 24, 240, 196);
    }
    // Must run after the controls are made, so the skin finds them when it is applied; the window
    // is shown without taking activation.
    void Skin() {
        ApplySkin(window);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        Pump(60);
        record = RecordOf(window);
        ASSERT_NE(record, nullptr);
    }
    void Settle() {
        // RDW_UPDATENOW paints only what is already invalid; callers that need a fresh paint
        // invalidate first.
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump(40);
    }
    void Snapshot(BackBuffer& out) {
        // Copies the skin's composite image of the window, not the screen, so it is in the
        // window's client coordinates.
        ASSERT_TRUE(out.EnsureDib(record->composite.Width(), record->composite.Height()));
        BitBlt(out.Dc(), 0, 0, out.Width(), out.Height(), record->composite.Dc(), 0, 0, SRCCOPY);
    }
    ContainerEntry& Entry(HWND container) {
        // ContainerIndexOf counts from 1 and gives less than 1 when the window is not registered;
        // the EXPECT reports that, and the clamp to 1 keeps the index in range.
        const int index = ContainerIndexOf(*record, container);
        EXPECT_GE(index, 1);
        return record->customWindows[static_cast<size_t>(std::max(index, 1) - 1)];
    }
    // The middle of a tab, inside its rectangle, in the window's client coordinates.
    RECT TabInWindow(int item) {
        RECT rc{};
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rc));
        // Four pixels come off each side so borders and edges stay out of brightness averages.
        InflateRect(&rc, -4, -4);
        return PlaceOf(tab, window, rc);
    }

    HWND window = nullptr, tab = nullptr, page = nullptr;
    HFONT font = nullptr;
    SkinWindow* record = nullptr;
};

TEST_F(SkinTabsTest, RegisteringATabControlReachesThePageAndItsControls) {
    MakeTabs();
    HWND edit = Make(page, L"Edit", L"页内", WS_BORDER, 10, 10, 120, 22);
    HWND button = Make(page, L"Button", L"确定", BS_PUSHBUTTON, 10, 50, 90, 26);
    Skin();
    RegisterTabControl(tab);
    EXPECT_NE(ControlRecordAs<TabControlRecord>(tab), nullptr) << "the tab entry";
    ASSERT_TRUE(IsRegisteredContainer(tab));
    EXPECT_EQ(Entry(tab).kind, ContainerKind::TabControl);
    EXPECT_TRUE(Entry(tab).drawPanel);
    ASSERT_TRUE(IsRegisteredContainer(page));
    EXPECT_TRUE(Entry(page).drawPanel);
    EXPECT_EQ(Entry(page).kind, ContainerKind::Other) << "a page paints as a page, not as a tab control";
    EXPECT_NE(EditRecordOf(edit), nullptr);
    EXPECT_NE(ButtonRecordOf(button), nullptr);
    // Registering again adds nothing.
    const size_t containers = record->customWindows.size(), tabs = record->toolbarItems.size();
    // A second registration must find the existing entries rather than add to either list.
    RegisterTabControl(tab);
    EXPECT_EQ(record->customWindows.size(), containers);
    EXPECT_EQ(record->toolbarItems.size(), tabs);

    // The page's colour messages are answered as the window's are: an edit on the page
    // that only reads asks with WM_CTLCOLORSTATIC and gets the skin behind it.
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    // A DC of the edit is passed as wParam, as the edit itself would pass it when asking its
    // parent for colours.
    WindowDc dc(edit);
    const LRESULT brush =
        SendMessageW(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(edit));
    EXPECT_NE(brush, 0);
    // The page must answer with the very brush stored on the edit under that property.
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetPropW(edit, L"Kj_dxjb")));
}

TEST_F(SkinTabsTest, TheTabsAreSkinShapesAndTheSelectedOneStandsOut) {
    MakeTabs();
    Skin();
    RegisterTabControl(tab);
    Settle();
    BackBuffer image;
    Snapshot(image);
    // The system's flat grey shows nowhere in the row of tabs.
    RECT row{0, 0, 240, 0};
    // Only the bottom of the first tab's rectangle is kept; the row spans the control's full
    // 240-pixel width from its top edge down to that bottom.
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    row = PlaceOf(tab, window, {0, 0, 240, row.bottom});
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int grey = 0, skin = 0;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = row.left; x < row.right; ++x) {
            // Pixels exactly the system button face are counted, and separately pixels that differ
            // from the plain skin background.
            grey += PixelAt(image, x, y) == face;
            skin += PixelAt(image, x, y) != PixelAt(record->backgroundSnapshot, x, y);
        }
    // (A few pixels of text and edges may blend to it by chance; the system's drawing is
    // that grey all over.)
    const int area = (row.right - row.left) * (row.bottom - row.top);
    // Under 2% grey and over 12.5% changed: for a row 20 pixels high, area 4800, that means fewer
    // than 96 grey and more than 600 drawn.
    EXPECT_LT(grey, area / 50);
    EXPECT_GT(skin, area / 8) << "tabs drawn over the background";
    // And what the screen shows is that picture.
    WindowDc screen(window);
    const RECT first = TabInWindow(0);
    // One pixel just inside the first tab must match between the screen and the composite.
    EXPECT_EQ(GetPixel(screen.Get(), first.left + 2, first.top + 2), PixelAt(image, first.left + 2, first.top + 2));

    // Tab 0 is selected after creation, so its average must exceed each other tab's by more than
    // 40.
    const double selected = Brightness(image, TabInWindow(0));
    for (int item : {1, 2})
        EXPECT_GT(selected, Brightness(image, TabInWindow(item)) + 40) << item;
}

// Each way a tab is chosen: the tabs and the page are marked stale by the change and drawn
// again at once, and the window's image shows the new tab chosen.
TEST_F(SkinTabsTest, ChoosingATabByMessageKeyOrClickRepaintsTheTabsAndThePage) {
    MakeTabs();
    Skin();
    RegisterTabControl(tab);
    Settle();
    struct Way {
        const char* name;
        std::function<void()> choose;
    } ways[] = {
        {"TCM_SETCURFOCUS", [&] { SendMessageW(tab, TCM_SETCURFOCUS, 1, 0); }},
        {"right arrow",
         [&] {
             SetFocus(tab);
             // Key messages are sent straight to the control rather than through the input queue.
             SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 0x014D0001);
             SendMessageW(tab, WM_KEYUP, VK_RIGHT, 0xC14D0001);
         }},
        {"click",
         [&] {
             RECT rc{};
             SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
             // The middle of tab 1 in the tab control's own client coordinates, as mouse messages
             // expect.
             const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
             SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
             SendMessageW(tab, WM_LBUTTONUP, 0, at);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way starts from tab 0 selected, focus away from the tab control and no entry stale,
        // so the flags seen after choose() come from that way alone. TCM_SETCURSEL sends no
        // TCN_SELCHANGE.
        SendMessageW(tab, TCM_SETCURSEL, 0, 0);
        SetFocus(window);
        Settle();
        ASSERT_FALSE(Entry(tab).backgroundStale);
        ASSERT_FALSE(Entry(page).backgroundStale);
        way.choose();
        EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(Entry(tab).backgroundStale);
        EXPECT_TRUE(Entry(page).backgroundStale);
        Settle();
        EXPECT_FALSE(Entry(tab).backgroundStale) << "drawn again";
        EXPECT_FALSE(Entry(page).backgroundStale) << "drawn again";
        BackBuffer image;
        Snapshot(image);
        // Tab 1 must now be the brighter one by more than 40.
        EXPECT_GT(Brightness(image, TabInWindow(1)), Brightness(image, TabInWindow(0)) + 40);
    }
}

// The page's controls change with the tab, one pixel apart, as the card lists do: the
// strip the old control leaves must show the page again, not the old control.
TEST_F(SkinTabsTest, ThePageIsDrawnAgainUnderTheControlsOfTheNewTab) {
    MakeTabs();
    // The two buttons are two pixels apart in x, so when the second is shown and the first hidden,
    // columns 1 and 2 belonged only to the first button.
    HWND first = Make(page, L"Button", L"甲", BS_PUSHBUTTON, 1, 10, 120, 40);
    HWND second = Make(page, L"Button", L"乙", BS_PUSHBUTTON, 3, 10, 120, 40);
    ShowWindow(second, SW_HIDE);
    Skin();
    RegisterTabControl(tab);
    Settle();
    g_onSelectionChange = [&] {
        const bool secondTab = SendMessageW(tab, TCM_GETCURSEL, 0, 0) == 1;
        ShowWindow(first, secondTab ? SW_HIDE : SW_SHOW);
        ShowWindow(second, secondTab ? SW_SHOW : SW_HIDE);
    };
    // Changing focus with this message sends TCN_SELCHANGE, so the hook swaps the buttons.
    SendMessageW(tab, TCM_SETCURFOCUS, 1, 0);
    Settle();
    BackBuffer image, expected;
    Snapshot(image);
    // The page's picture drawn on its own is the reference for what columns 1 and 2 must show.
    PaintContainerPicture(page, expected);
    ASSERT_TRUE(expected);
    int stale = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 1; x < 3; ++x) {
            // A rectangle with no area maps one page point into window coordinates.
            const RECT at = PlaceOf(page, window, {x, y, x, y});
            stale += PixelAt(image, at.left, at.top) != PixelAt(expected, x, y);
        }
    EXPECT_EQ(stale, 0) << "pixels of the hidden button left beside the shown one";
}

TEST_F(SkinTabsTest, ATabControlWithoutAPageKeysOutItsOwnGrey) {
    // Without a page child the control is not made a container, but it still gets a tab record.
    tab = Make(window, WC_TABCONTROLW, L"", 0, 10, 10, 240, 100);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"一");
    SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    Skin();
    RegisterTabControl(tab);
    EXPECT_FALSE(IsRegisteredContainer(tab));
    ASSERT_NE(ControlRecordAs<TabControlRecord>(tab), nullptr);
    InvalidateRect(tab, nullptr, TRUE);
    Settle();
    BackBuffer image;
    Snapshot(image);
    const RECT place = PlaceOf(tab, window, {0, 0, 240, 100});
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int grey = 0;
    for (int y = place.top; y < place.bottom; ++y)
        for (int x = place.left; x < place.right; ++x)
            grey += PixelAt(image, x, y) == face;
    // Fewer than 5% of the 24000 pixels, 1200, may remain the system grey.
    EXPECT_LT(grey, 240 * 100 / 20) << "the grey the control fills with is keyed out";
    // The control's area must be brighter than the bare background by more than 20 on average.
    EXPECT_GT(Brightness(image, place), Brightness(record->backgroundSnapshot, place) + 20) << "under the veil";
}

// Reuses SetUp and TearDown, so the toolbar sits on the same skinned window.
class SkinToolbarTest : public SkinTabsTest {
protected:
    void MakeToolbar() {
        // Made with no size; TB_AUTOSIZE sizes it after the buttons are added.
        toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                  WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER, 0, 0, 0, 0,
                                  window, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Must come before TB_ADDBUTTONSW so the control knows the TBBUTTON layout.
        SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(toolbar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const wchar_t* texts[] = {L"新建", L"打开", L"保存"};
        TBBUTTON buttons[4] = {};
        for (int i = 0; i < 3; ++i) {
            // Texts 0 and 1 go to slots 0 and 1 and text 2 to slot 3, leaving slot 2 for the
            // separator. Ids run 700, 701, 702, so slot 3 holds id 702.
            const int at = i < 2 ? i : 3; // a separator before the last
            buttons[at].iBitmap = I_IMAGENONE;
            buttons[at].idCommand = kToolbarFirstId + i;
            buttons[at].fsState = TBSTATE_ENABLED;
            buttons[at].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
            buttons[at].iString = reinterpret_cast<INT_PTR>(texts[i]);
        }
        buttons[2].fsStyle = BTNS_SEP;
        // For a separator iBitmap gives its width in pixels.
        buttons[2].iBitmap = 6;
        SendMessageW(toolbar, TB_ADDBUTTONSW, 4, reinterpret_cast<LPARAM>(buttons));
        SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
    }
    // The index is a position among all four items, the separator included.
    RECT ButtonInWindow(int index) {
        RECT rc{};
        SendMessageW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
        return PlaceOf(toolbar, window, rc);
    }
    HWND toolbar = nullptr;
};

TEST_F(SkinToolbarTest, TheHotButtonTakesTheThemeTint) {
    MakeToolbar();
    Skin();
    // Skinning the window alone gives the toolbar a record and a container entry, without
    // RegisterTabControl.
    ASSERT_NE(ControlRecordAs<TabControlRecord>(toolbar), nullptr);
    EXPECT_TRUE(IsRegisteredContainer(toolbar));
    auto paintWithHot = [&](int hot, BackBuffer& out) {
        // A hot item of -1 means none is hot.
        SendMessageW(toolbar, TB_SETHOTITEM, static_cast<WPARAM>(hot), 0);
        InvalidateRect(toolbar, nullptr, FALSE);
        Settle();
        Snapshot(out);
    };
    BackBuffer plain, hot;
    paintWithHot(-1, plain);
    paintWithHot(1, hot);
    ASSERT_EQ(SendMessageW(toolbar, TB_GETHOTITEM, 0, 0), 1);
    const RECT b = ButtonInWindow(1);
    const COLORREF theme = SkinGlobals().themeColor;
    // The plate's edge, halfway along its top: nearer the theme colour than the plain button.
    const int x = (b.left + b.right) / 2;
    // At the middle of button 1's top edge, the hot picture must be more than 30 nearer the theme
    // colour than the plain one.
    EXPECT_LT(ColorDistance(PixelAt(hot, x, b.top), theme), ColorDistance(PixelAt(plain, x, b.top), theme) - 30);
    // The other buttons are not touched.
    const RECT other = ButtonInWindow(0);
    // The centre column of button 0 must be pixel for pixel the same in both pictures.
    for (int y = other.top; y < other.bottom; ++y)
        ASSERT_EQ(PixelAt(hot, (other.left + other.right) / 2, y), PixelAt(plain, (other.left + other.right) / 2, y));
    // The caption is drawn: the plain button is not just the background.
    EXPECT_NE(Brightness(plain, b), Brightness(record->backgroundSnapshot, b));
}

// The toolbar's buttons are asked again only after a message that may change them: every
// kind of change still reaches the next repaint, which shows what a picture drawn from nothing
// shows; and the repaint puts the toolbar back into the window's image where something drew
// over it.
TEST_F(SkinToolbarTest, ARepaintShowsEveryChangeOfItsButtonsAndMendsTheWindowImage) {
    MakeToolbar();
    Skin();
    auto* r = ControlRecordAs<TabControlRecord>(toolbar);
    ASSERT_NE(r, nullptr);
    RECT client;
    GetClientRect(toolbar, &client);
    const RECT place = PlaceOf(toolbar, window, client);
    // Invalidates the toolbar, repaints, and returns its area's pixels from the composite in row
    // order.
    auto picture = [&] {
        InvalidateRect(toolbar, nullptr, FALSE);
        Settle();
        BackBuffer image;
        Snapshot(image);
        std::vector<COLORREF> pixels;
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x)
                pixels.push_back(PixelAt(image, x, y));
        return pixels;
    };
    const struct {
        const char* what;
        void (*change)(HWND);
    } changes[] = {
        {"hot", [](HWND t) { SendMessageW(t, TB_SETHOTITEM, 1, 0); }},
        {"disabled", [](HWND t) { SendMessageW(t, TB_ENABLEBUTTON, kToolbarFirstId, FALSE); }},
        {"pressed", [](HWND t) { SendMessageW(t, TB_PRESSBUTTON, kToolbarFirstId + 2, TRUE); }},
        {"button gone", [](HWND t) { SendMessageW(t, TB_DELETEBUTTON, 1, 0); }},
    };
    // Changes accumulate: each before-picture already holds the earlier changes, and the deletion
    // removes position 1, id 701.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const std::vector<COLORREF> before = picture();
        c.change(toolbar);
        const std::vector<COLORREF> repainted = picture();
        EXPECT_NE(before, repainted) << "the change shows";
        // With these two fields reset, the next repaint starts from nothing; it must match the
        // repaint that followed the change.
        r->buttonsKnown = false;
        r->drawnFrom.clear();
        EXPECT_EQ(repainted, picture()) << "as drawn from nothing";
    }

    const std::vector<COLORREF> before = picture();
    // White is painted over the toolbar's area in the composite only; invalidating and repainting
    // the toolbar must bring the earlier pixels back.
    FillRect(record->composite.Dc(), &place, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(before, picture()) << "the window's image holds the toolbar again";
}

TEST_F(SkinToolbarTest, ItsCommandsStillReachTheParent) {
    MakeToolbar();
    Skin();
    // Position 3 is the button after the separator, id 702; its middle is mapped back into toolbar
    // coordinates for the mouse messages.
    const RECT b = ButtonInWindow(3);
    POINT at = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    MapWindowPoints(window, toolbar, &at, 1);
    SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(toolbar, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Pump(20);
    // Exactly one command, 702, must reach the parent.
    EXPECT_EQ(g_commands, std::vector<WORD>{kToolbarFirstId + 2});
}

} // namespace
} // namespace moban::test
