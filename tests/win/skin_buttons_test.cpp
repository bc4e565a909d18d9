#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>

#include "gui_counts.h"
#include "main_window_fixture.h"
#include "skin/controls/button_kind.h"
#include "skin/controls/buttons_win.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/skin_engine_win.h"

namespace moban::test {
namespace {

using namespace moban::skin;

constexpr wchar_t kTestClass[] = L"MoBanSkinButtonsTestWindow";

COLORREF PixelAt(const BackBuffer& buffer, int x, int y) {
    auto* p = static_cast<const BYTE*>(buffer.Bits()) + (static_cast<size_t>(y) * buffer.Width() + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// The button's place in the window's image.
struct Place {
    int x, y, w, h;
};
Place PlaceOf(HWND control, HWND window) {
    RECT rc;
    GetClientRect(control, &rc);
    MapWindowPoints(control, window, reinterpret_cast<POINT*>(&rc), 2);
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

// Pixels of the tick colour (RGB(93, 151, 2), give or take the blending) in a rectangle of
// the window's image.
int TickPixels(const BackBuffer& image, Place p) {
    int n = 0;
    for (int y = p.y; y < p.y + p.h; ++y)
        for (int x = p.x; x < p.x + p.w; ++x) {
            COLORREF c = PixelAt(image, x, y);
            if (GetGValue(c) > GetRValue(c) + 30 && GetGValue(c) > GetBValue(c) + 30) ++n;
        }
    return n;
}

// How many pixels of a rectangle differ between two pictures.
int Differences(const BackBuffer& a, const BackBuffer& b, Place p) {
    int n = 0;
    for (int y = p.y; y < p.y + p.h; ++y)
        for (int x = p.x; x < p.x + p.w; ++x)
            if (PixelAt(a, x, y) != PixelAt(b, x, y)) ++n;
    return n;
}

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        auto clicks = reinterpret_cast<INT_PTR>(GetPropW(hwnd, L"clicks"));
        SetPropW(hwnd, L"clicks", reinterpret_cast<HANDLE>(clicks + 1));
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class SkinButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SkinInitGlobals();
        SkinInit();
        SetCursorPos(5, 5); // off the window: no button turns hot unless a test asks for it
        WNDCLASSEXW wc = {sizeof wc};
        if (!GetClassInfoExW(GetModuleHandleW(nullptr), kTestClass, &wc)) {
            wc.lpfnWndProc = CountingProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.style = CS_DBLCLKS;
            wc.lpszClassName = kTestClass;
            RegisterClassExW(&wc);
        }
        window = CreateWindowExW(0, kTestClass, L"按钮测试", WS_POPUP, 100, 100, 420, 300, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        DeleteObject(font);
        Pump(20);
    }

    HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w = 90, int h = 26) {
        HWND h2 = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        SendMessageW(h2, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return h2;
    }
    void Skin() {
        ApplySkin(window);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        Pump(60);
        record = RecordOf(window);
        ASSERT_NE(record, nullptr);
    }
    // A copy of the window's image as it stands.
    void Snapshot(BackBuffer& out) {
        ASSERT_TRUE(record->composite);
        ASSERT_TRUE(out.EnsureDib(record->composite.Width(), record->composite.Height()));
        BitBlt(out.Dc(), 0, 0, out.Width(), out.Height(), record->composite.Dc(), 0, 0, SRCCOPY);
    }
    void MouseOver(HWND button) {
        RECT rc;
        GetWindowRect(button, &rc);
        SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    }

    HWND window = nullptr;
    HFONT font = nullptr;
    SkinWindow* record = nullptr;
};

TEST(ButtonKindTest, KindFollowsTheLowStyleBitsAsBitSets) {
    struct Case {
        uint32_t style;
        ButtonKind kind;
    } cases[] = {
        {BS_PUSHBUTTON, ButtonKind::Push},
        {BS_DEFPUSHBUTTON, ButtonKind::Push},
        {BS_USERBUTTON, ButtonKind::Push},
        {BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP | WS_DISABLED, ButtonKind::Push},
        {BS_AUTORADIOBUTTON, ButtonKind::Radio},
        {BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, ButtonKind::Radio},
        {BS_CHECKBOX, ButtonKind::CheckBox},
        {BS_AUTOCHECKBOX | BS_LEFTTEXT, ButtonKind::CheckBox},
        {BS_PUSHBOX, ButtonKind::CheckBox}, // bit 2 set, not all of 0xB
        {BS_OWNERDRAW, ButtonKind::None},
        {BS_GROUPBOX, ButtonKind::None},
        {BS_RADIOBUTTON, ButtonKind::None},
        {BS_3STATE, ButtonKind::None},
        {BS_AUTO3STATE, ButtonKind::None},
        {0xC /* split button */, ButtonKind::None},
        {0xE /* command link */, ButtonKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonKindOfStyle(c.style), c.kind) << std::hex << c.style;
}

TEST(ButtonKindTest, TickAnimationFramesAndPauses) {
    auto frames = [](bool checked) {
        std::vector<int> pictures;
        int pause = 0;
        for (const TickFrame& f : TickAnimation(checked)) {
            pictures.push_back(f.picture);
            pause += f.pauseMs;
        }
        return std::pair(pictures, pause);
    };
    EXPECT_EQ(frames(false), std::pair(std::vector<int>{4, 3, 1, 3}, 135));
    EXPECT_EQ(frames(true), std::pair(std::vector<int>{1, 3, 4, 0}, 125));
    EXPECT_FLOAT_EQ(ShrunkTickScale(false), 0.5f);
    EXPECT_FLOAT_EQ(ShrunkTickScale(true), 0.6f);
}

TEST_F(SkinButtonsTest, InstallersTakeExactlyThePushButtonsCheckBoxesAndRadios) {
    HWND push = Child(L"Button", L"确定", BS_PUSHBUTTON, 10, 10);
    HWND defPush = Child(L"Button", L"默认", BS_DEFPUSHBUTTON, 110, 10);
    HWND check = Child(L"Button", L"选择", BS_AUTOCHECKBOX, 10, 50);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    HWND radio = Child(L"Button", L"单选", BS_AUTORADIOBUTTON, 110, 50);
    HWND group = Child(L"Button", L"分组", BS_GROUPBOX, 10, 90, 200, 60);
    HWND ownerDrawn = Child(L"Button", L"", BS_OWNERDRAW, 220, 10);
    HWND plainRadio = Child(L"Button", L"", BS_RADIOBUTTON, 220, 50);
    HWND label = Child(L"Static", L"标签", SS_LEFT, 220, 90);
    const LONG checkStyle = GetWindowLongW(check, GWL_STYLE);
    Skin();

    // Push buttons first, then check boxes and radio buttons, each in child order.
    const std::vector<HWND> expected = {push, defPush, check, radio};
    ASSERT_EQ(record->buttons.size(), expected.size());
    const ButtonKind kinds[] = {ButtonKind::Push, ButtonKind::Push, ButtonKind::CheckBox, ButtonKind::Radio};
    std::vector<ButtonRecord*> records;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(record->buttons[i].handle, expected[i]) << i;
        records.push_back(ButtonRecordOf(expected[i]));
        ASSERT_NE(records[i], nullptr) << i;
        EXPECT_EQ(records[i]->kind, kinds[i]) << i;
        EXPECT_EQ(GetPropValue<int>(expected[i], kPropLbId), static_cast<int>(i) + 1);
        EXPECT_EQ(GetPropValue<int>(expected[i], kPropFuId), 1);
        EXPECT_EQ(GetPropValue<COLORREF>(expected[i], kPropDisabledTextColor), RGB(96, 96, 96));
        EXPECT_EQ(record->buttons[i].record, records[i]) << "the list entry leads to the record";
    }
    for (HWND skipped : {group, ownerDrawn, plainRadio, label})
        EXPECT_EQ(GetPropW(skipped, kPropLbId), nullptr);

    // Push buttons are owner-drawn now; check boxes keep their style and take the strip look.
    EXPECT_EQ(GetWindowLongW(push, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(GetWindowLongW(defPush, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(GetWindowLongW(check, GWL_STYLE), checkStyle);
    EXPECT_EQ(GetPropValue<int>(check, kPropCheckBoxLook), 1);
    EXPECT_EQ(GetPropW(radio, kPropCheckBoxLook), nullptr);

    const ButtonRecord& p = *records[0];
    EXPECT_EQ(p.caption, L"确定");
    EXPECT_EQ(p.parent, window);
    EXPECT_FLOAT_EQ(p.fontSize, 12);
    EXPECT_FALSE(p.fontFace.empty());
    EXPECT_EQ(p.textEffect, -1);
    EXPECT_TRUE(records[2]->checked);
    EXPECT_FALSE(records[3]->checked);

    // Installing again (as a container registration does) adds nothing; the caption follows.
    InstallPushButtons(*record, window);
    InstallCheckBoxesAndRadios(*record, window);
    EXPECT_EQ(record->buttons.size(), expected.size());
    SetWindowTextW(push, L"好");
    EXPECT_EQ(records[0]->caption, L"好");
}

TEST_F(SkinButtonsTest, ButtonWithoutFontTakesTheDefaultFace) {
    HWND push = CreateWindowExW(0, L"Button", L"无字体", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 90, 26, window,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    Skin();
    ButtonRecord* e = ButtonRecordOf(push);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->fontFace, L"宋体");
    EXPECT_FLOAT_EQ(e->fontSize, 12);
}

TEST_F(SkinButtonsTest, PushButtonPaintsThroughItsParentIntoTheWindowImage) {
    HWND push = Child(L"Button", L"确定", BS_PUSHBUTTON, 20, 40);
    HWND group = Child(L"Button", L"分组", BS_GROUPBOX, 140, 20, 200, 100);
    HWND inGroup = CreateWindowExW(0, L"Button", L"组内", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 30, 90, 26, group,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    Skin();
    RegisterContainer(group);
    ASSERT_NE(ButtonRecordOf(inGroup), nullptr) << "a container's buttons are installed with it";
    for (HWND button : {push, inGroup}) {
        const Place p = PlaceOf(button, window);
        // Wipe the button's place in the image; the system's repaint must put the plate back.
        PatBlt(record->composite.Dc(), p.x, p.y, p.w, p.h, BLACKNESS);
        InvalidateRect(button, nullptr, TRUE);
        UpdateWindow(button);
        BackBuffer image;
        Snapshot(image);
        EXPECT_GT(Differences(image, record->backgroundSnapshot, p), p.w * p.h / 3)
            << "the plate and caption are over the background";
        EXPECT_NE(PixelAt(image, p.x + p.w / 2, p.y + 3), RGB(0, 0, 0));
    }
}

TEST_F(SkinButtonsTest, EachPushButtonStateHasItsOwnLook) {
    HWND push = Child(L"Button", L"确定", BS_PUSHBUTTON, 20, 40);
    Skin();
    const Place p = PlaceOf(push, window);
    RECT client;
    GetClientRect(push, &client);
    // The DC of the item: the picture is shown there.
    BackBuffer target;
    ASSERT_TRUE(target.EnsureDib(p.w, p.h));
    const UINT states[] = {0, kButtonPressed, kButtonFocus, kButtonHot, kButtonDisabled};
    std::vector<std::unique_ptr<BackBuffer>> looks;
    for (UINT state : states) {
        PaintPushButton(push, target.Dc(), state, client);
        looks.push_back(std::make_unique<BackBuffer>());
        Snapshot(*looks.back());
    }
    CancelFades();
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j)
            EXPECT_GT(Differences(*looks[i], *looks[j], p), 0) << states[i] << " and " << states[j];
    // Disabled wins over hot: the grey plate, never the hot look.
    PaintPushButton(push, target.Dc(), kButtonDisabled | kButtonHot, client);
    CancelFades();
    BackBuffer disabledHot;
    Snapshot(disabledHot);
    EXPECT_EQ(Differences(disabledHot, *looks[4], p), 0);
    const COLORREF plate = PixelAt(disabledHot, p.x + 4, p.y + p.h / 2);
    EXPECT_NEAR(GetRValue(plate), 192, 20);
    EXPECT_EQ(GetRValue(plate), GetBValue(plate));
    // The picture was shown in the DC given.
    EXPECT_EQ(PixelAt(target, 4, p.h / 2), plate);
}

// A push button keeps its last pictures, so a repaint with nothing changed only copies; a new
// caption, text colour or background under it is drawn anew, as a button drawn from nothing.
TEST_F(SkinButtonsTest, KeptPushButtonPicturesFollowCaptionColourAndBackground) {
    HWND push = Child(L"Button", L"确定", BS_PUSHBUTTON, 20, 40);
    Skin();
    auto* r = ButtonRecordOf(push);
    ASSERT_NE(r, nullptr);
    const Place p = PlaceOf(push, window);
    auto repaint = [&](BackBuffer& out) {
        InvalidateRect(push, nullptr, TRUE);
        UpdateWindow(push);
        Snapshot(out);
    };
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"caption", [&] { SetWindowTextW(push, L"取消"); }},
        {"text colour", [&] { SetSkinTextColor(push, RGB(200, 0, 0)); }},
        {"background",
         [&] {
             SkinBackground plain;
             plain.color = RGB(30, 90, 160);
             ApplyBackground(plain);
             Pump(30);
         }},
    };
    BackBuffer before, repainted, fresh;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        repaint(before);
        c.change();
        repaint(repainted);
        EXPECT_GT(Differences(before, repainted, p), 0) << "the change shows";
        r->pushPictures.Forget();
        repaint(fresh);
        EXPECT_EQ(Differences(repainted, fresh, p), 0) << "as drawn from nothing";
    }
}

// Check boxes and radio buttons keep their picture too: every change still reaches the next
// repaint, which shows what a picture drawn from nothing shows.
TEST_F(SkinButtonsTest, KeptBoxPicturesFollowCheckCaptionAndState) {
    HWND check = Child(L"Button", L"自动保存", BS_AUTOCHECKBOX, 20, 40, 120, 20);
    HWND radio = Child(L"Button", L"横排", BS_AUTORADIOBUTTON, 20, 80, 120, 20);
    Skin();
    const struct {
        const char* what;
        void (*change)(HWND);
    } changes[] = {
        {"checked", [](HWND b) { SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0); }},
        {"caption", [](HWND b) { SetWindowTextW(b, L"另一个说明"); }},
        {"disabled", [](HWND b) { EnableWindow(b, FALSE); }},
        {"unchecked", [](HWND b) { SendMessageW(b, BM_SETCHECK, BST_UNCHECKED, 0); }},
    };
    for (HWND button : {check, radio}) {
        auto* r = ButtonRecordOf(button);
        ASSERT_NE(r, nullptr);
        const Place p = PlaceOf(button, window);
        auto repaint = [&](BackBuffer& out) {
            InvalidateRect(button, nullptr, TRUE);
            UpdateWindow(button);
            Pump(300); // the tick's animation ends on its last frame
            Snapshot(out);
        };
        BackBuffer before, repainted, fresh;
        for (const auto& c : changes) {
            SCOPED_TRACE(c.what);
            repaint(before);
            c.change(button);
            repaint(repainted);
            EXPECT_GT(Differences(before, repainted, p), 0) << "the change shows";
            r->boxPicture.drawnFrom.clear();
            repaint(fresh);
            EXPECT_EQ(Differences(repainted, fresh, p), 0) << "as drawn from nothing";
        }
    }
}

TEST_F(SkinButtonsTest, CaptionLineBreaksAndAmpersands) {
    HWND crlf = Child(L"Button", L"生成\r\n复制", BS_PUSHBUTTON | BS_MULTILINE, 20, 40, 80, 40);
    HWND lf = Child(L"Button", L"生成\n复制", BS_PUSHBUTTON | BS_MULTILINE, 20, 100, 80, 40);
    HWND prefixed = Child(L"Button", L"&Find", BS_PUSHBUTTON, 120, 40);
    HWND plain = Child(L"Button", L"Find", BS_PUSHBUTTON, 120, 100);
    HWND checkPrefixed = Child(L"Button", L"&Find", BS_AUTOCHECKBOX, 220, 40);
    HWND checkPlain = Child(L"Button", L"Find", BS_AUTOCHECKBOX, 220, 100);
    SkinBackground plainColor;
    plainColor.color = RGB(200, 210, 220);
    ApplyBackground(plainColor);
    Skin();
    BackBuffer image;
    Snapshot(image);
    // Each pair sits over the same plain background, so their pictures can be compared.
    auto differing = [&](HWND a, HWND b) {
        const Place pa = PlaceOf(a, window), pb = PlaceOf(b, window);
        int n = 0;
        for (int y = 0; y < pa.h; ++y)
            for (int x = 0; x < pa.w; ++x)
                if (PixelAt(image, pa.x + x, pa.y + y) != PixelAt(image, pb.x + x, pb.y + y)) ++n;
        return n;
    };
    EXPECT_EQ(differing(crlf, lf), 0) << "CR LF breaks the line like LF, with no glyph for the CR";
    // The push button underlines the F and hides the ampersand: only a few pixels differ.
    const int underline = differing(prefixed, plain);
    EXPECT_GT(underline, 0);
    // The check box draws the ampersand as typed, which moves the whole word.
    EXPECT_GT(differing(checkPrefixed, checkPlain), underline);
}

// Pixels of the focus mark's cyan: green and blue well above red, which no grey, white or
// black of the skin has.
int FocusMarkPixels(const BackBuffer& image, Place p) {
    int n = 0;
    for (int y = p.y; y < p.y + p.h; ++y)
        for (int x = p.x; x < p.x + p.w; ++x) {
            const COLORREF c = PixelAt(image, x, y);
            if (GetGValue(c) > GetRValue(c) + 50 && GetBValue(c) > GetRValue(c) + 50) ++n;
        }
    return n;
}

// The program's windows have a black theme colour: a mark in the theme colour would not show
// on their dark panels. Every kind that takes the keyboard shows the same cyan mark while it
// has the focus, and its plain look again once the focus has gone on.
TEST_F(SkinButtonsTest, TheControlWithTheFocusShowsAClearMarkUntilTheFocusMovesOn) {
    SkinBackground ground;
    ground.color = RGB(90, 90, 90);
    ground.theme = 0;
    ApplyBackground(ground);
    HWND combo = Child(L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL, 220, 40, 120, 200);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"左对齐"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    HWND editable = Child(L"ComboBox", L"", CBS_DROPDOWN | WS_VSCROLL, 220, 90, 120, 200);
    const struct {
        const char* name;
        HWND control;
    } controls[] = {
        {"push button", Child(L"Button", L"确定", BS_PUSHBUTTON, 20, 40)},
        {"check box", Child(L"Button", L"自动保存", BS_AUTOCHECKBOX, 20, 90, 120, 20)},
        {"radio button", Child(L"Button", L"单选", BS_AUTORADIOBUTTON, 20, 130, 120, 20)},
        {"drop-down list", combo},
        {"editable combo", editable},
    };
    HWND elsewhere = Child(L"Static", L"", SS_LEFT, 20, 200, 10, 10);
    Skin();
    SetFocus(elsewhere);
    Pump(20);
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        const Place p = PlaceOf(c.control, window);
        BackBuffer plain, focused, left;
        Snapshot(plain);
        ASSERT_EQ(FocusMarkPixels(plain, p), 0);
        SetFocus(c.control);
        Pump(20);
        Snapshot(focused);
        EXPECT_GE(FocusMarkPixels(focused, p), std::min(p.w, p.h)) << "a mark all can see";
        SetFocus(elsewhere);
        Pump(20);
        Snapshot(left);
        EXPECT_EQ(Differences(plain, left, p), 0) << "the plain look again";
    }
}

TEST_F(SkinButtonsTest, DoubleClickOnAPushButtonIsOneClick) {
    HWND push = Child(L"Button", L"确定", BS_PUSHBUTTON, 20, 40);
    Skin();
    const LPARAM at = MAKELPARAM(10, 10);
    SendMessageW(push, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // While the button is down, dragging out of it does not take the pressed state away.
    SendMessageW(push, BM_SETSTATE, FALSE, 0);
    EXPECT_TRUE(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessageW(push, WM_LBUTTONUP, 0, at);
    SendMessageW(push, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(push, WM_LBUTTONUP, 0, at);
    Pump(20);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropW(window, L"clicks")), 1);
    EXPECT_FALSE(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED);

    // The mouse taken away before the button goes up: the button is not left pressed.
    SendMessageW(push, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_TRUE(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    ReleaseCapture();
    EXPECT_FALSE(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropW(window, L"clicks")), 1);
}

TEST_F(SkinButtonsTest, CheckBoxClickPlaysTheTickToItsLastFrame) {
    HWND check = Child(L"Button", L"区分大小写", BS_AUTOCHECKBOX, 20, 40, 120, 20);
    Skin();
    const Place p = PlaceOf(check, window);
    const LPARAM at = MAKELPARAM(8, 8);
    BackBuffer image;
    Snapshot(image);
    EXPECT_EQ(TickPixels(image, p), 0);

    // Unticked: the animation ends on the small tick while the state is still unticked.
    SendMessageW(check, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Snapshot(image);
    const int tick = TickPixels(image, p);
    EXPECT_GT(tick, 5);
    SendMessageW(check, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    Snapshot(image);
    EXPECT_EQ(TickPixels(image, p), tick) << "the ticked box shows the same small tick";

    // Ticked: the last frame is the empty box, before the state goes back.
    SendMessageW(check, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    Snapshot(image);
    EXPECT_EQ(TickPixels(image, p), 0);
    SendMessageW(check, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    InvalidateRect(check, nullptr, TRUE);
    UpdateWindow(check);
    Snapshot(image);
    EXPECT_EQ(TickPixels(image, p), 0);

    // The space key and BM_SETCHECK from the program draw the new state at once.
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    Snapshot(image);
    EXPECT_EQ(TickPixels(image, p), tick);
}

TEST_F(SkinButtonsTest, RadioClickMovesTheDot) {
    HWND up = Child(L"Button", L"向上", BS_AUTORADIOBUTTON | WS_GROUP, 20, 40, 70, 16);
    HWND down = Child(L"Button", L"向下", BS_AUTORADIOBUTTON, 120, 40, 70, 16);
    SendMessageW(down, BM_SETCHECK, BST_CHECKED, 0);
    Skin();
    BackBuffer before, after;
    Snapshot(before);
    const LPARAM at = MAKELPARAM(6, 8);
    SendMessageW(up, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(up, WM_LBUTTONUP, 0, at);
    Pump(20);
    EXPECT_EQ(SendMessageW(up, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(down, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Snapshot(after);
    // Only the circles change: the dot left one and came to the other.
    for (HWND radio : {up, down}) {
        Place circle = PlaceOf(radio, window);
        circle.w = 16;
        EXPECT_GT(Differences(before, after, circle), 10);
        Place caption = PlaceOf(radio, window);
        caption.x += 16;
        caption.w -= 16;
        EXPECT_EQ(Differences(before, after, caption), 0);
    }
}

TEST_F(SkinButtonsTest, HoverStartsOneFadeAndLeavingEndsIt) {
    HWND push = Child(L"Button", L"确定", BS_PUSHBUTTON, 20, 40);
    HWND other = Child(L"Button", L"取消", BS_PUSHBUTTON, 140, 40);
    Skin();
    MouseOver(push);
    EXPECT_EQ(RunningFades(), 1u);
    const UINT_PTR first = CurrentFadeTimer();
    EXPECT_EQ(record->controlHover, 1);
    EXPECT_EQ(record->controlHover2, 1);
    MouseOver(push);
    EXPECT_EQ(CurrentFadeTimer(), first) << "moving inside a hot button does not start again";

    // Back from an edit box (its family code set): the same button is drawn hot again.
    record->controlHoverFamily = 1;
    MouseOver(push);
    EXPECT_EQ(RunningFades(), 1u);
    EXPECT_EQ(record->controlHoverFamily, 0);

    // The next button's fade cuts the first one short.
    MouseOver(other);
    EXPECT_EQ(RunningFades(), 1u);
    EXPECT_EQ(record->controlHover2, 2);
    ASSERT_TRUE(PumpUntil([] { return RunningFades() == 0; }, 2000)) << "ten ticks and it stops";

    MouseOver(push);
    EXPECT_EQ(RunningFades(), 1u);
    SendMessageW(push, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(RunningFades(), 0u);
    EXPECT_EQ(record->controlHover2, 0);
    // After a click the next move draws it hot again.
    MouseOver(push);
    SendMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(record->controlHover2, 0);
    CancelFades();
}

TEST_F(SkinButtonsTest, ButtonDestroyedMidFadeEndsItsFade) {
    HWND first = Child(L"Button", L"确定", BS_PUSHBUTTON, 20, 40);
    HWND push = Child(L"Button", L"确定", BS_PUSHBUTTON, 20, 90);
    Skin();
    // The first hot paint fills the caches that live on (GDI+ fonts).
    MouseOver(first);
    SendMessageW(first, WM_MOUSELEAVE, 0, 0);
    DestroyWindow(first);
    Pump(20);
    // The button's kept pictures (a memory DC and its bitmap each) go with it.
    const ButtonRecord* r = ButtonRecordOf(push);
    ASSERT_NE(r, nullptr);
    long kept = 0;
    for (const auto& p : r->pushPictures.pictures)
        if (p.image) kept += 2;
    const long gdi = GdiObjectsInUse() - kept;
    MouseOver(push);
    ASSERT_EQ(RunningFades(), 1u);
    Pump(40);
    DestroyWindow(push);
    EXPECT_EQ(RunningFades(), 0u);
    Pump(250); // any tick left would draw into the freed button now
    EXPECT_EQ(GdiObjectsInUse(), gdi);
    // The record went with the button: nothing leads to it.
    EXPECT_EQ(ButtonRecordOf(push), nullptr);
    EXPECT_EQ(ControlRecordOf(push), nullptr);
}

TEST_F(SkinButtonsTest, RepaintsAndCreationsGiveBackEveryObject) {
    HWND push = Child(L"Button", L"确定", BS_PUSHBUTTON, 20, 40);
    HWND check = Child(L"Button", L"选择", BS_AUTOCHECKBOX, 20, 80, 120, 20);
    HWND radio = Child(L"Button", L"单选", BS_AUTORADIOBUTTON, 20, 110, 120, 20);
    Skin();
    // The first paints fill the caches of fonts and pictures that live on.
    MouseOver(push);
    MouseOver(check);
    CancelFades();
    Pump(20);
    const long gdi = GdiObjectsInUse(), user = UserObjectsInUse();
    for (int i = 0; i < 200; ++i) {
        for (HWND b : {push, check, radio})
            RedrawWindow(b, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        MouseOver(i % 2 ? push : radio);
        SendMessageW(check, BM_SETCHECK, i % 2 ? BST_CHECKED : BST_UNCHECKED, 0);
        SendMessageW(i % 2 ? push : radio, WM_MOUSELEAVE, 0, 0);
    }
    CancelFades();
    Pump(20);
    EXPECT_EQ(GdiObjectsInUse(), gdi) << "repaints";
    EXPECT_EQ(UserObjectsInUse(), user);

    for (int i = 0; i < 50; ++i) {
        HWND other = CreateWindowExW(0, kTestClass, L"另一个", WS_POPUP, 200, 200, 300, 200, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        for (DWORD style : {BS_PUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON})
            CreateWindowExW(0, L"Button", L"按钮", WS_CHILD | WS_VISIBLE | style, 10, 10 + 30 * int(style), 90, 24,
                            other, nullptr, GetModuleHandleW(nullptr), nullptr);
        ApplySkin(other);
        ShowWindow(other, SW_SHOWNOACTIVATE);
        UpdateWindow(other);
        if (HWND first = GetWindow(other, GW_CHILD)) MouseOver(first);
        DestroyWindow(other);
    }
    Pump(20);
    EXPECT_EQ(RunningFades(), 0u);
    EXPECT_EQ(GdiObjectsInUse(), gdi) << "skinned windows with buttons made and destroyed";
    EXPECT_EQ(UserObjectsInUse(), user);
}

} // namespace
} // namespace moban::test
