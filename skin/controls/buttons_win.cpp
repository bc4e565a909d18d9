#include "skin/controls/buttons_win.h"

#include <cmath>

#include "services/window_text_win.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"

namespace moban::skin {

namespace {

bool IsButtonClass(HWND window) { return _wcsicmp(ClassNameOf(window).c_str(), L"Button") == 0; }

bool Registered(const SkinWindow& w, HWND control) {
    for (const ControlEntry& e : w.buttons)
        if (e.handle == control) return true;
    return false;
}

ButtonKind KindOf(HWND button) { return ButtonKindOfStyle(static_cast<uint32_t>(GetWindowLongW(button, GWL_STYLE))); }

// The face, size and style of the control's font as GDI+ sees it through the control's DC.
void ReadFont(HWND button, ButtonRecord& e) {
    e.fontFace.clear();
    e.fontSize = 0;
    e.fontStyle = 0;
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0))) {
        WindowDc dc(button);
        Gdiplus::Font gdiplusFont(dc.Get(), font);
        Gdiplus::FontFamily family;
        wchar_t face[LF_FACESIZE] = {};
        if (gdiplusFont.GetLastStatus() == Gdiplus::Ok && gdiplusFont.GetFamily(&family) == Gdiplus::Ok &&
            family.GetFamilyName(face) == Gdiplus::Ok) {
            e.fontFace = face;
            e.fontSize = gdiplusFont.GetSize();
            e.fontStyle = gdiplusFont.GetStyle();
        } else if (LOGFONTW lf = {}; GetObjectW(font, sizeof lf, &lf)) {
            // A face GDI+ cannot open still names the look the window asked for.
            e.fontFace = lf.lfFaceName;
            e.fontSize = static_cast<float>(std::abs(lf.lfHeight));
            e.fontStyle = (lf.lfWeight >= FW_BOLD ? Gdiplus::FontStyleBold : 0) |
                          (lf.lfItalic ? Gdiplus::FontStyleItalic : 0) |
                          (lf.lfUnderline ? Gdiplus::FontStyleUnderline : 0);
        }
    }
    if (e.fontFace.empty()) e.fontFace = L"宋体";
    if (std::fabs(e.fontSize) <= 1e-7f) e.fontSize = 12;
}

UINT EnabledBit(HWND button) { return IsWindowEnabled(button) ? 0 : kButtonDisabled; }

// The look of a check box or radio button after its state changed by other means than the
// mouse going down on it.
void RepaintRadioOrCheckBox(HWND button, ButtonKind kind, UINT radioState) {
    if (kind == ButtonKind::Radio) PaintRadioButton(button, radioState | EnabledBit(button));
    else if (kind == ButtonKind::CheckBox) PaintCheckBox(button, EnabledBit(button), false, 0);
}

// Plays the tick frames with the pauses between them; the check state only changes when the
// button goes up again.
void PlayTickAnimation(HWND button) {
    const bool checked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (const TickFrame& frame : TickAnimation(checked)) {
        if (!IsWindow(button)) return;
        PaintCheckBox(button, 0, true, frame.picture);
        GdiFlush();
        if (frame.pauseMs) Sleep(static_cast<DWORD>(frame.pauseMs));
    }
}

// The button's procedure runs for as long as its record lives; what it does for the skin
// needs the window to be skinned still.
SkinWindow* SkinnedWindowOf(const ButtonRecord& b) { return WindowOf(b); }

void OnMouseMove(ButtonRecord& b) {
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, b.handle, 0};
    TrackMouseEvent(&track);
    SkinWindow* w = SkinnedWindowOf(b);
    if (!w) return;
    w->controlHover = b.listIndex;
    // Moving inside the button that is already hot draws nothing: the fade runs once.
    if (w->controlHover2 == w->controlHover && w->controlHoverFamily == 0) return;
    HoverRepaint(b.handle, 0, true);
    if (!(w = SkinnedWindowOf(b))) return;
    w->controlHover2 = w->controlHover;
    w->controlHoverFamily = 0;
}

void OnMouseLeave(ButtonRecord& b) {
    SkinWindow* w = SkinnedWindowOf(b);
    if (!w) return;
    w->controlHover2 = 0;
    HoverRepaint(b.handle, b.focused ? kButtonFocus : 0, false);
}

// The system draws its own focus cue on a check box or radio button: the skin's look, with
// its focus mark, goes over it.
LRESULT OnFocusChange(ButtonRecord& b, UINT msg, WPARAM wp, LPARAM lp) {
    if (!SkinnedWindowOf(b)) return ControlSubclassDefault(b.handle, msg, wp, lp);
    b.focused = msg == WM_SETFOCUS;
    HWND hwnd = b.handle;
    const LRESULT result = ControlSubclassDefault(hwnd, msg, wp, lp);
    if (IsWindow(hwnd) && SkinnedWindowOf(b)) RepaintRadioOrCheckBox(b.handle, b.kind, 0);
    return result;
}

void OnSetText(ButtonRecord& b, LPARAM lp) {
    if (SkinnedWindowOf(b)) b.caption = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
}

// Check boxes and radio buttons paint themselves; push buttons through their parent.
bool OnPaint(ButtonRecord& b) {
    if (!SkinnedWindowOf(b) || b.kind == ButtonKind::Push) return false;
    PaintDc paint(b.handle);
    if (b.kind == ButtonKind::Radio) PaintRadioButton(b.handle, EnabledBit(b.handle));
    else PaintCheckBox(b.handle, EnabledBit(b.handle), false, 0);
    return true;
}

LRESULT OnSetCheck(ButtonRecord& b, WPARAM wp, LPARAM lp) {
    HWND hwnd = b.handle;
    const LRESULT result = ControlSubclassDefault(hwnd, BM_SETCHECK, wp, lp);
    if (IsWindow(hwnd) && SkinnedWindowOf(b)) {
        b.checked = SendMessageW(b.handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
        RepaintRadioOrCheckBox(b.handle, b.kind, kButtonPressed);
    }
    return result;
}

LRESULT OnSpaceDown(ButtonRecord& b, WPARAM wp, LPARAM lp) {
    HWND hwnd = b.handle;
    const LRESULT result = ControlSubclassDefault(hwnd, WM_KEYDOWN, wp, lp);
    if (IsWindow(hwnd) && SkinnedWindowOf(b)) RepaintRadioOrCheckBox(b.handle, b.kind, kButtonPressed);
    return result;
}

LRESULT OnButtonDown(ButtonRecord& b, WPARAM wp, LPARAM lp) {
    HWND hwnd = b.handle;
    if (!SkinnedWindowOf(b)) return ControlSubclassDefault(hwnd, WM_LBUTTONDOWN, wp, lp);
    b.mouseDown = true;
    const ButtonKind kind = b.kind;
    const LRESULT result = ControlSubclassDefault(hwnd, WM_LBUTTONDOWN, wp, lp);
    // The click may have closed the window: its record is gone then.
    if (!IsWindow(hwnd) || !SkinnedWindowOf(b)) return result;
    if (kind == ButtonKind::Radio) PaintRadioButton(hwnd, kButtonPressed | EnabledBit(hwnd));
    else if (kind == ButtonKind::CheckBox) PlayTickAnimation(hwnd);
    return result;
}

void OnButtonUp(ButtonRecord& b) {
    if (SkinWindow* w = SkinnedWindowOf(b)) {
        b.mouseDown = false;
        w->controlHover2 = 0;
    }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    ButtonRecord* b = RecordFromRef<ButtonRecord>(ref);
    if (!b) return ControlSubclassDefault(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_MOVE: InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocusChange(*b, msg, wp, lp);
    case WM_SETTEXT: OnSetText(*b, lp); break;
    case WM_PAINT:
        if (OnPaint(*b)) return 0;
        break;
    // The button would take the second click of a double click as one more click.
    case WM_LBUTTONDBLCLK: return 0;
    case WM_ERASEBKGND: SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT); return 1;
    // A border of its own: the whole frame, as a full-window region would ask for.
    case WM_NCPAINT: return DefWindowProcW(hwnd, WM_NCPAINT, 1, lp);
    case BM_SETCHECK: return OnSetCheck(*b, wp, lp);
    // Dragging out of a pressed button keeps it pressed until the button goes up.
    case BM_SETSTATE:
        if (wp == 0 && b->mouseDown && SkinnedWindowOf(*b)) return 0;
        break;
    case WM_KEYDOWN:
        if (wp == VK_SPACE) return OnSpaceDown(*b, wp, lp);
        break;
    case WM_MOUSEMOVE: OnMouseMove(*b); break;
    case WM_LBUTTONDOWN: return OnButtonDown(*b, wp, lp);
    case WM_LBUTTONUP: OnButtonUp(*b); break;
    case WM_MOUSELEAVE: OnMouseLeave(*b); break;
    // The button-up may never come when another window takes the mouse: the button lets go
    // of its pressed state then, and must not be kept pressed.
    case WM_CAPTURECHANGED: b->mouseDown = false; break;
    case WM_NCDESTROY: RemovePropW(hwnd, kPropCheckBoxLook); break;
    }
    return ControlSubclassDefault(hwnd, msg, wp, lp);
}

int RegisterButton(HWND child, ButtonKind kind) {
    ButtonRecord* e = RegisterControl<ButtonRecord>(child, ControlFamily::Buttons, ButtonProc);
    if (!e || !WindowOf(*e)) return 0;
    e->kind = kind;
    e->caption = WindowText(child);
    e->focused = GetFocus() == child;
    e->checked = SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
    e->parent = GetParent(child);
    ReadFont(child, *e);
    return e->listIndex;
}

} // namespace

ButtonRecord* ButtonRecordOf(HWND button) {
    ButtonRecord* b = ControlRecordAs<ButtonRecord>(button);
    return b && WindowOf(*b) ? b : nullptr;
}

void InstallPushButtons(SkinWindow& w, HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsButtonClass(child) || Registered(w, child) || KindOf(child) != ButtonKind::Push) continue;
        if (!RegisterButton(child, ButtonKind::Push)) continue;
        // From now on the button asks its parent for every paint through WM_DRAWITEM.
        SetWindowLongW(child, GWL_STYLE, GetWindowLongW(child, GWL_STYLE) | BS_OWNERDRAW);
        InvalidateRect(child, nullptr, TRUE);
    }
}

void InstallCheckBoxesAndRadios(SkinWindow& w, HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsButtonClass(child) || Registered(w, child)) continue;
        const ButtonKind kind = KindOf(child);
        if (kind != ButtonKind::Radio && kind != ButtonKind::CheckBox) continue;
        if (!RegisterButton(child, kind)) continue;
        if (kind == ButtonKind::CheckBox) SetPropValue(child, kPropCheckBoxLook, 1);
        InvalidateRect(child, nullptr, TRUE);
    }
}

void HoverRepaint(HWND button, UINT state, bool hot) {
    ButtonRecord* e = ButtonRecordOf(button);
    if (!e) return;
    const ButtonKind kind = e->kind;
    // A button disabled while the mouse was over it keeps its disabled look when left.
    state |= EnabledBit(button);
    if (hot) state |= kButtonHot;
    switch (kind) {
    case ButtonKind::Push: {
        WindowDc dc(button);
        RECT client;
        GetClientRect(button, &client);
        PaintPushButton(button, dc.Get(), state, client);
        break;
    }
    case ButtonKind::CheckBox: PaintCheckBox(button, state, false, 0); break;
    case ButtonKind::Radio: PaintRadioButton(button, state); break;
    case ButtonKind::None: break;
    }
}

bool PaintOwnerDrawnButton(const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_BUTTON) return false;
    ButtonRecord* e = ButtonRecordOf(item.hwndItem);
    if (!e || e->kind != ButtonKind::Push) return false;
    PaintPushButton(item.hwndItem, item.hDC, item.itemState, item.rcItem);
    return true;
}

} // namespace moban::skin
