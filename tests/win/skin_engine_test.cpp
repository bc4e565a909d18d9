/*
 * Tests for the skin engine on bare windows of a class registered here, with its default window
 * procedure, so all behaviour comes from the skin. The tests cover applying the skin, caption
 * buttons, backgrounds, maximising, skinned menus, hover fades, shadows, control fades and
 * backgrounds, clipping, containers, colour brushes, record lifetimes and GDI/USER object counts.
 * The fixture starts each test from freshly initialised skin globals and destroys every window
 * made through Make that is still alive. Show paints and pumps, and the first paint builds the
 * composite image that many checks read. Most steps send messages with SendMessageW and then read
 * the SkinWindow record from RecordOf, so each check runs after the handler has returned.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "services/resource_ids.h"
#include "skin/resources_win.h"
#include "gui_counts.h"
#include "main_window_fixture.h"
#include "skin/controls/container_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/statics_win.h"
#include "skin/picture_win.h"
#include "skin/skin_engine_win.h"

namespace moban::test {
namespace {

using namespace moban::skin;

// Registered at most once per process by SetUp and used by every window that Make creates.
constexpr wchar_t kTestClass[] = L"MoBanSkinTestWindow";
// Without the menu option this style gives three caption buttons, Minimize, Maximize and Close, so
// the maximise button is at position 2.
constexpr DWORD kAllButtons = WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// A picture made here: `color` everywhere, or left and right halves.
std::string MakePng(int w, int h, COLORREF left, COLORREF right) {
    // The inner scope ends the Graphics before EncodePng reads the bitmap.
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bitmap);
        Gdiplus::SolidBrush a(Gdiplus::Color(ArgbFromColorref(left))), b(Gdiplus::Color(ArgbFromColorref(right)));
        // The left fill is w / 2 wide and the right one takes w - w / 2 from there, so an odd
        // width gives the extra column to the right: w = 5 gives 2 and 3. Equal colours give one
        // plain picture.
        g.FillRectangle(&a, 0, 0, w / 2, h);
        g.FillRectangle(&b, w / 2, 0, w - w / 2, h);
    }
    return EncodePng(bitmap);
}

COLORREF PixelAt(BackBuffer& buffer, int x, int y) {
    // Takes rows as Width() pixels of 4 bytes with no padding, counting y from the first row in
    // memory: x = 3, y = 2 in a buffer 400 wide is byte (2 * 400 + 3) * 4 = 3212.
    auto* p = static_cast<const BYTE*>(buffer.Bits()) + (static_cast<size_t>(y) * buffer.Width() + x) * 4;
    // The bytes are in blue, green, red order, so bytes 2, 1 and 0 give red, green and blue.
    return RGB(p[2], p[1], p[0]);
}

class SkinEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals are reset before SkinInit, so options set by an earlier test, such as the
        // control alpha, do not reach this one.
        SkinInitGlobals();
        SkinInit();
        WNDCLASSEXW wc = {sizeof wc};
        // The class outlives each test, so registering it again would fail; the lookup skips
        // registration once the class exists.
        if (!GetClassInfoExW(GetModuleHandleW(nullptr), kTestClass, &wc)) {
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            // Windows makes double-click messages only for classes with CS_DBLCLKS.
            wc.style = CS_DBLCLKS;
            wc.lpszClassName = kTestClass;
            RegisterClassExW(&wc);
        }
    }
    void TearDown() override {
        // A test may already have destroyed its windows, or a close may have done so, hence the
        // IsWindow check.
        for (HWND h : windows)
            if (IsWindow(h)) DestroyWindow(h);
        // Lets messages and timers left by the destruction run before the next test starts.
        Pump(20);
    }

    // Every top-level window is kept in `windows` for TearDown; children go with their parents.
    HWND Make(DWORD style = kAllButtons, int x = 100, int y = 100, int w = 400, int h = 300,
              const wchar_t* title = L"测试窗口") {
        HWND hwnd = CreateWindowExW(0, kTestClass, title, style, x, y, w, h, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        windows.push_back(hwnd);
        return hwnd;
    }
    HWND Child(HWND parent, const wchar_t* cls = L"BUTTON") {
        // The child sits at 20, 60 and measures 80 x 24; the clip and container tests rely on
        // these numbers.
        return CreateWindowExW(0, cls, L"按钮", WS_CHILD | WS_VISIBLE, 20, 60, 80, 24, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    void Show(HWND hwnd) {
        // Shows without taking activation, and UpdateWindow paints at once, so the composite
        // exists when Show returns.
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
        Pump(30);
    }

    std::vector<HWND> windows;
};

TEST_F(SkinEngineTest, SkinningMakesOneRecordWithItsPropertiesAndButtons) {
    HWND hwnd = Make();
    auto original = reinterpret_cast<HANDLE>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    SkinOptions options;
    options.menuButton = 1;
    options.captionHeight = 10;
    // Skinning twice must not make a second record or subclass the window again.
    ApplySkin(hwnd, options);
    ApplySkin(hwnd, options);
    // Records are numbered from 1: the only window is 1 both in FindSkinWindow and in the Hw_lbID
    // property.
    ASSERT_EQ(Engine().skinWindows.size(), 1u);
    EXPECT_EQ(FindSkinWindow(hwnd), 1);
    EXPECT_EQ(GetPropW(hwnd, L"Hw_lbID"), reinterpret_cast<HANDLE>(1));
    // Hw_hProc and oldProc both keep the procedure the window had before skinning.
    EXPECT_EQ(GetPropW(hwnd, L"Hw_hProc"), original);
    SkinWindow* w = RecordOf(hwnd);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->oldProc, reinterpret_cast<WNDPROC>(original));
    // The 10 asked for is not kept; the record holds 25.
    EXPECT_EQ(w->captionHeight, 25);
    EXPECT_EQ(w->framed, 1);
    EXPECT_EQ(w->minTrack.cx, 200);
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // Skinning adds WS_SYSMENU and leaves WS_CLIPCHILDREN off.
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_CLIPCHILDREN);
    // The menu option and the two boxes give Menu, Minimize, Maximize and Close, in that order.
    ASSERT_EQ(w->captionButtons.size(), 4u);
    EXPECT_EQ(w->captionButtons[0].kind, CaptionKind::Menu);
    EXPECT_EQ(w->captionButtons[3].kind, CaptionKind::Close);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The strip ends at the client's right edge, 122 wide and 22 high: a client 400 wide gives x =
    // 279.
    EXPECT_EQ(w->buttonStrip, (IRect{rc.right - 121, 0, 122, 22}));
    // Tooltip texts are counted from 1 like the buttons: 2 is minimise and 3 is maximise.
    EXPECT_EQ(w->tooltip.Count(), 4);
    EXPECT_EQ(w->tooltip.Text(2), L"最小化");
    EXPECT_EQ(w->tooltip.Text(3), L"最大化");
    // The first paint builds the images; the background snapshot is published.
    Show(hwnd);
    // The composite is built only by the first paint.
    EXPECT_TRUE(w->composite);
    // CK_Ggcj publishes the DC of the background snapshot.
    EXPECT_EQ(GetPropW(hwnd, L"CK_Ggcj"), static_cast<HANDLE>(w->backgroundSnapshot.Dc()));
    EXPECT_EQ(w->dirty, 0);
    // Unskinned on destruction: the window procedure and properties go with the record.
    DestroyWindow(hwnd);
    // Destroying the window is enough to drop its record; no explicit unskinning is needed.
    EXPECT_TRUE(Engine().skinWindows.empty());
}

TEST_F(SkinEngineTest, ButtonsFollowTheStyleAndTheOptions) {
    struct Case {
        DWORD style;
        int help, menu, noClose, framed;
        std::vector<CaptionKind> kinds;
    } cases[] = {
        {WS_POPUP, 0, 0, 0, 1, {CaptionKind::Close}},
        {WS_POPUP, 1, 1, 0, 1, {CaptionKind::Help, CaptionKind::Menu, CaptionKind::Close}},
        {WS_POPUP | WS_MINIMIZEBOX, 0, 1, 0, 1, {CaptionKind::Menu, CaptionKind::Minimize, CaptionKind::Close}},
        {kAllButtons, 0, 0, 1, 1, {CaptionKind::Minimize, CaptionKind::Maximize}},
        {WS_POPUP, 0, 0, 0, 0, {}},
    };
    // Help, Menu, Minimize, Maximize and Close keep that order; noCloseButton drops Close, and
    // framed = 0 gives no buttons even for Close.
    for (const Case& c : cases) {
        HWND hwnd = Make(c.style);
        SkinOptions o;
        o.helpButton = c.help;
        o.menuButton = c.menu;
        o.noCloseButton = c.noClose;
        o.framed = c.framed;
        ApplySkin(hwnd, o);
        SkinWindow* w = RecordOf(hwnd);
        ASSERT_NE(w, nullptr);
        std::vector<CaptionKind> kinds;
        for (const CaptionButton& b : w->captionButtons)
            kinds.push_back(b.kind);
        // The message prints the case's style and options so a failing case can be found.
        EXPECT_EQ(kinds, c.kinds) << c.style << " " << c.help << c.menu << c.noClose << c.framed;
        DestroyWindow(hwnd);
    }
}

TEST_F(SkinEngineTest, DestroyingTheFirstOfThreeRenumbersWindowsAndControls) {
    HWND h[3];
    HWND controls[3];
    for (int i = 0; i < 3; ++i) {
        h[i] = Make();
        controls[i] = Child(h[i]);
        ApplySkin(h[i]);
        // Each control is registered to its own window, and Hw_FuID holds that window's number, i
        // + 1.
        EXPECT_EQ(RegisterSkinnedControl(controls[i], ControlFamily::Buttons), 1);
        EXPECT_EQ(GetPropW(controls[i], L"Hw_FuID"), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(i + 1)));
    }
    // Registering again still reports 1 but adds no second entry to the button list.
    EXPECT_EQ(RegisterSkinnedControl(controls[1], ControlFamily::Buttons), 1); // already registered
    EXPECT_EQ(RecordOf(h[1])->buttons.size(), 1u);
    // Registration also sets Kj_Jzzts, which here holds RGB(96, 96, 96).
    EXPECT_EQ(GetPropW(controls[0], L"Kj_Jzzts"), reinterpret_cast<HANDLE>(RGB(96, 96, 96)));
    // Removing window 1 must renumber the other two, in their own properties and in their
    // controls'.
    DestroyWindow(h[0]);
    ASSERT_EQ(Engine().skinWindows.size(), 2u);
    for (int i = 1; i < 3; ++i) {
        // The window that was number i + 1 is now i, and its record still points to it.
        EXPECT_EQ(GetPropW(h[i], L"Hw_lbID"), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(i)));
        EXPECT_EQ(GetPropW(controls[i], L"Hw_FuID"), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(i)));
        EXPECT_EQ(FindSkinWindow(h[i]), i);
        EXPECT_EQ(FindOwnerSkinWindow(controls[i]), i);
        EXPECT_EQ(RecordOf(h[i])->window, h[i]);
    }
    // A window in no skinned window gives 0.
    EXPECT_EQ(FindOwnerSkinWindow(GetDesktopWindow()), 0);
}

TEST_F(SkinEngineTest, ControlOptions) {
    // With only the first argument, alpha is 160, transparency 0 and trackbarStyle 1.
    SkinSetControlOptions(1);
    EXPECT_EQ(SkinGlobals().controlAlpha, 160);
    EXPECT_EQ(SkinGlobals().controlTransparency, 0);
    EXPECT_EQ(SkinGlobals().trackbarStyle, 1);
    // Giving an alpha of 200 stores it and sets transparency to 1.
    SkinSetControlOptions(1, 200);
    EXPECT_EQ(SkinGlobals().controlAlpha, 200);
    EXPECT_EQ(SkinGlobals().controlTransparency, 1);
    // The first argument 0 clears skinControlsEnabled and the third clears trackbarStyle.
    SkinSetControlOptions(0, 200, 0);
    EXPECT_EQ(SkinGlobals().skinControlsEnabled, 0);
    EXPECT_EQ(SkinGlobals().trackbarStyle, 0);
}

TEST_F(SkinEngineTest, BackgroundColourThemeAndPictureRules) {
    HWND hwnd = Make();
    ApplySkin(hwnd);
    Show(hwnd);
    SkinWindow* w = RecordOf(hwnd);

    SkinBackground colour;
    colour.color = RGB(10, 120, 200);
    colour.theme = 0;
    // A colour with theme 0 drops any picture, sets the theme colour to 0 and repaints the shown
    // window at once.
    EXPECT_EQ(ApplyBackground(colour), BackgroundResult::Applied);
    EXPECT_TRUE(SkinGlobals().backgroundPicture.empty());
    EXPECT_EQ(SkinGlobals().themeColor, 0u);
    EXPECT_EQ(PixelAt(w->composite, 200, 150), RGB(10, 120, 200)); // repainted at once
    // With no theme given, the theme colour becomes 0xDDCA22.
    colour.theme.reset();
    ApplyBackground(colour);
    EXPECT_EQ(SkinGlobals().themeColor, 0xDDCA22u);
    // Theme -1 takes the theme colour from the background colour itself.
    colour.theme = -1;
    colour.color = RGB(1, 2, 3);
    ApplyBackground(colour);
    EXPECT_EQ(SkinGlobals().themeColor, RGB(1, 2, 3));

    // A picture narrower than the window in mode 0: faded edges, then its edge colour.
    SkinBackground picture;
    // A picture 100 x 80 in a 400 x 300 window: red on the left half, blue on the right.
    picture.picture = MakePng(100, 80, RGB(200, 0, 0), RGB(0, 0, 200));
    picture.mode = 0;
    picture.theme = -1;
    EXPECT_EQ(ApplyBackground(picture), BackgroundResult::Applied);
    // The right edge is blue, and both the background colour and the theme colour come from it.
    EXPECT_EQ(*SkinGlobals().backgroundColor, RGB(0, 0, 200));
    EXPECT_EQ(SkinGlobals().themeColor, RGB(0, 0, 200));
    // Mode 0 stores a newly encoded PNG with faded edges, not the bytes passed in.
    EXPECT_EQ(SkinGlobals().backgroundPicture.substr(0, 4), "\x89PNG");
    EXPECT_NE(SkinGlobals().backgroundPicture, *picture.picture);
    // 30, 40 lies in the picture's red half, while 300, 200 lies beyond the picture and shows the
    // edge colour.
    EXPECT_EQ(PixelAt(w->composite, 30, 40), RGB(200, 0, 0));
    EXPECT_EQ(PixelAt(w->composite, 300, 200), RGB(0, 0, 200));
    // Mode 3 keeps the bytes as they are.
    picture.mode = 3;
    ApplyBackground(picture);
    EXPECT_EQ(SkinGlobals().backgroundPicture, *picture.picture);
    EXPECT_EQ(SkinGlobals().backgroundMode, 3);

    // Pictures that cannot be used change nothing.
    const std::string before = SkinGlobals().backgroundPicture;
    std::string jpeg = LoadResourceBytes(IDR_BACKGROUND_JPG);
    // A PNG signature and an IHDR declaring 10000 x 10000, followed only by zeros.
    std::string huge = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string("\0\0\x27\x10\0\0\x27\x10", 8) +
                       std::string(64, '\0'); // 10000 x 10000
    // Text, a JPEG cut to a fiftieth of its length and the oversized header are all refused, and
    // the stored picture stays as it was.
    for (const std::string& bad : {std::string("not a picture"), jpeg.substr(0, jpeg.size() / 50), huge}) {
        SkinBackground b;
        b.picture = bad;
        b.theme = 0;
        EXPECT_EQ(ApplyBackground(b), BackgroundResult::PictureUnusable);
        EXPECT_EQ(SkinGlobals().backgroundPicture, before);
    }
    SkinBackground nothing;
    // Neither a colour nor a picture: nothing to apply.
    EXPECT_EQ(ApplyBackground(nothing), BackgroundResult::NothingGiven);
}

TEST_F(SkinEngineTest, WindowPictureOnlyForSkinnedWindowsWithBytes) {
    HWND plain = Make();
    HWND skinned = Make();
    ApplySkin(skinned);
    std::string png = MakePng(120, 40, RGB(0, 200, 0), RGB(0, 200, 0));
    // An unskinned window and empty bytes are both refused with 0, and nothing is stored.
    EXPECT_EQ(SetWindowBackground(plain, png, 0), 0);
    EXPECT_EQ(SetWindowBackground(skinned, "", 0), 0);
    EXPECT_TRUE(WindowBackgroundOf(skinned).empty());
    EXPECT_EQ(SetWindowBackground(skinned, png, 0), 1);
    SkinWindow* w = RecordOf(skinned);
    // The picture is green all over, so its own colour is green; the window is marked for a full
    // render.
    EXPECT_EQ(w->ownColor, RGB(0, 200, 0));
    EXPECT_EQ(w->ownPictureMode, 0);
    EXPECT_EQ(w->dirty, 1);
    EXPECT_EQ(WindowBackgroundOf(skinned).substr(0, 4), "\x89PNG");
    Show(skinned);
    // 300, 200 lies beyond the 120 x 40 picture and is filled with the window's own colour.
    EXPECT_EQ(PixelAt(w->composite, 300, 200), RGB(0, 200, 0)); // own colour beyond the picture
}

TEST_F(SkinEngineTest, MaximiseAndRestoreThroughTheButtonAndTheSystemMenu) {
    HWND hwnd = Make();
    ApplySkin(hwnd);
    Show(hwnd);
    SkinWindow* w = RecordOf(hwnd);
    const int max = 2; // minimise, maximise, close
    ASSERT_EQ(w->captionButtons[max - 1].kind, CaptionKind::Maximize);
    w->dirty = 0;
    // Pressing updates the record and swaps the tooltip to 还原 before returning; the zoom itself
    // comes later, so the test waits for it for up to two seconds.
    PressCaptionButton(*w, max);
    EXPECT_EQ(w->maximized, 1);
    EXPECT_EQ(w->dirty, 1);
    EXPECT_EQ(w->tooltip.Text(max), L"还原");
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(hwnd) != 0; }, 2000));
    Pump(30);
    // The paint that follows the zoom clears dirty.
    EXPECT_EQ(w->dirty, 0); // the next paint rendered it whole
    PressCaptionButton(*w, max);
    EXPECT_EQ(w->maximized, 0);
    EXPECT_EQ(w->tooltip.Text(max), L"最大化");
    ASSERT_TRUE(PumpUntil([&] { return !IsZoomed(hwnd); }, 2000));

    w->dirty = 0;
    // The system menu path updates the record too, and the window is already zoomed when
    // SendMessageW returns.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(w->maximized, 1);
    EXPECT_EQ(w->tooltip.Text(max), L"还原");
    EXPECT_TRUE(IsZoomed(hwnd));
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(w->maximized, 0);
    EXPECT_EQ(w->dirty, 1);
    EXPECT_EQ(w->tooltip.Text(max), L"最大化");
    // Minimising is tracked in its own field, apart from maximized.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(w->minimized, 1);
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(w->minimized, 0);
}

TEST_F(SkinEngineTest, CaptionDoubleClickMaximisesOnlyResizableWindows) {
    HWND fixed = Make();
    SkinOptions o;
    o.resizable = 0;
    ApplySkin(fixed, o);
    // y = 10 is in the caption, but a window that is not resizable does not maximise.
    SendMessageW(fixed, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 10));
    EXPECT_EQ(RecordOf(fixed)->maximized, 0);
    HWND sizable = Make();
    ApplySkin(sizable);
    // y = 40 is below the caption, so nothing happens there.
    SendMessageW(sizable, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 40));
    EXPECT_EQ(RecordOf(sizable)->maximized, 0); // below the caption
    SendMessageW(sizable, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 10));
    EXPECT_EQ(RecordOf(sizable)->maximized, 1);
}

TEST_F(SkinEngineTest, SkinnedMenuCommandsReachTheirHandler) {
    HWND hwnd = Make();
    ApplySkin(hwnd);
    std::vector<int> items;
    HMENU menu = CreatePopupMenu();
    HMENU silent = CreatePopupMenu();
    // Menus are numbered from 1 in the order they are registered; a null handler is accepted.
    EXPECT_EQ(RegisterSkinnedMenu(menu, [&](int item) { items.push_back(item); }), 1);
    EXPECT_EQ(RegisterSkinnedMenu(silent, nullptr), 2);
    // 10003 reaches menu 1's handler as item 3; 20003 goes to a menu with no handler, 30001 to a
    // menu number that was never given, and a bare 3 to no menu, so only the first is recorded.
    SendMessageW(hwnd, WM_COMMAND, 10003, 0);
    SendMessageW(hwnd, WM_COMMAND, 20003, 0); // a menu without handler
    SendMessageW(hwnd, WM_COMMAND, 30001, 0); // no such menu
    SendMessageW(hwnd, WM_COMMAND, 3, 0);
    EXPECT_EQ(items, std::vector<int>{3});
    DestroyMenu(menu);
    DestroyMenu(silent);
}

TEST_F(SkinEngineTest, MenuButtonCallsItsRoutineAndCloseAsksTheQuery) {
    HWND hwnd = Make(WS_POPUP);
    SkinOptions o;
    o.menuButton = 1;
    ApplySkin(hwnd, o);
    Show(hwnd);
    int calls = 0;
    SetMenuButtonHandler(hwnd, [&] { ++calls; });
    SkinWindow* w = RecordOf(hwnd);
    // With WS_POPUP and the menu option there are two buttons, and button 0 is Menu.
    const FRect r = w->captionButtons[0].rect;
    // The move comes before the press, as in a real click, and all three messages go to the same
    // point.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(int(r.x) + 5, 5));
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(int(r.x) + 5, 5));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(int(r.x) + 5, 5));
    EXPECT_EQ(calls, 1);
    int answer = 0;
    SetCloseQuery(hwnd, [&] { return answer; });
    // The query answers 0, so the close is refused and the window stays.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    answer = 1;
    // An answer of 1 lets the close destroy the window.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(SkinEngineTest, HoverFadesInAndOutOverTheButtons) {
    HWND hwnd = Make();
    ApplySkin(hwnd);
    Show(hwnd);
    SkinWindow* w = RecordOf(hwnd);
    // Buttons are counted from 1 here; the point lies 4 pixels inside the button's left edge and 6
    // down.
    auto at = [&](int i) { return MAKELPARAM(int(w->captionButtons[size_t(i - 1)].rect.x) + 4, 6); };
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, at(1));
    // The hover starts the fade timer and marks button 1, both in the record and in the globals.
    SendMessageW(hwnd, WM_MOUSEHOVER, 0, at(1));
    EXPECT_EQ(w->mouseInside, 1);
    EXPECT_EQ(w->fadeTimer, 1);
    EXPECT_EQ(w->hoveredButton, 1);
    EXPECT_EQ(SkinGlobals().hoveredCaptionButton, 1);
    for (int i = 0; i < 4; ++i)
        SendMessageW(hwnd, WM_TIMER, reinterpret_cast<WPARAM>(hwnd), 0);
    EXPECT_EQ(w->fadeIn.step, 4);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, at(2));
    // Moving to button 2 hands button 1 to the fade-out and starts a fade-in on button 2.
    EXPECT_EQ(w->fadeOut.button, 1);
    EXPECT_EQ(w->fadeIn.button, 2);
    for (int i = 0; i < 8; ++i)
        SendMessageW(hwnd, WM_TIMER, reinterpret_cast<WPARAM>(hwnd), 0);
    EXPECT_EQ(w->fadeIn.step, 8);
    EXPECT_EQ(w->fadeOut.step, 8);
    // Leaving: the lit button fades out and the timer stops once that is done.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 150));
    // Leaving puts the lit button into the fade-out, and no button stays hovered.
    SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(w->fadeOut.button, 2);
    EXPECT_EQ(w->hoveredButton, 0);
    for (int i = 0; i < 8; ++i)
        SendMessageW(hwnd, WM_TIMER, reinterpret_cast<WPARAM>(hwnd), 0);
    // Once the fade-out is done, the timer stops and the fade-out slot is cleared.
    EXPECT_EQ(w->fadeTimer, 0);
    EXPECT_EQ(w->fadeOut.button, 0);
    // A lit button differs from its resting picture, and returns to it.
    BackBuffer rest;
    ASSERT_TRUE(rest.EnsureDib(40, 18));
    // A last argument of 0 draws the resting picture; 26 x 18 of it is copied from one pixel left
    // of the button.
    DrawCaptionButton(*w, 1, false, false, 0);
    const int x = int(w->captionButtons[0].rect.x) - 1;
    BitBlt(rest.Dc(), 0, 0, 26, 18, w->composite.Dc(), x, 0, SRCCOPY);
    // 240 draws the button lit, which must change pixel 3, 3; drawing with 0 again must restore
    // it.
    DrawCaptionButton(*w, 1, false, false, 240);
    EXPECT_NE(PixelAt(w->composite, x + 3, 3), PixelAt(rest, 3, 3));
    DrawCaptionButton(*w, 1, false, false, 0);
    EXPECT_EQ(PixelAt(w->composite, x + 3, 3), PixelAt(rest, 3, 3));
}

TEST_F(SkinEngineTest, ShadowFollowsItsOwnerAndHidesWithIt) {
    HWND hwnd = Make(kAllButtons, 100, 100, 300, 200);
    ApplySkin(hwnd);
    Show(hwnd);
    ShadowOptions o;
    o.depth = 15;
    o.opacity = 20;
    // A window that is not skinned gets no shadow.
    EXPECT_EQ(AttachShadow(Make(), o), 0); // not skinned
    EXPECT_EQ(AttachShadow(hwnd, o), 1);
    HWND shadow = ShadowOf(hwnd);
    ASSERT_NE(shadow, nullptr);
    auto rect = [](HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return r;
    };
    RECT s = rect(shadow);
    // The shadow is the owner grown by the depth on every side: 100 - 15 = 85, and 300 + 2 * 15 =
    // 330 by 200 + 2 * 15 = 230.
    EXPECT_EQ(s.left, 85);
    EXPECT_EQ(s.top, 85);
    EXPECT_EQ(s.right - s.left, 330);
    EXPECT_EQ(s.bottom - s.top, 230);
    // Transparent and layered, so the shadow takes no mouse input.
    EXPECT_TRUE(GetWindowLongW(shadow, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_TRUE(GetWindowLongW(shadow, GWL_EXSTYLE) & WS_EX_LAYERED);
    // The properties hold the owner, the depth and the opacity; Yyck_yyWz also holds 15 here.
    EXPECT_EQ(GetPropW(shadow, L"Yyck_Glck"), static_cast<HANDLE>(hwnd));
    EXPECT_EQ(GetPropW(shadow, L"Yyck_yysd"), reinterpret_cast<HANDLE>(15));
    EXPECT_EQ(GetPropW(shadow, L"Yyck_Tmd"), reinterpret_cast<HANDLE>(20));
    EXPECT_EQ(GetPropW(shadow, L"Yyck_yyWz"), reinterpret_cast<HANDLE>(15));

    // Nothing under the box itself; a dark halo along its edges.
    BackBuffer picture;
    ASSERT_TRUE(RenderShadowPicture(shadow, picture));
    auto alpha = [&](int x, int y) {
        return static_cast<const BYTE*>(picture.Bits())[(static_cast<size_t>(y) * picture.Width() + x) * 4 + 3];
    };
    // The box spans 15 to 315 across and 15 to 215 down the picture; these points lie inside it
    // and must be fully clear.
    for (POINT p : {POINT{20, 20}, POINT{165, 115}, POINT{310, 210}, POINT{30, 200}})
        EXPECT_EQ(alpha(p.x, p.y), 0);
    // 219 lies below the box's bottom edge at 215, and 318 lies right of its right edge at 315.
    EXPECT_GT(alpha(165, 219), 0); // below the box, where the lowered shape shows
    EXPECT_GT(alpha(318, 115), 0);
    EXPECT_EQ(alpha(0, 0), 0);

    // Moving the owner to 200, 150 moves the shadow to 185, 135.
    SetWindowPos(hwnd, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    s = rect(shadow);
    EXPECT_EQ(s.left, 185);
    EXPECT_EQ(s.top, 135);
    // Resizing to 320 x 240 resizes the shadow to 350 x 270.
    SetWindowPos(hwnd, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s = rect(shadow);
    EXPECT_EQ(s.right - s.left, 350);
    EXPECT_EQ(s.bottom - s.top, 270);

    ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shadow));
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(shadow));
    // A maximised owner hides its shadow, and restoring shows it again.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_FALSE(IsWindowVisible(shadow));
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsWindowVisible(shadow));
    // Closing the owner destroys the shadow as well.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(shadow));
}

// Destroying a window in the middle of its caption fade, its shadow's move or a control's
// fade-in leaves nothing behind that a later timer could reach.
TEST_F(SkinEngineTest, DestroyedMidFadeOrMidMoveLeavesNothingBehind) {
    // Round 0 fades the window, round 1 fades the child, and round 2 also moves the window and
    // destroys the shadow first.
    for (int round = 0; round < 3; ++round) {
        HWND hwnd = Make();
        ApplySkin(hwnd);
        Show(hwnd);
        AttachShadow(hwnd);
        SkinWindow* w = RecordOf(hwnd);
        // A move over the first button and one tick leave a caption fade half done.
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(int(w->captionButtons[0].rect.x) + 3, 5));
        SendMessageW(hwnd, WM_TIMER, reinterpret_cast<WPARAM>(hwnd), 0);
        HWND child = Child(hwnd);
        BackBuffer picture;
        ComposeControlBackground(child, picture);
        // The fade takes the source DC and its bitmap over.
        HDC handedOver = CreateCompatibleDC(nullptr);
        // The bitmap is made compatible with the control picture's DC, 80 x 24 like the child.
        SelectObject(handedOver, CreateCompatibleBitmap(picture.Dc(), 80, 24));
        StartFadeIn(round == 1 ? child : hwnd, 0, 0, 80, 24, handedOver, 0, 0);
        ASSERT_EQ(RunningFades(), 1u);
        // One tick leaves the fade running when the window goes.
        FadeTick(CurrentFadeTimer());
        if (round == 2) {
            HWND shadow = ShadowOf(hwnd);
            SetWindowPos(hwnd, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            DestroyWindow(shadow);
        }
        DestroyWindow(hwnd);
        Pump(120); // any timer left would fire now
        EXPECT_EQ(RunningFades(), 0u);
        // A type of 0 means the handed-over DC was deleted with the fade.
        EXPECT_EQ(GetObjectType(handedOver), 0u);
        EXPECT_TRUE(Engine().skinWindows.empty());
    }
}

TEST_F(SkinEngineTest, ControlFadeInEndsAfterTenTicksAtFullOpacity) {
    HWND hwnd = Make();
    ApplySkin(hwnd);
    Show(hwnd);
    BackBuffer destination;
    ASSERT_TRUE(destination.EnsureDib(10, 10));
    // 400 bytes are 10 x 10 pixels of 4 bytes: all black.
    memset(destination.Bits(), 0, 400);
    HDC source = CreateCompatibleDC(nullptr);
    // A negative height makes a top-down 10 x 10 DIB of 32 bits.
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), 10, -10, 1, 32, BI_RGB}};
    void* bits = nullptr;
    HBITMAP white = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    memset(bits, 0xFF, 400);
    SelectObject(source, white);
    StartFadeIn(hwnd, 0, 0, 10, 10, source, 0, 0, destination.Dc());
    UINT_PTR timer = CurrentFadeTimer();
    std::vector<int> reds;
    while (RunningFades()) {
        // Clearing before each tick makes each reading show only that tick's opacity over black.
        memset(destination.Bits(), 0, 400);
        FadeTick(timer);
        reds.push_back(GetRValue(PixelAt(destination, 5, 5)));
    }
    // Ten ticks, from 25 to 250 in red.
    ASSERT_EQ(reds.size(), 10u);
    EXPECT_EQ(reds.front(), 25);
    EXPECT_EQ(reds.back(), 250);
    // A second fade ends the first where it stands.
    StartFadeIn(hwnd, 0, 0, 1, 1, CreateCompatibleDC(nullptr), 0, 0, destination.Dc());
    StartFadeIn(hwnd, 0, 0, 1, 1, CreateCompatibleDC(nullptr), 0, 0, destination.Dc());
    // The first fade ended when the second began, so only one runs.
    EXPECT_EQ(RunningFades(), 1u);
    // Stops the remaining fade so no timer outlives the test.
    CancelFades();
}

TEST_F(SkinEngineTest, ControlBackgroundComesFromTheWindowImage) {
    HWND hwnd = Make();
    ApplySkin(hwnd);
    SkinBackground colour;
    colour.color = RGB(30, 60, 90);
    ApplyBackground(colour);
    Show(hwnd);
    HWND child = Child(hwnd);
    BackBuffer behind;
    ComposeControlBackground(child, behind);
    ASSERT_EQ(behind.Width(), 80);
    // The child's background is taken from the window image, here the plain colour.
    EXPECT_EQ(PixelAt(behind, 40, 12), RGB(30, 60, 90));
    // A control in no skinned window is painted over black.
    HWND lone = Make(WS_POPUP);
    HWND orphan = Child(lone);
    ComposeControlBackground(orphan, behind);
    // The orphan's window is not skinned, so its background is black.
    EXPECT_EQ(PixelAt(behind, 40, 12), RGB(0, 0, 0));
    // Committing a control's picture leaves its visible children alone in the composite.
    HWND panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 150, 100, 100, 60, hwnd, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    // The inner static covers 160 to 180 across and 110 to 130 down in window coordinates.
    HWND inner = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, panel, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(inner, nullptr);
    RegisterSkinnedControl(panel, ControlFamily::Statics);
    BackBuffer red;
    ASSERT_TRUE(red.EnsureDib(100, 60));
    // 6000 pixels are the 100 x 60 panel; 0xFF0000 is red in blue, green, red byte order.
    for (int i = 0; i < 6000; ++i)
        static_cast<DWORD*>(red.Bits())[i] = 0xFF0000;
    CommitToWindowCache(panel, red.Dc());
    SkinWindow* w = RecordOf(hwnd);
    // 152, 102 is on the panel and takes the red; 165, 115 is on the inner child and keeps the
    // window colour.
    EXPECT_EQ(PixelAt(w->composite, 152, 102), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(w->composite, 165, 115), RGB(30, 60, 90));
}

// The children's rectangles are kept between paints: the clip must still follow children
// made, moved, hidden and destroyed after it was first built.
TEST_F(SkinEngineTest, ClipWithoutChildrenFollowsTheChildrenAfterTheFirstPaint) {
    HWND hwnd = Make();
    ApplySkin(hwnd);
    Show(hwnd);
    HWND first = Child(hwnd); // 20, 60, 80 x 24
    BackBuffer target;
    ASSERT_TRUE(target.EnsureDib(400, 300));
    auto visible = [&](int x, int y) {
        // A new ChildlessDc is built for each point, so every check reads the children as they are
        // at that moment.
        ChildlessDc dc(hwnd, target.Dc());
        return PtVisible(dc.Get(), x, y) != FALSE;
    };
    // 30, 70 lies on the first child, at 20, 60 and 80 x 24.
    EXPECT_FALSE(visible(30, 70));
    EXPECT_TRUE(visible(210, 160));
    HWND second = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 200, 150, 50, 50, hwnd, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    // A child made after the first paint is excluded too.
    EXPECT_FALSE(visible(210, 160));
    MoveWindow(second, 300, 150, 50, 50, FALSE);
    EXPECT_TRUE(visible(210, 160));
    EXPECT_FALSE(visible(310, 160));
    ShowWindow(second, SW_HIDE);
    EXPECT_TRUE(visible(310, 160));
    DestroyWindow(first);
    EXPECT_TRUE(visible(30, 70));
    // The given DC's clip is as it was once the DC is let go.
    EXPECT_EQ(GetClipRgn(target.Dc(), RegionOwner(CreateRectRgn(0, 0, 0, 0)).Get()), 0);
}

// A group box draws nothing inside itself: registered as a container, it paints the
// window's image there, with its frame and caption, on screen and into that image.
TEST_F(SkinEngineTest, GroupBoxContainerPaintsTheSkinInsideItsFrame) {
    HWND hwnd = Make();
    ApplySkin(hwnd);
    SkinBackground colour;
    colour.color = RGB(200, 210, 220);
    ApplyBackground(colour);
    HWND group = CreateWindowExW(0, L"BUTTON", L"分组", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 100, 100, 180, 80, hwnd,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    RegisterContainer(group);
    Show(hwnd);
    RedrawWindow(group, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Pumping lets the group box's paint finish before the images are read.
    Pump(30);
    SkinWindow* w = RecordOf(hwnd);
    ASSERT_NE(w, nullptr);
    const int index = ContainerIndexOf(*w, group);
    // Containers are counted from 1 in the record's customWindows.
    ASSERT_GE(index, 1);
    EXPECT_EQ(w->customWindows[static_cast<size_t>(index - 1)].kind, ContainerKind::GroupBox);
    // 190, 150 is the middle of the group box, at 100, 100 and 180 x 80.
    const COLORREF ground = PixelAt(w->backgroundSnapshot, 190, 150);
    BackBuffer picture;
    PaintContainerPicture(group, picture);
    ASSERT_EQ(picture.Width(), 180);
    EXPECT_EQ(PixelAt(picture, 90, 50), ground) << "inside the frame";
    // The frame is drawn over the ground at its left edge.
    EXPECT_NE(PixelAt(picture, 0, 40), ground) << "the frame's left edge";
    EXPECT_EQ(PixelAt(w->composite, 190, 150), ground);
    WindowDc screen(hwnd);
    EXPECT_EQ(GetPixel(screen.Get(), 190, 150), ground) << "not left unpainted";
    // A push button is no container of its own.
    HWND button = Child(hwnd);
    RegisterContainer(button);
    PaintContainerPicture(button, picture);
    // The button's picture is only the window image behind it: its 0, 12 is the window's 20, 72.
    EXPECT_EQ(PixelAt(picture, 0, 12), PixelAt(w->backgroundSnapshot, 20, 72));
    DestroyWindow(group);
    EXPECT_FALSE(IsRegisteredContainer(group));
}

// A label and a group box (no family takes them in a plain window) keep their brush in their
// properties, an edit in its record while its veil stays the same; a new brush deletes the
// old one either way, and the last one goes with the control.
TEST_F(SkinEngineTest, ColourMessagesGiveAPatternOfTheSkinAndReplaceTheOldBrush) {
    // Enables skinned controls with alpha 200 before any control is made.
    SkinSetControlOptions(1, 200, 0);
    HWND hwnd = Make();
    // The controls exist before ApplySkin, so the skin takes them in as they are.
    auto make = [&](const wchar_t* cls, DWORD style, int y) {
        return CreateWindowExW(0, cls, L"标签", WS_CHILD | WS_VISIBLE | style, 20, y, 120, 40, hwnd, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    };
    struct Case {
        const char* what;
        HWND control;
        UINT msg;
        bool hasRecord;
    };
    const Case cases[] = {
        {"label", make(L"STATIC", 0, 60), WM_CTLCOLORSTATIC, false},
        {"group box", make(L"BUTTON", BS_GROUPBOX, 110), WM_CTLCOLORSTATIC, false},
        {"edit", make(L"EDIT", WS_BORDER, 160), WM_CTLCOLOREDIT, true},
    };
    ApplySkin(hwnd);
    Show(hwnd);
    SkinWindow* w = RecordOf(hwnd);
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ControlRecordOf(c.control) != nullptr, c.hasRecord);
        WindowDc dc(c.control);
        // The colour message goes to the skinned parent with the control's own DC, as the system
        // would send it.
        auto ask = [&] {
            return reinterpret_cast<HBRUSH>(
                SendMessageW(hwnd, c.msg, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(c.control)));
        };
        HBRUSH first = ask();
        EXPECT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));
        EXPECT_EQ(GetPropW(c.control, L"Kj_dxjb"), first) << "published for readers outside the skin";
        if (c.hasRecord) EXPECT_EQ(ControlRecordOf(c.control)->Brush(), first);
        EXPECT_EQ(GetBkMode(dc.Get()), TRANSPARENT);
        // A changed window background makes the edit's veil, and so its brush, again.
        MarkChildBackgroundsStale(*w);
        HBRUSH second = ask();
        ASSERT_NE(second, first);
        EXPECT_EQ(GetObjectType(first), 0u) << "the old brush is deleted";
        EXPECT_EQ(GetPropW(c.control, L"Kj_dxjb"), second);
        DestroyWindow(c.control);
        EXPECT_EQ(GetObjectType(second), 0u) << "the last brush goes with the control";
    }
}

// Every skinned control's record is made with its registration and freed with the control,
// whether the control goes alone or with its window.
TEST_F(SkinEngineTest, ControlRecordsAreFreedWithTheirControls) {
    // The baseline may include records left from earlier tests.
    const size_t start = LiveControlRecords();
    HWND hwnd = Make();
    auto make = [&](const wchar_t* cls, DWORD style, int y) {
        return CreateWindowExW(0, cls, L"控件", WS_CHILD | WS_VISIBLE | style, 20, y, 120, 30, hwnd, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    };
    // Loaded so that the RichEdit20W class exists.
    LoadLibraryW(L"riched20.dll");
    const HWND controls[] = {make(L"BUTTON", BS_PUSHBUTTON, 40),
                             make(L"BUTTON", BS_AUTOCHECKBOX, 80),
                             make(L"BUTTON", BS_AUTORADIOBUTTON, 120),
                             make(L"EDIT", WS_VSCROLL | ES_MULTILINE, 160),
                             make(L"STATIC", 0, 200),
                             make(L"RichEdit20W", 0, 240)};
    ApplySkin(hwnd);
    // Installs the statics for this window as a message box would.
    InstallStatics(*RecordOf(hwnd), hwnd, 0, 0); // as a message box has its statics skinned
    Show(hwnd);
    // The edit's scroll cover is a static of the window too: it takes the static's record.
    EXPECT_EQ(LiveControlRecords(), start + std::size(controls) + 1);
    for (HWND c : controls)
        EXPECT_NE(ControlRecordOf(c), nullptr);
    // One alone: its record and its scroll cover go with it.
    HWND cover = CoversOf(controls[3]) ? CoversOf(controls[3])->vertical : nullptr;
    ASSERT_NE(cover, nullptr);
    DestroyWindow(controls[3]);
    EXPECT_EQ(ControlRecordOf(controls[3]), nullptr);
    EXPECT_FALSE(IsWindow(cover));
    // The edit's record and its cover's go, so 7 - 2 = 5 are left.
    EXPECT_EQ(LiveControlRecords(), start + std::size(controls) - 1) << "the edit's and its cover's";
    // The rest with their window.
    DestroyWindow(hwnd);
    EXPECT_EQ(LiveControlRecords(), start);
}

// A leak of one object per round shows here; the benchmark program runs the long counts.
TEST_F(SkinEngineTest, GdiAndUserObjectsReturnToTheirLevel) {
    HWND hwnd = Make(kAllButtons, 50, 50, 998, 623);
    SkinOptions o;
    o.menuButton = 1;
    ApplySkin(hwnd, o);
    Show(hwnd);
    SkinWindow* w = RecordOf(hwnd);
    SkinBackground start;
    start.picture = LoadResourceBytes(IDR_BACKGROUND_JPG);
    start.mode = 3;
    ApplyBackground(start);
    // One full render after the first background lets caches settle before the counts are taken.
    RenderWindow(*w, nullptr, true);
    const long gdi = GdiObjectsInUse(), user = UserObjectsInUse();

    for (int i = 0; i < 50; ++i)
        RenderWindow(*w, nullptr, true);
    std::string png = MakePng(300, 200, RGB(10, 10, 10), RGB(20, 20, 20));
    // Odd rounds apply a colour; even rounds alternate between the JPEG and the PNG, and every
    // third round uses mode 0.
    for (int i = 0; i < 24; ++i) {
        SkinBackground b;
        if (i % 2) b.color = RGB(i, i, i);
        else b.picture = i % 4 ? png : start.picture;
        b.mode = i % 3 == 0 ? 0 : 3;
        ApplyBackground(b);
    }
    for (int i = 0; i < 200; ++i) {
        // Moves across the four buttons in turn, with one tick each, so fades keep starting and
        // switching.
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(int(w->captionButtons[size_t(i % 4)].rect.x) + 3, 5));
        SendMessageW(hwnd, WM_TIMER, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    // Ten ticks after leaving let the last fade-out end.
    for (int i = 0; i < 10; ++i)
        SendMessageW(hwnd, WM_TIMER, reinterpret_cast<WPARAM>(hwnd), 0);
    EXPECT_EQ(GdiObjectsInUse(), gdi) << "renders, backgrounds, hover fades";
    EXPECT_EQ(UserObjectsInUse(), user);

    for (int i = 0; i < 10; ++i) {
        HWND other = Make(WS_POPUP, 300, 200, 300, 200);
        ApplySkin(other);
        Show(other);
        AttachShadow(other);
        DestroyWindow(other);
    }
    // Keeps only the first window for TearDown; the others are already destroyed.
    windows.resize(1);
    Pump(20);
    EXPECT_EQ(GdiObjectsInUse(), gdi) << "skinned windows with shadows";
    EXPECT_EQ(UserObjectsInUse(), user);
}

} // namespace
} // namespace moban::test
