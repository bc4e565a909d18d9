/*
 * Tests how the skin draws and tracks combo boxes. Each test puts combos on a stage window that
 * has a known blue ground under a white veil, skins the window, and reads pixels back from the
 * skin record's composite image instead of the screen. The fixture helpers create combos, apply
 * the skin, map a combo's client area into window coordinates, and sample or count dark pixels
 * there. Expected colours are worked out with Over from kGround and kVeil. Other tests check
 * control records, window properties, colour-reply brushes, invalidation after edit notifications
 * and GDI object counts, and each test creates its combos before calling Skin().
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas_win.h"
#include "editor/format_bar_win.h"
#include "gui_counts.h"
#include "main_window_fixture.h"
#include "skin/controls/child_background_win.h"
#include "skin/controls/combos_win.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/skin_engine_win.h"
#include "skin_stage.h"

namespace moban::test {
namespace {

using namespace moban::skin;

// Class name that SetUp hands to MakeStageWindow for the stage window.
constexpr wchar_t kTestClass[] = L"MoBanSkinComboTestWindow";
// Solid ground colour under the skin; kVeil is the 0–255 opacity of the white veil over it, and
// both go to StartSkinOverColour.
constexpr COLORREF kGround = RGB(0, 0, 160);
constexpr int kVeil = 200;

// Reads a 32-bit pixel at byte offset (y*Width+x)*4, stored as B,G,R, so p[2] is red; for example
// x=3, y=2 in a width of 10 is byte 92. There is no bounds check, so callers must keep x and y
// inside the buffer.
COLORREF PixelAt(const BackBuffer& buffer, int x, int y) {
    auto* p = static_cast<const BYTE*>(buffer.Bits()) + (static_cast<size_t>(y) * buffer.Width() + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// `color` at `opacity` laid over `under`.
COLORREF Over(COLORREF under, COLORREF color, int opacity) {
    // Integer alpha blend per channel, (c*opacity + u*(255-opacity))/255, truncated. White over
    // RGB(0,0,160) at 200 gives red 51000/255=200 and blue (51000+8800)/255=234.
    auto mix = [&](int u, int c) { return (c * opacity + u * (255 - opacity)) / 255; };
    return RGB(mix(GetRValue(under), GetRValue(color)), mix(GetGValue(under), GetGValue(color)),
               mix(GetBValue(under), GetBValue(color)));
}

::testing::AssertionResult Near(COLORREF got, COLORREF want, int tolerance = 4) {
    // True when two channels differ by more than tolerance either way, so small rounding
    // differences in the skin's own blending still pass.
    auto off = [&](int a, int b) { return a > b + tolerance || b > a + tolerance; };
    if (!off(GetRValue(got), GetRValue(want)) && !off(GetGValue(got), GetGValue(want)) &&
        !off(GetBValue(got), GetBValue(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got RGB(" << int(GetRValue(got)) << "," << int(GetGValue(got)) << ","
                                         << int(GetBValue(got)) << ") want RGB(" << int(GetRValue(want)) << ","
                                         << int(GetGValue(want)) << "," << int(GetBValue(want)) << ")";
}

// The colour wherever only the veil lies over the ground; with the numbers above it is
// RGB(200,200,234).
const COLORREF kVeiled = Over(kGround, RGB(255, 255, 255), kVeil);

// Count of dark pixels and their bounding box. The box starts inverted so the first hit sets it,
// and it stays inverted when count is 0.
struct Ink {
    int count = 0;
    RECT box{INT_MAX, INT_MAX, -1, -1};
};

class SkinComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartSkinOverColour(kVeil, kGround);
        // The stage window is 500 by 300 and is created after StartSkinOverColour has set the
        // ground and veil.
        window = MakeStageWindow(kTestClass, L"组合框", 500, 300);
    }
    void TearDown() override {
        // Destroyed only if the handle is still a window.
        if (IsWindow(window)) DestroyWindow(window);
        Pump(20);
    }

    // Creates a visible 140x200 ComboBox under the stage window, or under parent if one is given;
    // for combo boxes the height includes the dropped list. Items are added in order, and
    // `selected` is applied only when it is 0 or more, so the default -1 leaves no selection.
    HWND Combo(DWORD style, int x, int y, std::vector<const wchar_t*> items = {}, int selected = -1,
               HWND parent = nullptr) {
        HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | style, x, y, 140, 200,
                                     parent ? parent : window, nullptr, GetModuleHandleW(nullptr), nullptr);
        for (const wchar_t* item : items)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        if (selected >= 0) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        return combo;
    }
    void Skin() {
        // Skins the window, then shows it without activating it and updates it, so the first paint
        // has run before the test reads the composite.
        ApplySkin(window);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        Pump(30);
    }
    // Dereferences RecordOf without a null check, so it is only valid after Skin().
    SkinWindow& Record() { return *RecordOf(window); }

    // The combo as the skin last drew it into the window's image.
    RECT PlaceOf(HWND combo) {
        RECT rc;
        GetClientRect(combo, &rc);
        // Passing two points converts both corners of the rectangle into stage-window coordinates.
        MapWindowPoints(combo, window, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    COLORREF Shown(HWND combo, int x, int y) {
        const RECT at = PlaceOf(combo);
        // Reads the composite image, not the screen; (x, y) is relative to the combo's client
        // origin.
        return PixelAt(Record().composite, at.left + x, at.top + y);
    }
    // Pixels clearly darker than the veil inside the selected text's layout rectangle.
    Ink InkOf(HWND combo) {
        const RECT at = PlaceOf(combo);
        // Skips one row at the top and bottom, two columns on the left and seventeen on the right.
        // A pixel counts as ink when its red channel is below 120, and since the veil's red is
        // 200, bare veil never counts. The box is exclusive at right and bottom, so a single hit
        // at (5,7) gives {5,7,6,8}.
        const int W = at.right - at.left, H = at.bottom - at.top;
        Ink ink;
        for (int y = 1; y < H - 1; ++y)
            for (int x = 2; x < W - 17; ++x)
                if (GetRValue(Shown(combo, x, y)) < 120) {
                    ++ink.count;
                    ink.box = {std::min<LONG>(ink.box.left, x), std::min<LONG>(ink.box.top, y),
                               std::max<LONG>(ink.box.right, x + 1), std::max<LONG>(ink.box.bottom, y + 1)};
                }
        return ink;
    }
    // Invalidates, erases and paints synchronously, so the composite is current when the call
    // returns.
    void Repaint(HWND combo) { RedrawWindow(combo, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

    // The stage window, created in SetUp and destroyed in TearDown.
    HWND window = nullptr;
};

TEST_F(SkinComboTest, DropDownListShowsItsSelectionInTheSkinsOwnTextWhateverFontItWasGiven) {
    // Three list-style combos: one with the default font, one given a 30-pixel bold Arial font,
    // and one with no selection.
    HWND plain = Combo(CBS_DROPDOWNLIST, 20, 40, {L"宋体正文", L"黑体"}, 0);
    HWND bigFont = Combo(CBS_DROPDOWNLIST, 20, 100, {L"宋体正文", L"黑体"}, 0);
    // A negative height asks for a character height of 30.
    HFONT big = CreateFontW(-30, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    SendMessageW(bigFont, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    HWND none = Combo(CBS_DROPDOWNLIST, 20, 160, {L"宋体正文", L"黑体"});
    Skin();
    for (HWND combo : {plain, bigFont, none})
        Repaint(combo);

    const RECT at = PlaceOf(plain);
    const int W = at.right - at.left, H = at.bottom - at.top;
    // The frame is black at 80 over the veil: red 200*175/255=137 and blue 234*175/255=160, so
    // about RGB(137,137,160). It is sampled at the left edge and the bottom edge.
    EXPECT_TRUE(Near(Shown(plain, 0, H / 2), Over(kVeiled, 0, 80))) << "the frame, black at 80 over the veil";
    EXPECT_TRUE(Near(Shown(plain, W / 3, H - 1), Over(kVeiled, 0, 80)));
    EXPECT_TRUE(Near(Shown(plain, 1, 1), kVeiled)) << "white at controlAlpha over the ground";

    // The selection made before the skin came is drawn at once; the one without a selection
    // shows the bare veil in the same place.
    const Ink shown = InkOf(plain), large = InkOf(bigFont);
    EXPECT_GT(shown.count, 20);
    EXPECT_EQ(InkOf(none).count, 0);
    EXPECT_LE(shown.box.bottom - shown.box.top, 14) << "宋体 12, not the control's own font";
    // Equal ink boxes show that the WM_SETFONT font does not change how the skin draws the
    // selection.
    EXPECT_EQ(large.box.right - large.box.left, shown.box.right - shown.box.left);
    EXPECT_EQ(large.box.bottom - large.box.top, shown.box.bottom - shown.box.top);

    // A new selection reaches the picture.
    SendMessageW(none, CB_SETCURSEL, 1, 0);
    UpdateWindow(none);
    Repaint(none);
    EXPECT_GT(InkOf(none).count, 10);
    // The test owns the font and deletes it at the end.
    DeleteObject(big);
}

// The combo's text is asked again only after a message that may change it: every way of
// changing the selection still reaches the next repaint, which shows what a picture drawn
// from nothing shows; and the repaint puts the combo back into the window's image where
// something else drew over its place.
TEST_F(SkinComboTest, RepaintShowsEveryNewSelectionAndMendsTheWindowImage) {
    HWND combo = Combo(CBS_DROPDOWNLIST, 20, 40, {L"一", L"第二项很长", L"三三"}, 0);
    Skin();
    // The record exposes the kept pictures and the textKnown flag, which the loop clears to force
    // a fresh draw.
    auto* r = ControlRecordAs<ComboRecord>(combo);
    ASSERT_NE(r, nullptr);
    const RECT at = PlaceOf(combo);
    const int W = at.right - at.left, H = at.bottom - at.top;
    // The whole combo area as a row-major vector, so two pictures compare with == pixel by pixel.
    auto picture = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                pixels.push_back(Shown(combo, x, y));
        return pixels;
    };
    // Applied in order, so each change starts from the selection the previous one left. The
    // CB_SELECTSTRING start index of -1 searches the whole list, and the last entry deletes item
    // 0.
    const struct {
        const char* what;
        void (*change)(HWND);
    } changes[] = {
        {"selection set", [](HWND c) { SendMessageW(c, CB_SETCURSEL, 1, 0); }},
        {"key down", [](HWND c) { SendMessageW(c, WM_KEYDOWN, VK_DOWN, 0); }},
        {"string selected",
         [](HWND c) { SendMessageW(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"一")); }},
        {"selection deleted", [](HWND c) { SendMessageW(c, CB_DELETESTRING, 0, 0); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        Repaint(combo);
        const std::vector<COLORREF> before = picture();
        c.change(combo);
        Repaint(combo);
        const std::vector<COLORREF> repainted = picture();
        EXPECT_NE(before, repainted) << "the new text shows";
        // Dropping the kept pictures and clearing textKnown makes the next repaint fetch the text
        // and draw from scratch, which gives the reference image.
        r->pictures.Forget();
        r->textKnown = false;
        Repaint(combo);
        EXPECT_EQ(repainted, picture()) << "as drawn from nothing";
    }

    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    Repaint(combo);
    const std::vector<COLORREF> before = picture();
    // White is painted straight into the composite over the combo's place; the repaint must
    // restore the combo's pixels.
    FillRect(Record().composite.Dc(), &at, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Repaint(combo);
    EXPECT_EQ(before, picture()) << "the window's image holds the combo again";
}

TEST_F(SkinComboTest, InstallerRegistersEachComboOnceAndSkinsItsEditField) {
    HWND editable = Combo(CBS_DROPDOWN, 20, 40, {L"一", L"第二项"}, 1);
    // The field was emptied after the selection: the skin shows the selection's text again.
    SetWindowTextW(editable, L"");
    HWND list = Combo(CBS_DROPDOWNLIST, 200, 40, {L"甲"});
    HWND edit = FindWindowExW(editable, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    Skin();
    SkinWindow& w = Record();
    // A second install after Skin() must not add duplicate entries.
    InstallEditsAndComboBoxes(w, window);
    ASSERT_EQ(w.comboBoxes.size(), 2u) << "a combo already skinned is left as it is";

    wchar_t text[32] = {};
    GetWindowTextW(editable, text, 32);
    EXPECT_EQ(std::wstring(text), L"第二项");
    const int index = FindSkinWindow(window);
    for (HWND combo : {editable, list}) {
        auto* r = ControlRecordAs<ComboRecord>(combo);
        ASSERT_NE(r, nullptr);
        // kPropFuId holds the skin window's index, and kPropLbId is a 1-based index into
        // comboBoxes, hence the -1.
        EXPECT_EQ(GetPropValue<int>(combo, kPropFuId), index);
        EXPECT_EQ(w.comboBoxes[size_t(GetPropValue<int>(combo, kPropLbId) - 1)].handle, combo);
        EXPECT_EQ(GetPropValue<COLORREF>(combo, kPropDisabledTextColor), RGB(96, 96, 96));
        EXPECT_NE(GetPropW(combo, kPropProc), nullptr);
    }
    EXPECT_NE(EditRecordOf(edit), nullptr) << "the edit field is a skinned edit box";
    // Only the editable combo has an edit field; the list-style combo adds none.
    EXPECT_EQ(w.edits.size(), 1u);
}

TEST_F(SkinComboTest, WithoutSeeThroughControlsTheEditFieldKeepsTheSystemsLook) {
    // Set before Skin(), so option value 1 applies when the combo is installed: the combo still
    // gets a record, but its edit field does not.
    SkinSetControlOptions(1);
    HWND editable = Combo(CBS_DROPDOWN, 20, 40);
    Skin();
    EXPECT_NE(ControlRecordAs<ComboRecord>(editable), nullptr);
    EXPECT_EQ(EditRecordOf(FindWindowExW(editable, nullptr, L"Edit", nullptr)), nullptr);
    Repaint(editable);
    EXPECT_TRUE(Near(Shown(editable, 1, 1), RGB(255, 255, 255))) << "an opaque white ground";
}

TEST_F(SkinComboTest, EditFieldIsDrawnWholeAgainOnEveryChangeAndScroll) {
    HWND combo = Combo(CBS_DROPDOWN, 20, 40);
    HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
    Skin();
    RECT client;
    GetClientRect(edit, &client);
    struct Case {
        WORD code;
        bool redrawn;
    };
    // Change, update and scroll notifications must invalidate the field's whole client area, while
    // focus and max-text notifications must leave it valid.
    for (const Case c : {Case{EN_CHANGE, true}, Case{EN_UPDATE, true}, Case{EN_HSCROLL, true}, Case{EN_VSCROLL, true},
                         Case{EN_SETFOCUS, false}, Case{EN_MAXTEXT, false}}) {
        // Clears any pending update first, so GetUpdateRect reflects only this notification.
        ValidateRect(edit, nullptr);
        // Sent as the field's own notification would arrive at its parent, carrying the control ID
        // and code.
        SendMessageW(combo, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), c.code), reinterpret_cast<LPARAM>(edit));
        RECT update{};
        const bool invalid = GetUpdateRect(edit, &update, FALSE) != FALSE;
        EXPECT_EQ(invalid, c.redrawn) << "notification " << std::hex << c.code;
        if (c.redrawn) {
            EXPECT_TRUE(EqualRect(&update, &client)) << "notification " << std::hex << c.code;
        }
    }
    // Typing goes the same way: the field's own notification reaches the combo.
    ValidateRect(edit, nullptr);
    // The edit field reports the change to its parent combo through WM_COMMAND, which should
    // invalidate it just as the direct sends above did.
    SendMessageW(edit, WM_CHAR, L'字', 1);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(edit, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &client));
}

TEST_F(SkinComboTest, ColourReplyToTheEditFieldIsTheVeilAndReplacesTheOldBrush) {
    HWND combo = Combo(CBS_DROPDOWN, 20, 40);
    HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
    Skin();
    // The reply below must set this colour as the DC's text colour.
    SetSkinTextColor(edit, RGB(1, 2, 3));
    WindowDc dc(edit);
    auto ask = [&] {
        return reinterpret_cast<HBRUSH>(
            SendMessageW(combo, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(edit)));
    };
    HBRUSH first = ask();
    // The reply must be a live brush and must be stored on the edit under kPropBrush.
    ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetPropW(edit, kPropBrush), first);
    EXPECT_EQ(GetBkMode(dc.Get()), TRANSPARENT);
    EXPECT_EQ(GetTextColor(dc.Get()), RGB(1, 2, 3)) << "the edit's Kj_Ztys";
    BackBuffer painted;
    ASSERT_TRUE(painted.EnsureDib(8, 8));
    RECT all{0, 0, 8, 8};
    // Filling a small DIB with the brush shows its colour, which must be the veil over the ground.
    FillRect(painted.Dc(), &all, first);
    EXPECT_TRUE(Near(PixelAt(painted, 4, 4), kVeiled));

    HBRUSH second = ask();
    EXPECT_EQ(GetPropW(edit, kPropBrush), second);
    // When a new brush comes back, the previous one must be deleted; GetObjectType returns 0 for a
    // handle that no longer exists.
    if (second != first) {
        EXPECT_EQ(GetObjectType(first), 0u) << "the old brush is deleted";
    }
    // The window leaves a combo's edit field to the combo.
    SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(edit));
    // The stage window must not answer for the field, so the stored brush is unchanged.
    EXPECT_EQ(GetPropW(edit, kPropBrush), second);
}

TEST_F(SkinComboTest, FocusAndHoverDrawTheFrameAndButtonInTheThemeColour) {
    HWND combo = Combo(CBS_DROPDOWNLIST, 20, 40, {L"甲", L"乙"}, 0);
    HWND other = Combo(CBS_DROPDOWNLIST, 200, 40, {L"丙"}, 0);
    HWND editable = Combo(CBS_DROPDOWN, 20, 120, {L"丁"}, 0);
    Skin();
    SkinWindow& w = Record();
    const COLORREF theme = Engine().globals.themeColor;
    const RECT at = PlaceOf(combo);
    const int H = at.bottom - at.top;
    // The frame is black at 80 when plain and the theme colour at 200 when hot or focused, both
    // over the veil.
    const COLORREF plainFrame = Over(kVeiled, 0, 80), themeFrame = Over(kVeiled, theme, 200);
    Repaint(combo);
    ASSERT_TRUE(Near(Shown(combo, 0, H / 2), plainFrame));

    // From a button with the same list index: the family code tells them apart.
    const int index = GetPropValue<int>(combo, kPropLbId);
    // Pretends a button with the same index is hovered (family 0). After the mouse move, the
    // family must become kLastHoveredCombo, so a matching index alone is not taken as this combo.
    w.controlHover2 = index;
    w.controlHoverFamily = 0;
    SendMessageW(combo, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(Near(Shown(combo, 0, H / 2), themeFrame)) << "hot";
    EXPECT_EQ(w.controlHoverFamily, kLastHoveredCombo);
    COMBOBOXINFO info{sizeof info};
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    // A button pixel three in from the left and bottom, kept while hot so the test can show later
    // that the tint is gone.
    const COLORREF hotButton = Shown(combo, info.rcButton.left + 3, info.rcButton.bottom - 3);
    Repaint(combo);
    EXPECT_TRUE(Near(Shown(combo, 0, H / 2), themeFrame)) << "a repaint while the mouse is over it stays hot";
    SendMessageW(combo, WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(Near(Shown(combo, 0, H / 2), plainFrame));
    // Leaving clears the hovered index.
    EXPECT_EQ(w.controlHover2, 0);
    // A tighter tolerance of 2, so even a small change in the button counts as losing the tint.
    EXPECT_FALSE(Near(Shown(combo, info.rcButton.left + 3, info.rcButton.bottom - 3), hotButton, 2))
        << "the glass button loses its theme tint";

    SetFocus(combo);
    Pump(10);
    EXPECT_TRUE(Near(Shown(combo, 0, H / 2), themeFrame)) << "focused";
    SetFocus(other);
    Pump(10);
    EXPECT_TRUE(Near(Shown(combo, 0, H / 2), plainFrame));
    EXPECT_TRUE(Near(Shown(other, 0, H / 2), themeFrame));

    // An editable combo passes its focus on to its edit field: the frame follows the field.
    SetFocus(editable);
    Pump(10);
    // The system moves focus into the edit field, and the frame must still follow it.
    ASSERT_EQ(GetFocus(), FindWindowExW(editable, nullptr, L"Edit", nullptr));
    const int editableH = PlaceOf(editable).bottom - PlaceOf(editable).top;
    EXPECT_TRUE(Near(Shown(editable, 0, editableH / 2), themeFrame)) << "focus in the field";
    SetFocus(other);
    Pump(10);
    EXPECT_TRUE(Near(Shown(editable, 0, editableH / 2), plainFrame)) << "focus gone from the field";
}

TEST_F(SkinComboTest, RepaintsHoversAndColourRepliesLeaveNoObjectBehind) {
    HWND editable = Combo(CBS_DROPDOWN, 20, 40, {L"一", L"二"}, 0);
    HWND list = Combo(CBS_DROPDOWNLIST, 200, 40, {L"甲", L"乙"}, 0);
    HWND edit = FindWindowExW(editable, nullptr, L"Edit", nullptr);
    // A child the skin knows nothing of: its brush is the combo's to keep and delete.
    HWND stray =
        CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 20, 10, list, nullptr, GetModuleHandleW(nullptr), nullptr);
    Skin();
    WindowDc editDc(edit), strayDc(stray);
    // Each round hovers, repaints with the frame and leaves both combos, and sends a static colour
    // reply for the stray child. Every 100th round changes the selection, alternating item 1 and
    // item 0. Every 10th round sends an edit colour reply and types a letter.
    auto cycle = [&](int i) {
        for (HWND combo : {editable, list}) {
            SendMessageW(combo, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
            // A new selection draws a new picture; the hover and the repaints reuse the kept ones.
            if (i % 100 == 0) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i / 100 % 2), 0);
            RedrawWindow(combo, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
            SendMessageW(combo, WM_MOUSELEAVE, 0, 0);
        }
        SendMessageW(list, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(strayDc.Get()), reinterpret_cast<LPARAM>(stray));
        if (i % 10 == 0) {
            SendMessageW(editable, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(editDc.Get()),
                         reinterpret_cast<LPARAM>(edit));
            SendMessageW(edit, WM_CHAR, L'a' + i % 26, 1);
            UpdateWindow(edit);
        }
    };
    // One round and a pump run before counting, so objects the skin creates once and keeps are
    // already in the baseline.
    cycle(0);
    Pump(10);
    const long gdi = GdiObjectsInUse();
    for (int i = 1; i <= 1000; ++i)
        cycle(i);
    Pump(10);
    // After 1000 more rounds, the GDI object count must match the baseline.
    EXPECT_EQ(GdiObjectsInUse(), gdi);
}

TEST_F(SkinComboTest, RecordsAndBrushesGoWithTheCombo) {
    HWND keep = Combo(CBS_DROPDOWNLIST, 200, 40);
    HWND combo = Combo(CBS_DROPDOWN, 20, 40);
    HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
    Skin();
    WindowDc dc(edit);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(combo, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(edit)));
    ASSERT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    const size_t live = LiveControlRecords();
    // Read before destruction, to look up the combo's slot afterwards.
    const int index = GetPropValue<int>(combo, kPropLbId);
    DestroyWindow(combo);
    EXPECT_EQ(LiveControlRecords(), live - 3) << "the combo's record, its edit field's and its drop-down list's";
    EXPECT_EQ(EditRecordOf(edit), nullptr);
    // The slot stays in comboBoxes, but its record is cleared.
    EXPECT_EQ(Record().comboBoxes[size_t(index - 1)].record, nullptr);
    EXPECT_EQ(GetObjectType(brush), 0u) << "the field's colour brush went with it";
    // Destroying one combo must leave the other combo's record in place.
    EXPECT_NE(ControlRecordAs<ComboRecord>(keep), nullptr);
    // A paint of a combo the skin no longer knows does nothing.
    PaintCombo(combo);
}

TEST_F(SkinComboTest, ChildBackgroundIsTheSkinUnderTheChildsColourOrAPaleVeilOutsideTheSkin) {
    HWND combo = Combo(CBS_DROPDOWN, 20, 40);
    HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
    Skin();
    HWND loose = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 30, 12, nullptr, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
    struct Case {
        const char* what;
        HWND child;
        COLORREF color;
        int opacity;
        COLORREF want;
    };
    // Colour 0 at opacity 0 gives the plain veil. Red at 100 goes over the bare ground, giving
    // about RGB(100,0,97). Outside the skin, the ground at 30 over white gives about
    // RGB(225,225,243).
    const Case cases[] = {
        {"white at controlAlpha", edit, 0, 0, kVeiled},
        {"the child's own colour", edit, RGB(255, 0, 0), 100, Over(kGround, RGB(255, 0, 0), 100)},
        {"outside every skinned window", loose, 0, 0, Over(RGB(255, 255, 255), kGround, 30)},
    };
    for (const Case& c : cases) {
        SetSkinControlBackground(c.child, c.color, c.opacity);
        HBITMAP bitmap = ChildBackgroundBitmap(c.child);
        ASSERT_NE(bitmap, nullptr) << c.what;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        RECT size;
        // The popup is measured by its window rectangle and the edit field by its client
        // rectangle, and the bitmap must match that size.
        c.child == loose ? GetWindowRect(c.child, &size) : GetClientRect(c.child, &size);
        EXPECT_EQ(info.bmWidth, size.right - size.left) << c.what;
        EXPECT_EQ(info.bmHeight, size.bottom - size.top) << c.what;
        ASSERT_NE(info.bmBits, nullptr) << c.what;
        auto* p =
            static_cast<const BYTE*>(info.bmBits) + (static_cast<size_t>(info.bmHeight / 2) * info.bmWidth + 2) * 4;
        EXPECT_TRUE(Near(RGB(p[2], p[1], p[0]), c.want)) << c.what;
        // The caller owns the returned bitmap and brush and deletes them.
        DeleteObject(bitmap);
        HBRUSH brush = ChildBackgroundBrush(c.child);
        EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH)) << c.what;
        DeleteObject(brush);
        // Clears the setting for this child before the next case.
        SetSkinControlBackground(c.child, 0, 0);
    }
    DestroyWindow(loose);
}

class SkinComboMainWindowTest : public MainWindowTest {};

TEST_F(SkinComboMainWindowTest, FormattingCombosOnTheCanvasAreSkinnedAndTheCanvasKeepsItsPanel) {
    MainWindow& m = Open();
    ASSERT_TRUE(IsRegisteredContainer(m.画板1));
    const FormatStripControls& f = *m.format;
    // Each formatting combo on the canvas must have a combo record, and the font-size combo's edit
    // field must be a skinned edit.
    for (HWND combo : {f.组合框字体, f.组合框字体大小, f.组合框对齐, f.组合框大小写})
        EXPECT_NE(ControlRecordAs<ComboRecord>(combo), nullptr);
    EXPECT_NE(EditRecordOf(FindWindowExW(f.组合框字体大小, nullptr, L"Edit", nullptr)), nullptr);
    // The canvas still paints its dark panel between the combos.
    HDC screen = GetDC(m.画板1);
    // Repaints the canvas and its children, then reads the screen 40 pixels in from the right at
    // mid-height. GetPixel gives CLR_INVALID if that point cannot be read.
    RedrawWindow(m.画板1, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT panel;
    GetClientRect(m.画板1, &panel);
    const COLORREF middle = GetPixel(screen, panel.right - 40, panel.bottom / 2);
    ReleaseDC(m.画板1, screen);
    ASSERT_NE(middle, CLR_INVALID);
    BackBuffer behind;
    // Builds the skin background that lies behind the canvas; the painted panel must be darker
    // than it, comparing the sums of the three channels.
    ComposeControlBackground(m.画板1, behind);
    const COLORREF ground = PixelAt(behind, panel.right - 40, panel.bottom / 2);
    EXPECT_LT(GetRValue(middle) + GetGValue(middle) + GetBValue(middle),
              GetRValue(ground) + GetGValue(ground) + GetBValue(ground))
        << "darker than the skin behind it";
}

} // namespace
} // namespace moban::test
