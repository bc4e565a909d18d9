/*
 * Checks how the skin takes over list boxes, drop-down lists, list views, tree views and list view
 * headers on a stage window whose skin is a blue ground under a white veil. Tests build their
 * controls with the fixture's helpers before calling Skin(), so the installers find them. They
 * then read pixels either from the window's composite image through Composite() or from the screen
 * through ScreenPixel(), and compare them with VeiledGround() or with each other. The per-control
 * records reached through RecordOf, ListRecordOf, HeaderRecordOf and CoversOf are inspected
 * directly, and one test resets header record fields to force a full redraw.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_counts.h"
#include "main_window_fixture.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/headers_win.h"
#include "skin/controls/list_controls_win.h"
#include "skin/controls/scroll_cover_win.h"
#include "skin/skin_engine_win.h"
#include "skin_stage.h"

namespace moban::test {
namespace {

using namespace moban::skin;

constexpr wchar_t kTestClass[] = L"MoBanSkinListsTestWindow";
// A pure blue ground, so the veiled result has equal red and green and a higher blue, which the
// tree test uses to tell ground from magenta fringes.
constexpr COLORREF kGround = RGB(0, 0, 160);
constexpr int kAlpha = 200;

// The window's ground under the white veil the lists lie on.
COLORREF VeiledGround() {
    // Blends each channel towards white by kAlpha/255 with integer division: 0 gives (0*55 +
    // 255*200)/255 = 200, and 160 gives (8800 + 51000)/255 = 234, so the result is RGB(200, 200,
    // 234).
    auto veil = [](int c) { return (c * (255 - kAlpha) + 255 * kAlpha) / 255; };
    return RGB(veil(GetRValue(kGround)), veil(GetGValue(kGround)), veil(GetBValue(kGround)));
}

::testing::AssertionResult Near(COLORREF got, COLORREF want, int tolerance = 3) {
    // Passes only when every channel is within the tolerance; a tolerance of 0 demands an exact
    // match.
    if (std::abs(GetRValue(got) - GetRValue(want)) <= tolerance &&
        std::abs(GetGValue(got) - GetGValue(want)) <= tolerance &&
        std::abs(GetBValue(got) - GetBValue(want)) <= tolerance)
        return ::testing::AssertionSuccess();
    // The hex output shows the COLORREF as 0x00BBGGRR, blue in the high byte.
    return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
}

COLORREF PixelAt(const BackBuffer& buffer, int x, int y) {
    // Treats Bits() as 4 bytes per pixel in rows of exactly Width() pixels with no padding, stored
    // blue, green, red, so the byte order is swapped back when building the COLORREF.
    auto* p = static_cast<const BYTE*>(buffer.Bits()) + (static_cast<size_t>(y) * buffer.Width() + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// What the screen shows at a point of a window's client area.
COLORREF ScreenPixel(HWND hwnd, int x, int y) {
    POINT p{x, y};
    // BitBlt from the screen DC needs screen coordinates, so the client point is converted first;
    // the window is topmost so nothing else should cover that pixel.
    ClientToScreen(hwnd, &p);
    BackBuffer one;
    one.EnsureDib(1, 1);
    HDC screen = GetDC(nullptr);
    // Copies the one pixel into a 1x1 DIB so PixelAt can read it like any other back buffer.
    BitBlt(one.Dc(), 0, 0, 1, 1, screen, p.x, p.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return PixelAt(one, 0, 0);
}

class SkinListsTest : public ::testing::Test {
protected:
    // The skin is started over a solid colour before the window exists, so the window is created
    // into an already running skin.
    void SetUp() override {
        StartSkinOverColour(kAlpha, kGround);
        window = MakeStageWindow(kTestClass, L"列表", 560, 420, WS_EX_TOPMOST);
    }
    void TearDown() override {
        // A test may have destroyed the window already, hence the IsWindow check.
        if (IsWindow(window)) DestroyWindow(window);
        Pump(20);
    }

    HWND Control(const wchar_t* cls, DWORD style, int x, int y, int w, int h, DWORD exStyle = WS_EX_CLIENTEDGE,
                 HWND parent = nullptr) {
        // Children go to the stage window unless a parent is given; pass exStyle 0 for controls
        // that should have no client edge, as the combo boxes do.
        return CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent ? parent : window,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    HWND ListBox(int x, int y, int w, int h, int items) {
        // LBS_NOINTEGRALHEIGHT keeps the exact height asked for, so pixels below the last item are
        // list box ground and not a shortened box.
        HWND list = Control(L"ListBox", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, x, y, w, h);
        for (int i = 0; i < items; ++i)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"第" + std::to_wstring(i) + L"章").c_str()));
        return list;
    }
    HWND Tree(int x, int y, int w, int h, int items) {
        HWND tree = Control(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, x, y, w, h);
        for (int i = 0; i < items; ++i) {
            std::wstring text = L"卷" + std::to_wstring(i);
            TVINSERTSTRUCTW insert{};
            insert.hParent = TVI_ROOT;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT;
            // The text buffer only needs to outlive the synchronous insert, which copies it.
            insert.item.pszText = text.data();
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
        }
        return tree;
    }
    HWND ReportView(int x, int y, int w, int h, int columns) {
        HWND view = Control(WC_LISTVIEWW, LVS_REPORT, x, y, w, h);
        for (int i = 0; i < columns; ++i) {
            std::wstring text = L"列" + std::to_wstring(i);
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            // Every column is 100 pixels wide; the header tests place their cursor and sample
            // points at multiples of 100 on this basis.
            column.cx = 100;
            column.pszText = text.data();
            SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
        }
        return view;
    }
    void Skin() {
        // Only controls that exist at this point are installed; controls made later must be
        // installed explicitly, as the first test does for a container.
        ApplySkin(window);
        // SW_SHOWNOACTIVATE shows the window without taking activation, and UpdateWindow forces
        // the first paint at once.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        Pump(40);
    }
    void Repaint(HWND control) {
        // RDW_FRAME also repaints the non-client area, where the skinned frame and borders lie,
        // and RDW_UPDATENOW paints before returning.
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    }
    // A client point of a control in the window's image.
    COLORREF Composite(HWND control, int x, int y) {
        POINT p{x, y};
        // Control client coordinates become stage window client coordinates, which is how the
        // composite image is addressed.
        MapWindowPoints(control, window, &p, 1);
        return PixelAt(RecordOf(window)->composite, p.x, p.y);
    }

    HWND window = nullptr;
};

// Controls are created deliberately out of type order (tree first, list box last) to show the
// installer groups by type and not by creation order.
TEST_F(SkinListsTest, InstallerTakesEachListTypeInOrderWithCoversAndLeavesOwnerDrawnAndSortedOnes) {
    HWND tree = Tree(300, 20, 200, 150, 3);
    HWND sorted = Control(WC_LISTVIEWW, LVS_REPORT | LVS_SORTASCENDING, 300, 200, 120, 80);
    HWND view = ReportView(20, 200, 250, 100, 2);
    HWND combo = Control(L"ComboBox", CBS_DROPDOWNLIST, 20, 320, 150, 200, 0);
    HWND drawn = Control(L"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 200, 320, 150, 200, 0);
    HWND list = ListBox(20, 20, 200, 150, 30);
    // The drop-down list handles are fetched before skinning so they can be compared with what the
    // installer recorded.
    COMBOBOXINFO comboInfo{sizeof comboInfo}, drawnInfo{sizeof drawnInfo};
    ASSERT_TRUE(GetComboBoxInfo(combo, &comboInfo));
    ASSERT_TRUE(GetComboBoxInfo(drawn, &drawnInfo));
    Skin();
    SkinWindow& w = *RecordOf(window);

    // Whatever their order among the children: list boxes, drop-down lists, list views, tree views.
    const HWND expected[] = {list, comboInfo.hwndList, view, tree};
    ASSERT_EQ(w.listControls.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w.listControls[i].handle, expected[i]) << i;
        ListRecord* r = ListRecordOf(expected[i]);
        ASSERT_NE(r, nullptr) << i;
        // List indices are one-based and follow the order in listControls, so the list box is 1
        // and the tree is 4.
        EXPECT_EQ(r->listIndex, static_cast<int>(i) + 1);
        EXPECT_EQ(GetPropValue<int>(expected[i], kPropLbId), static_cast<int>(i) + 1);
        // The window index property must match the skin window this control belongs to.
        EXPECT_EQ(GetPropValue<int>(expected[i], kPropFuId), FindSkinWindow(window));
        EXPECT_NE(GetPropW(expected[i], kPropProc), nullptr);
    }
    EXPECT_EQ(ListRecordOf(sorted), nullptr) << "a sorting list view is left alone";
    EXPECT_EQ(ListRecordOf(drawnInfo.hwndList), nullptr) << "an owner-drawn drop-down list is left alone";

    // The drop-down list is the one recorded list control without scroll covers.
    for (HWND covered : {list, view, tree}) {
        ScrollCovers* covers = CoversOf(covered);
        ASSERT_NE(covers, nullptr);
        EXPECT_NE(covers->vertical, nullptr);
        EXPECT_NE(covers->horizontal, nullptr);
    }
    EXPECT_EQ(CoversOf(comboInfo.hwndList), nullptr);
    // Thirty items cannot fit in 150 pixels, so the list box needs its vertical bar; three tree
    // items fit, so the tree's cover stays hidden.
    EXPECT_TRUE(IsWindowVisible(CoversOf(list)->vertical)) << "the list box shows its bar";
    EXPECT_FALSE(IsWindowVisible(CoversOf(tree)->vertical)) << "three items need no bar";

    EXPECT_EQ(TreeView_GetBkColor(tree), kTreeKeyColor);
    EXPECT_EQ(ListView_GetTextBkColor(view), CLR_NONE);
    // The drop-down list loses every border and edge style, both in its style and in its extended
    // style.
    EXPECT_FALSE(GetWindowLongW(comboInfo.hwndList, GWL_STYLE) & WS_BORDER);
    EXPECT_FALSE(GetWindowLongW(comboInfo.hwndList, GWL_EXSTYLE) &
                 (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME));

    // The headers of both list views (a sorting one draws its items itself, not its header),
    // with their list view's font.
    HWND header = ListView_GetHeader(view);
    ASSERT_EQ(w.headers.size(), 2u);
    // The sorting view was created before the other view, so its header comes first.
    EXPECT_EQ(w.headers[0].handle, ListView_GetHeader(sorted));
    EXPECT_EQ(w.headers[1].handle, header);
    LOGFONTW lf{};
    // The header's recorded font face must be the face of the font its list view reports through
    // WM_GETFONT.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    ASSERT_NE(HeaderRecordOf(header), nullptr);
    EXPECT_EQ(HeaderRecordOf(header)->fontFace, std::wstring(lf.lfFaceName));

    // Installing again takes nothing twice.
    InstallListControls(w, window);
    InstallHeaders(w, window);
    EXPECT_EQ(w.listControls.size(), 4u);
    EXPECT_EQ(w.headers.size(), 2u);

    // A container's installer walks the container's children.
    HWND page = Control(L"Static", 0, 20, 20, 300, 200, 0);
    HWND inner = CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 100,
                                 100, page, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The list box inside the Static page was made after Skin(), so only this call on the
    // container can take it.
    InstallControlFamilies(w, page);
    ASSERT_NE(ListRecordOf(inner), nullptr);
    EXPECT_EQ(ListRecordOf(inner)->windowIndex, FindSkinWindow(window));
    ASSERT_NE(CoversOf(inner), nullptr);
    // The covers are children of the list's own parent, not of the stage window.
    EXPECT_EQ(GetParent(CoversOf(inner)->vertical), page);
}

TEST_F(SkinListsTest, TreeGroundIsKeyedOutOverTheVeiledSkinOnScreenAndInTheWindowImage) {
    HWND tree = Tree(40, 40, 220, 300, 3);
    Skin();
    Repaint(tree);
    Pump(20);
    RECT client;
    GetClientRect(tree, &client);
    // Far below the three items and right of their text.
    const int x = client.right - 20, y = client.bottom - 20;
    // The keyed-out ground must show the veiled skin both in the composite image and on the real
    // screen.
    EXPECT_TRUE(Near(Composite(tree, x, y), VeiledGround()));
    EXPECT_TRUE(Near(ScreenPixel(tree, x, y), VeiledGround()));
    EXPECT_TRUE(Near(Composite(tree, 5, 5), VeiledGround())) << "beside the first item";
    // The items are still drawn: the first row holds some dark text pixel.
    RECT row{};
    ASSERT_TRUE(TreeView_GetItemRect(tree, TreeView_GetRoot(tree), &row, TRUE));
    // and the smoothed edges of its glyphs carry no trace of the magenta they were drawn on.
    int dark = 0, purple = 0;
    for (int px = row.left; px < row.right; ++px)
        for (int py = row.top; py < row.bottom; ++py) {
            const COLORREF c = Composite(tree, px, py);
            // The veiled ground has red 200, so any pixel with red below 100 is caption ink.
            if (GetRValue(c) < 100) ++dark;
            // Red more than 40 above green marks a magenta fringe; the veiled ground (200, 200,
            // 234) has equal red and green and never counts.
            if (GetRValue(c) > GetGValue(c) + 40) ++purple;
        }
    EXPECT_GT(dark, 5);
    EXPECT_EQ(purple, 0);
}

TEST_F(SkinListsTest, ListBoxDrawsItsSelectionInSelectionColoursOverTheVeiledSkin) {
    HWND list = ListBox(40, 40, 220, 200, 5);
    Skin();
    // Item 1 is selected and item 3 stays plain, so both kinds of row can be sampled in one paint.
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    Repaint(list);
    Pump(20);
    RECT selected{}, plain{};
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&selected));
    SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&plain));
    const int right = selected.right - 8; // past the item's short text
    // The highlight must be exactly the system highlight colour, hence the tolerance of 0.
    EXPECT_TRUE(Near(Composite(list, right, (selected.top + selected.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT), 0));
    EXPECT_TRUE(Near(ScreenPixel(list, right, (selected.top + selected.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT), 0));
    EXPECT_TRUE(Near(Composite(list, right, (plain.top + plain.bottom) / 2), VeiledGround()));
    EXPECT_TRUE(Near(ScreenPixel(list, right, (plain.top + plain.bottom) / 2), VeiledGround()));
    RECT client;
    GetClientRect(list, &client);
    // With five items in 200 pixels the bottom of the client area lies below every item.
    EXPECT_TRUE(Near(Composite(list, right, client.bottom - 4), VeiledGround())) << "below the last item";
}

TEST_F(SkinListsTest, WheelRedrawsTheWholeListAndMovesTheCoverThumb) {
    // Two hundred items make the list scrollable, so the wheel can move it and the thumb.
    HWND list = ListBox(40, 40, 220, 200, 200);
    Skin();
    ScrollCovers* covers = CoversOf(list);
    ASSERT_NE(covers, nullptr);
    // Laying out the covers first gives a thumb rectangle to compare against.
    RepaintCovers(list);
    const RECT before = covers->verticalParts.thumb;
    ASSERT_FALSE(IsRectEmpty(&before));
    // Clearing the update region means any update region found afterwards came from the wheel.
    ValidateRect(list, nullptr);
    // A negative delta of two notches scrolls downward; the point is in screen coordinates.
    SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 2)), MAKELPARAM(150, 150));
    EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    RECT update{}, client;
    GetUpdateRect(list, &update, FALSE);
    GetClientRect(list, &client);
    // The update region must cover the whole client area, not just the strip scrolling uncovered.
    EXPECT_TRUE(EqualRect(&update, &client)) << "the whole list is drawn again, not the uncovered strip";
    EXPECT_TRUE(ListRecordOf(list)->needsRedraw);
    // Scrolling down must move the thumb down.
    EXPECT_GT(covers->verticalParts.thumb.top, before.top);
    UpdateWindow(list);
    // Painting the pending update clears the needsRedraw flag set by the wheel.
    EXPECT_FALSE(ListRecordOf(list)->needsRedraw);
}

TEST_F(SkinListsTest, FrameTakesTheThemeOnFocusAndHoverAndADropDownListHasNone) {
    HWND list = ListBox(40, 40, 220, 200, 5);
    HWND combo = Control(L"ComboBox", CBS_DROPDOWNLIST, 300, 40, 150, 200, 0);
    for (const wchar_t* item : {L"一", L"二", L"三"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    Skin();
    SkinWindow& w = *RecordOf(window);
    RECT rc;
    GetWindowRect(list, &rc);
    // The list's window rectangle becomes stage window client coordinates, so rc.left is the
    // list's outer left edge in the composite.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rc), 2);
    auto edge = [&] { return PixelAt(w.composite, rc.left, (rc.top + rc.bottom) / 2); };
    PaintListFrame(list, false, false);
    const COLORREF plain = edge();
    PaintListFrame(list, true, false);
    const COLORREF hot = edge();
    PaintListFrame(list, false, true);
    EXPECT_EQ(edge(), hot) << "focus and hover share the theme line";
    EXPECT_NE(plain, hot);
    // The plain frame line is not black, so it is really drawn.
    EXPECT_GT(GetRValue(plain) + GetGValue(plain) + GetBValue(plain), 0);

    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(edge(), hot);
    // Hover is recorded on the skin window by the list's index and the list family.
    EXPECT_EQ(w.controlHover2, ListRecordOf(list)->listIndex);
    EXPECT_EQ(w.controlHoverFamily, kLastHoveredList);
    SendMessageW(list, WM_MOUSELEAVE, 0, 0);
    // Leaving the list brings the frame back to its plain colour when the list has no focus.
    EXPECT_EQ(edge(), plain);
    SetFocus(list);
    Pump(10);
    EXPECT_EQ(edge(), hot);

    // The drop-down list: no line in the window's image where it lies, and a see-through
    // layered window once it opens.
    COMBOBOXINFO info{sizeof info};
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    HWND drop = info.hwndList;
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Pump(20);
    ASSERT_TRUE(IsWindowVisible(drop));
    RECT dropRect;
    GetWindowRect(drop, &dropRect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&dropRect), 2);
    // The composite pixel under the open drop-down's left edge is sampled before painting its
    // frame, so the frame paint can be shown to leave it unchanged.
    const COLORREF before = PixelAt(w.composite, dropRect.left, (dropRect.top + dropRect.bottom) / 2);
    PaintListFrame(drop, true, true);
    EXPECT_EQ(PixelAt(w.composite, dropRect.left, (dropRect.top + dropRect.bottom) / 2), before);
    HDC dc = GetDC(drop);
    // The stage window answers WM_CTLCOLORLISTBOX for the drop-down list with a brush.
    LRESULT brush =
        SendMessageW(window, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(drop));
    ReleaseDC(drop, dc);
    EXPECT_NE(brush, 0);
    BYTE opacity = 0;
    DWORD flags = 0;
    // The open drop-down becomes a layered window with an opacity of 220.
    EXPECT_TRUE(GetWindowLongW(drop, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(GetLayeredWindowAttributes(drop, nullptr, &opacity, &flags));
    EXPECT_EQ(opacity, 220);
    const auto& lists = Engine().dropListWindows;
    // The drop-down list is registered exactly once with the engine.
    EXPECT_EQ(std::count(lists.begin(), lists.end(), drop), 1);
    // The drop-down is closed again so teardown does not destroy the window with it open.
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(SkinListsTest, WindowRowsRedrawListsOnSelectionAndTreesOnExpansion) {
    HWND list = ListBox(40, 40, 220, 150, 5);
    HWND tree = Tree(300, 40, 200, 150, 3);
    Skin();
    struct Case {
        const char* what;
        HWND control;
        UINT msg;
        UINT code;
        bool redraws;
    } cases[] = {
        {"LBN_SELCHANGE", list, WM_COMMAND, LBN_SELCHANGE, true},
        {"LBN_SELCANCEL", list, WM_COMMAND, LBN_SELCANCEL, true},
        {"LBN_DBLCLK", list, WM_COMMAND, LBN_DBLCLK, false},
        {"TVN_ITEMEXPANDINGW", tree, WM_NOTIFY, TVN_ITEMEXPANDINGW, true},
        {"TVN_ITEMEXPANDEDW", tree, WM_NOTIFY, TVN_ITEMEXPANDEDW, true},
        {"TVN_ITEMEXPANDINGA", tree, WM_NOTIFY, TVN_ITEMEXPANDINGA, true},
        {"TVN_ITEMEXPANDEDA", tree, WM_NOTIFY, TVN_ITEMEXPANDEDA, true},
        {"TVN_SELCHANGEDW", tree, WM_NOTIFY, TVN_SELCHANGEDW, false},
    };
    for (const Case& c : cases) {
        // Clearing the update region first means any region left afterwards was caused by the
        // notification.
        ValidateRect(c.control, nullptr);
        if (c.msg == WM_COMMAND) {
            // WM_COMMAND carries the notification code in the high word of wParam and the control
            // in lParam, as a list box sends it.
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(0, c.code), reinterpret_cast<LPARAM>(c.control));
        } else {
            NMTREEVIEWW notice{};
            // The header names the tree as sender with id 0; the rest of the notice stays zeroed.
            notice.hdr = {c.control, 0, c.code};
            SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
        }
        // Selection changes and cancels repaint a list box, but a double click does not; for trees
        // both ANSI and wide expand notifications repaint, and a selection change does not.
        EXPECT_EQ(GetUpdateRect(c.control, nullptr, FALSE) != FALSE, c.redraws) << c.what;
    }
}

TEST_F(SkinListsTest, HeaderTintsOnlyTheItemUnderTheCursorAndNothingInTheResizeZones) {
    HWND view = ReportView(20, 40, 400, 200, 3);
    Skin();
    HWND header = ListView_GetHeader(view);
    HeaderRecord* r = HeaderRecordOf(header);
    ASSERT_NE(r, nullptr);
    RECT hc;
    GetClientRect(header, &hc);
    // Three pixels above the middle avoids the caption text, which would make tinted and plain
    // cells hard to compare.
    const int y = hc.bottom / 2 - 3; // above the text's middle, where the cell shows its tint
    // Sampling 3 pixels right of each 100-pixel column boundary lands inside each cell.
    auto cell = [&](int item) { return Composite(header, item * 100 + 3, y); };
    PaintHeader(header);
    const COLORREF plain[3] = {cell(0), cell(1), cell(2)};
    // The first two plain cells look alike, so any difference later comes from the tint.
    EXPECT_EQ(plain[0], plain[1]);

    struct Move {
        int x;
        int hot;
    } moves[] = {{50, 1}, {150, 2}, {96, 0}, {104, 0}, {100, 0}, {105, 2}, {94, 1}, {250, 3}, {5, 1}, {4, 0}};
    for (const Move& m : moves) {
        SendMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(m.x, y));
        EXPECT_EQ(r->hotItem, m.hot) << "x " << m.x;
        for (int item = 0; item < 3; ++item) {
            // Only the cell under the cursor differs from its plain picture; all others stay as
            // before.
            if (item + 1 == m.hot) {
                EXPECT_NE(cell(item), plain[item]) << "x " << m.x << " item " << item;
            } else {
                EXPECT_EQ(cell(item), plain[item]) << "x " << m.x << " item " << item;
            }
        }
    }
    EXPECT_EQ(RecordOf(window)->controlHoverFamily, kLastHoveredHeader);
    SendMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(50, y));
    // Leaving the header resets hotItem to 0 and removes the tint.
    SendMessageW(header, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(r->hotItem, 0);
    EXPECT_EQ(cell(0), plain[0]);
    // The last cell reaches the list view's right edge.
    RECT vc;
    GetClientRect(view, &vc);
    // The three columns span 300 pixels of a wider view, so the last cell must be drawn to the
    // view's right edge in its plain colour.
    EXPECT_EQ(Composite(header, vc.right - 3, y), plain[2]);
}

// The header's items are asked again only after a message that may change them: every kind of
// change still reaches the next repaint, which shows what a picture drawn from nothing shows,
// and the repaint puts the header back into the window's image where something drew over it.
TEST_F(SkinListsTest, HeaderRepaintShowsEveryChangeOfItsItemsAndMendsTheWindowImage) {
    HWND view = ReportView(20, 40, 400, 200, 3);
    Skin();
    HWND header = ListView_GetHeader(view);
    HeaderRecord* r = HeaderRecordOf(header);
    ASSERT_NE(r, nullptr);
    RECT hc;
    GetClientRect(header, &hc);
    // Reads the whole header client area from the composite image, row by row.
    auto picture = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < hc.bottom; ++y)
            for (int x = 0; x < hc.right; ++x)
                pixels.push_back(Composite(header, x, y));
        return pixels;
    };
    auto repaint = [&] {
        // FALSE leaves the background unerased, so the header's own paint must produce the whole
        // picture.
        InvalidateRect(header, nullptr, FALSE);
        UpdateWindow(header);
    };
    const struct {
        const char* what;
        void (*change)(HWND view);
    } changes[] = {
        {"renamed",
         [](HWND v) {
             LVCOLUMNW column{};
             column.mask = LVCF_TEXT;
             column.pszText = const_cast<wchar_t*>(L"改名的列");
             SendMessageW(v, LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
         }},
        {"wider", [](HWND v) { SendMessageW(v, LVM_SETCOLUMNWIDTH, 0, 160); }},
        {"column added",
         [](HWND v) {
             LVCOLUMNW column{};
             column.mask = LVCF_TEXT | LVCF_WIDTH;
             column.cx = 60;
             column.pszText = const_cast<wchar_t*>(L"新");
             SendMessageW(v, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
         }},
        {"column gone", [](HWND v) { SendMessageW(v, LVM_DELETECOLUMN, 0, 0); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        repaint();
        const std::vector<COLORREF> before = picture();
        c.change(view);
        repaint();
        const std::vector<COLORREF> repainted = picture();
        EXPECT_NE(before, repainted) << "the change shows";
        // Clearing what the record knows of the items forces the next repaint to rebuild
        // everything, giving the reference picture drawn from nothing.
        r->itemsKnown = false;
        r->drawnFrom.clear();
        repaint();
        EXPECT_EQ(repainted, picture()) << "as drawn from nothing";
    }

    repaint();
    const std::vector<COLORREF> before = picture();
    RECT over = hc;
    MapWindowPoints(header, window, reinterpret_cast<POINT*>(&over), 2);
    // Paints white over the header's area in the composite image only, without touching the header
    // itself.
    FillRect(RecordOf(window)->composite.Dc(), &over, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    repaint();
    EXPECT_EQ(before, picture()) << "the window's image holds the header again";
}

// Wine's own scroll bar drawing is slow, so the frame and the covers are asked on every tenth
// round; a leak of one object per round still shows.
TEST_F(SkinListsTest, GdiAndUserObjectsReturnAfterRepaintsAndRecordsGoWithTheirControls) {
    HWND list = ListBox(20, 20, 200, 180, 100);
    HWND tree = Tree(240, 20, 200, 180, 60);
    HWND view = ReportView(20, 220, 420, 150, 3);
    Skin();
    HDC dc = GetDC(list);
    auto round = [&](int i) {
        // Rounds cycle through the list box, the tree and the view, and the wheel direction
        // alternates, so the controls scroll up and down in turn.
        HWND control = i % 3 == 0 ? list : i % 3 == 1 ? tree : view;
        SendMessageW(control, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(i % 2 ? -WHEEL_DELTA : WHEEL_DELTA)), 0);
        // WM_CTLCOLORLISTBOX is asked every round with the list's DC, so any brush made per answer
        // would show as a leak.
        SendMessageW(window, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list));
        UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
        // Every tenth round also hovers in and out and repaints the frame, covering the hover path
        // and the non-client paint.
        if (i % 10 == 0) {
            SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
            SendMessageW(control, WM_MOUSELEAVE, 0, 0);
            flags |= RDW_FRAME;
        }
        RedrawWindow(control, nullptr, nullptr, flags);
    };
    // Three warm-up rounds touch every control once, so first-use allocations happen before the
    // counts are taken.
    for (int i = 0; i < 3; ++i)
        round(i);
    Pump(10);
    const long gdi = GdiObjectsInUse(), user = UserObjectsInUse();
    for (int i = 0; i < 1000; ++i)
        round(i);
    Pump(10);
    EXPECT_EQ(GdiObjectsInUse(), gdi) << "repaints";
    EXPECT_EQ(UserObjectsInUse(), user);
    ReleaseDC(list, dc);

    const size_t records = LiveControlRecords();
    ScrollCovers* covers = CoversOf(list);
    ASSERT_NE(covers, nullptr);
    HWND cover = covers->vertical;
    DestroyWindow(list);
    DestroyWindow(view);
    // Destroying the list box and the list view frees three records because the view's header goes
    // with it.
    EXPECT_EQ(LiveControlRecords(), records - 3) << "the list box, the list view and its header";
    EXPECT_EQ(ListRecordOf(list), nullptr);
    // The list box's cover window is destroyed with it.
    EXPECT_FALSE(IsWindow(cover));
    EXPECT_EQ(CoversOf(list), nullptr);
}

} // namespace
} // namespace moban::test
