/*
 * Subclasses the up-down children of a skinned window and paints each as two rounded glass buttons
 * with arrow glyphs. InstallUpDowns finds the children by class name and registers UpDownProc for
 * them. That procedure records which half is hot or pressed from mouse and capture messages, and
 * repaints after each change. Paint passes every input of the picture (hot and pressed halves,
 * orientation, enabled state, theme colour) to StartPicture, and draws only when it reports a
 * fresh picture before showing it. Presses still reach the control's default handling, so the
 * control itself keeps changing its value.
 */
#include "skin/controls/up_downs_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"

namespace moban::skin {

namespace {

constexpr int kUpDownHoverFamily = 8;
constexpr float kButtonCorner = 3;
constexpr COLORREF kArrowColor = RGB(48, 64, 80);
constexpr COLORREF kDisabledArrowColor = RGB(128, 128, 128);

bool IsHorizontal(HWND upDown) { return (GetWindowLongW(upDown, GWL_STYLE) & UDS_HORZ) != 0; }

// Splits the control in half along its orientation, and the second half takes any odd pixel: with
// W=17 and H=31 vertical, the first button is {0,0,17,15} and the second is {0,15,17,31}.
RECT ButtonRect(int W, int H, bool horizontal, int button) {
    if (horizontal) return button == kUpDownFirst ? RECT{0, 0, W / 2, H} : RECT{W / 2, 0, W, H};
    return button == kUpDownFirst ? RECT{0, 0, W, H / 2} : RECT{0, H / 2, W, H};
}

void DrawButton(Gdiplus::Graphics& g, const RECT& r, bool horizontal, int button, bool hot, bool pressed,
                bool enabled) {
    // One pixel narrower and shorter than the half, so the one-pixel outline drawn on this path
    // ends on the half's last column and row rather than past them.
    const Gdiplus::RectF box(float(r.left), float(r.top), float(r.right - r.left - 1), float(r.bottom - r.top - 1));
    Gdiplus::GraphicsPath path;
    AddRoundRect(path, box.X, box.Y, box.Width, box.Height, kButtonCorner);
    Gdiplus::SolidBrush plate(GlassArgb(kGlassWhite, 160));
    g.FillPath(&plate, &path);
    const COLORREF theme = GlassTheme();
    // Pressed wins over hot, and a disabled button gets neither tint.
    if (enabled && pressed) {
        Gdiplus::SolidBrush tint(GlassArgb(theme, 200));
        g.FillPath(&tint, &path);
    } else if (enabled && hot) {
        Gdiplus::LinearGradientBrush tint(Gdiplus::PointF(0, box.Y), Gdiplus::PointF(0, box.Y + box.Height + 1),
                                          GlassArgb(theme, 100), GlassArgb(theme, 150));
        g.FillPath(&tint, &path);
    }
    Gdiplus::Pen outline(GlassArgb(kGlassBlack, 100), 1);
    g.DrawPath(&outline, &path);
    const ArrowDirection direction = horizontal
                                         ? (button == kUpDownFirst ? ArrowDirection::Left : ArrowDirection::Right)
                                         : (button == kUpDownFirst ? ArrowDirection::Up : ArrowDirection::Down);
    // Disabled grey wins over the white of a pressed button.
    const COLORREF glyph = !enabled ? kDisabledArrowColor : pressed ? kGlassWhite : kArrowColor;
    DrawArrowGlyph(g, box, direction, glyph);
}

void Paint(UpDownRecord& r, HDC dc) {
    const bool horizontal = IsHorizontal(r.handle);
    const bool enabled = IsWindowEnabled(r.handle) != FALSE;
    const bool fresh = StartPicture(
        r, r.picture, {r.hotButton, r.pressedButton, horizontal, enabled, static_cast<long>(GlassTheme())});
    BackBuffer& image = r.picture.image;
    // When the buffer could not be made, nothing is drawn, but ShowPicture is still called.
    if (fresh && image) {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(image);
        Gdiplus::Graphics g(surface.get());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        for (int button : {kUpDownFirst, kUpDownSecond})
            DrawButton(g, ButtonRect(image.Width(), image.Height(), horizontal, button), horizontal, button,
                       r.hotButton == button, r.pressedButton == button, enabled);
    }
    ShowPicture(r, image, dc);
}

LRESULT OnPaint(UpDownRecord& r, WPARAM wp) {
    return AnswerGlassPaint(r, wp, [](auto& rec, HDC dc) { Paint(rec, dc); });
}

LRESULT OnNcPaint(UpDownRecord& r) {
    return AnswerGlassNcPaint(r, [](auto& rec, HDC dc) { Paint(rec, dc); });
}

void OnMove(UpDownRecord& r) {
    r.picture.moved = true;
    Paint(r, nullptr);
}

POINT PointOf(LPARAM lp) { return {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

// The leave is tracked on every move so WM_MOUSELEAVE arrives and clears the hot half. A repaint
// happens only when the half under the mouse changes: moving within the upper half repaints
// nothing.
void OnMouseMove(UpDownRecord& r, LPARAM lp) {
    TrackLeave(r.handle);
    SetHoverFamily(r, kUpDownHoverFamily);
    const int button = UpDownButtonAt(r.handle, PointOf(lp));
    if (button == r.hotButton) return;
    r.hotButton = button;
    Paint(r, nullptr);
}

void OnMouseLeave(UpDownRecord& r) {
    ClearPaintedHot(r);
    r.hotButton = 0;
    Paint(r, nullptr);
}

// The control changes its buddy's value on the way down; the pressed look follows at once.
LRESULT OnButtonDown(UpDownRecord& r, UINT msg, WPARAM wp, LPARAM lp) {
    // The half is taken from the press point before the default handler runs, and the repaint
    // comes after it.
    r.pressedButton = UpDownButtonAt(r.handle, PointOf(lp));
    r.mouseDown = true;
    const LRESULT result = ControlSubclassDefault(r.handle, msg, wp, lp);
    Paint(r, nullptr);
    return result;
}

LRESULT OnButtonUp(UpDownRecord& r, UINT msg, WPARAM wp, LPARAM lp) {
    r.pressedButton = 0;
    r.mouseDown = false;
    const LRESULT result = ControlSubclassDefault(r.handle, msg, wp, lp);
    Paint(r, nullptr);
    return result;
}

// Another window took the mouse before the button went up: nothing stays pressed.
void OnCaptureChanged(UpDownRecord& r) {
    // Nothing to undo when no half is pressed, for example after the button-up has already cleared
    // it, so no repaint happens.
    if (!r.pressedButton) return;
    r.pressedButton = 0;
    r.mouseDown = false;
    Paint(r, nullptr);
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    UpDownRecord& r = *RecordFromRef<UpDownRecord>(ref);
    switch (msg) {
    case WM_PAINT: return OnPaint(r, wp);
    case WM_NCPAINT: return OnNcPaint(r);
    // Answers that the background is erased without filling it, so nothing is cleared before the
    // skin's paint. Only the DC's background mode is set.
    case WM_ERASEBKGND: SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT); return 1;
    case WM_MOVE: OnMove(r); break;
    case WM_MOUSEMOVE: OnMouseMove(r, lp); break;
    case WM_MOUSELEAVE: OnMouseLeave(r); break;
    case WM_LBUTTONDOWN:
    // A double-click is handled as a press, so a quick second click still looks pressed.
    case WM_LBUTTONDBLCLK: return OnButtonDown(r, msg, wp, lp);
    case WM_LBUTTONUP: return OnButtonUp(r, msg, wp, lp);
    case WM_CAPTURECHANGED: OnCaptureChanged(r); break;
    }
    // Every message not answered above, including those handled with a break, still reaches the
    // control's default handling.
    return ControlSubclassDefault(hwnd, msg, wp, lp);
}

} // namespace

UpDownRecord* UpDownAt(int windowIndex, int entryIndex) {
    return GlassRecordAt<UpDownRecord>(windowIndex, &SkinWindow::upDowns, entryIndex);
}

void PaintUpDown(int windowIndex, int entryIndex, HDC dc) {
    if (UpDownRecord* r = UpDownAt(windowIndex, entryIndex)) Paint(*r, dc);
}

int UpDownButtonAt(HWND upDown, POINT client) {
    RECT rc;
    GetClientRect(upDown, &rc);
    // While the control holds the mouse, moves far outside it still come here.
    if (!PtInRect(&rc, client)) return 0;
    // Compares against half the client width: with a width of 17, x from 0 to 7 is the first
    // button and 8 to 16 is the second.
    if (IsHorizontal(upDown)) return client.x < rc.right / 2 ? kUpDownFirst : kUpDownSecond;
    return client.y < rc.bottom / 2 ? kUpDownFirst : kUpDownSecond;
}

void InstallUpDowns(SkinWindow&, HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Only direct children of `parent` are walked; nested windows are not visited.
        if (ClassNameOf(child) != UPDOWN_CLASSW) continue;
        // A child whose registration fails is left as it is and is not redrawn.
        if (!RegisterControl<UpDownRecord>(child, ControlFamily::UpDowns, UpDownProc)) continue;
        // RDW_FRAME repaints the non-client area as well, so both paths now go through UpDownProc.
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    }
}

} // namespace moban::skin
