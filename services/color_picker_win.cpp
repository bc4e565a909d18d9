/*
 * A child control that paints its colour as a swatch and opens the system colour dialog on a
 * left-button release. Each picker window owns a ColorPicker, created with it through the
 * object-window helpers, and its messages reach HandleMessage. A colour accepted in the dialog
 * goes through ChoosePickerColor, which stores and repaints it and then notifies the parent.
 * SetPickerColor changes only what is shown.
 */
#include "services/color_picker_win.h"

#include <commdlg.h>

#include <memory>

#include "services/gdi_win.h"
#include "services/window_class_win.h"

namespace moban {

namespace {

constexpr wchar_t kPickerClass[] = L"MoBanColorPicker";

struct ColorPicker {
    HWND hwnd = nullptr;
    COLORREF color = 0;
    // The dialog's sixteen custom colours, kept per picker, so colours the author defined come
    // back the next time this picker's dialog opens.
    COLORREF custom[16] = {};

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnPaint();
    void OnClick();
};

void ColorPicker::OnPaint() {
    PaintDc paint(hwnd);
    HDC dc = paint.Get();
    RECT rc;
    GetClientRect(hwnd, &rc);
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    InflateRect(&rc, -1, -1);
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The fill starts three pixels in: a white frame, a black frame, then a one-pixel gap. A 20x20
    // picker gets a 14x14 swatch at (3,3).
    InflateRect(&rc, -2, -2);
    SetDCBrushColor(dc, color);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void ColorPicker::OnClick() {
    CHOOSECOLORW cc = {sizeof cc};
    // The top-level window is the owner, so the modal dialog disables the whole window and not
    // just this child.
    cc.hwndOwner = GetAncestor(hwnd, GA_ROOT);
    cc.rgbResult = color;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    // A cancelled dialog leaves both the colour and the parent untouched.
    if (ChooseColorW(&cc)) ChoosePickerColor(hwnd, cc.rgbResult);
}

LRESULT ColorPicker::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_LBUTTONUP: OnClick(); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

ColorPicker* PickerOf(HWND hwnd) {
    // Only our own pickers: any other window's user data is not a ColorPicker.
    wchar_t name[32];
    if (!GetClassNameW(hwnd, name, 32) || wcscmp(name, kPickerClass) != 0) return nullptr;
    return WindowObject<ColorPicker>(hwnd);
}

} // namespace

HWND CreateColorPicker(HWND parent, int id, int x, int y, int width, int height, COLORREF initial) {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    WindowClassInfo classInfo{kPickerClass};
    classInfo.cursor = LoadCursorW(nullptr, IDC_HAND);
    if (!RegisterObjectWindowClass<ColorPicker>(instance, classInfo)) return nullptr;
    auto picker = std::make_unique<ColorPicker>();
    picker->color = initial;
    return CreateObjectWindow(std::move(picker), 0, kPickerClass, L"", WS_CHILD | WS_VISIBLE, x, y, width, height,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance);
}

COLORREF GetPickerColor(HWND picker) {
    ColorPicker* p = PickerOf(picker);
    // Any window that is not a picker reads as 0, the same value as black.
    return p ? p->color : 0;
}

void SetPickerColor(HWND picker, COLORREF color) {
    if (ColorPicker* p = PickerOf(picker)) {
        p->color = color;
        InvalidateRect(picker, nullptr, FALSE);
    }
}

void ChoosePickerColor(HWND picker, COLORREF color) {
    SetPickerColor(picker, color);
    // The control ID goes in the low word and kColorChosen in the high word, with the picker as
    // lParam. The parent handles the message before this call returns.
    SendMessageW(GetParent(picker), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(picker), kColorChosen),
                 reinterpret_cast<LPARAM>(picker));
}

} // namespace moban
