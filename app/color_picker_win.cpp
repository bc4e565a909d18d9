/*
 * Implements a self-drawn colour swatch control. Each window owns a heap PickerState, holding the
 * colour and the 16 custom colours of the colour dialog; it is handed over at creation and freed
 * on WM_NCDESTROY. A click opens the system colour dialog. A confirmed choice goes through
 * ChoosePickerColor, which stores and repaints the colour and sends the parent WM_COMMAND with
 * kColorChosen as the notification code. SetPickerColor changes the colour without any
 * notification.
 */
#include "app/color_picker_win.h"

#include <commdlg.h>

namespace moban {

namespace {

constexpr wchar_t kPickerClass[] = L"MoBanColorPicker";

struct PickerState {
    COLORREF color = 0;
    // Kept per picker between dialog openings, so custom colours the author adds stay while the
    // window lives.
    COLORREF custom[16] = {};
};

// Null before WM_NCCREATE and after WM_NCDESTROY; the getter and setter below handle null.
PickerState* StateOf(HWND hwnd) { return reinterpret_cast<PickerState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

void OnPaint(HWND hwnd, PickerState* st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // From the edge inward: a white frame, a black frame one pixel in, then the colour fill
    // starting three pixels in.
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    InflateRect(&rc, -1, -1);
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&rc, -2, -2);
    HBRUSH brush = CreateSolidBrush(st->color);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
}

void OnClick(HWND hwnd, PickerState* st) {
    CHOOSECOLORW cc = {sizeof cc};
    // The dialog is owned by the top-level window, not by the small control.
    cc.hwndOwner = GetAncestor(hwnd, GA_ROOT);
    cc.rgbResult = st->color;
    cc.lpCustColors = st->custom;
    // Opens on the current colour with the custom-colour part already expanded.
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    // A cancelled dialog leaves the colour as it was and sends nothing.
    if (ChooseColorW(&cc)) ChoosePickerColor(hwnd, cc.rgbResult);
}

LRESULT CALLBACK PickerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    PickerState* st = StateOf(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        break;
    case WM_PAINT: OnPaint(hwnd, st); return 0;
    case WM_LBUTTONUP: OnClick(hwnd, st); return 0;
    case WM_NCDESTROY:
        // The pointer is cleared before the delete, so a later StateOf on this handle gets null.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete st;
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

HWND CreateColorPicker(HWND parent, int id, int x, int y, int width, int height, COLORREF initial) {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    WNDCLASSEXW wc = {sizeof wc};
    // The class is registered only when this instance does not have it yet; later pickers reuse
    // it.
    if (!GetClassInfoExW(instance, kPickerClass, &wc)) {
        wc.lpfnWndProc = PickerProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
        wc.lpszClassName = kPickerClass;
        if (!RegisterClassExW(&wc)) return nullptr;
    }
    auto* st = new PickerState;
    st->color = initial;
    HWND hwnd = CreateWindowExW(0, kPickerClass, L"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, st);
    if (!hwnd) delete st;
    return hwnd;
}

COLORREF GetPickerColor(HWND picker) {
    PickerState* st = StateOf(picker);
    return st ? st->color : 0;
}

void SetPickerColor(HWND picker, COLORREF color) {
    if (PickerState* st = StateOf(picker)) {
        st->color = color;
        InvalidateRect(picker, nullptr, FALSE);
    }
}

void ChoosePickerColor(HWND picker, COLORREF color) {
    SetPickerColor(picker, color);
    // Shaped like a button notification: control id in the low word, kColorChosen in the high
    // word, handle in lParam.
    SendMessageW(GetParent(picker), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(picker), kColorChosen),
                 reinterpret_cast<LPARAM>(picker));
}

} // namespace moban
