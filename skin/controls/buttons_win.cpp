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
void ReadFont(HWND button, ButtonEntry& e) {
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

void OnMouseMove(HWND button) {
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, button, 0};
    TrackMouseEvent(&track);
    SkinWindow* w = nullptr;
    if (!ButtonEntryOf(button, &w)) return;
    w->controlHover = GetPropValue<int>(button, kPropLbId);
    // Moving inside the button that is already hot draws nothing: the fade runs once.
    if (w->controlHover2 == w->controlHover && w->controlHoverFamily == 0) return;
    HoverRepaint(button, 0, true);
    if (!ButtonEntryOf(button, &w)) return;
    w->controlHover2 = w->controlHover;
    w->controlHoverFamily = 0;
}

void OnMouseLeave(HWND button) {
    SkinWindow* w = nullptr;
    ButtonEntry* e = ButtonEntryOf(button, &w);
    if (!e) return;
    w->controlHover2 = 0;
    HoverRepaint(button, e->focused ? kButtonFocus : 0, false);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    // Only the messages the skin follows look the entry up: a property read is a round trip
    // to the window server under Wine.
    switch (msg) {
    case WM_MOVE: InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_SETFOCUS:
        if (ButtonEntry* e = ButtonEntryOf(hwnd)) e->focused = 1;
        break;
    case WM_KILLFOCUS: {
        ButtonEntry* e = ButtonEntryOf(hwnd);
        if (!e) break;
        e->focused = 0;
        const auto kind = static_cast<ButtonKind>(e->kind);
        const LRESULT result = ControlSubclassDefault(hwnd, msg, wp, lp);
        if (ButtonEntryOf(hwnd)) RepaintRadioOrCheckBox(hwnd, kind, 0);
        return result;
    }
    case WM_SETTEXT:
        if (ButtonEntry* e = ButtonEntryOf(hwnd)) e->caption = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
        break;
    case WM_PAINT: {
        ButtonEntry* e = ButtonEntryOf(hwnd);
        if (!e || e->kind == static_cast<int>(ButtonKind::Push)) break;
        const auto kind = static_cast<ButtonKind>(e->kind);
        PaintDc paint(hwnd);
        if (kind == ButtonKind::Radio) PaintRadioButton(hwnd, EnabledBit(hwnd));
        else PaintCheckBox(hwnd, EnabledBit(hwnd), false, 0);
        return 0;
    }
    // The button would take the second click of a double click as one more click.
    case WM_LBUTTONDBLCLK: return 0;
    case WM_ERASEBKGND: SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT); return 1;
    // A border of its own: the whole frame, as a full-window region would ask for.
    case WM_NCPAINT: return DefWindowProcW(hwnd, WM_NCPAINT, 1, lp);
    case BM_SETCHECK: {
        const LRESULT result = ControlSubclassDefault(hwnd, msg, wp, lp);
        if (ButtonEntry* e = ButtonEntryOf(hwnd)) {
            e->checked = SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
            RepaintRadioOrCheckBox(hwnd, static_cast<ButtonKind>(e->kind), kButtonPressed);
        }
        return result;
    }
    case BM_SETSTATE:
        // Dragging out of a pressed button keeps it pressed until the button goes up.
        if (wp == 0)
            if (ButtonEntry* e = ButtonEntryOf(hwnd); e && e->mouseDown) return 0;
        break;
    case WM_KEYDOWN: {
        if (wp != VK_SPACE) break;
        const LRESULT result = ControlSubclassDefault(hwnd, msg, wp, lp);
        if (ButtonEntry* e = ButtonEntryOf(hwnd))
            RepaintRadioOrCheckBox(hwnd, static_cast<ButtonKind>(e->kind), kButtonPressed);
        return result;
    }
    case WM_MOUSEMOVE: OnMouseMove(hwnd); break;
    case WM_LBUTTONDOWN: {
        ButtonEntry* e = ButtonEntryOf(hwnd);
        if (!e) break;
        e->mouseDown = 1;
        const auto kind = static_cast<ButtonKind>(e->kind);
        const LRESULT result = ControlSubclassDefault(hwnd, msg, wp, lp);
        if (!ButtonEntryOf(hwnd)) return result;
        if (kind == ButtonKind::Radio) PaintRadioButton(hwnd, kButtonPressed | EnabledBit(hwnd));
        else if (kind == ButtonKind::CheckBox) PlayTickAnimation(hwnd);
        return result;
    }
    case WM_LBUTTONUP: {
        SkinWindow* w = nullptr;
        if (ButtonEntry* e = ButtonEntryOf(hwnd, &w)) {
            e->mouseDown = 0;
            w->controlHover2 = 0;
        }
        break;
    }
    case WM_MOUSELEAVE: OnMouseLeave(hwnd); break;
    // The button-up may never come when another window takes the mouse: the button lets go
    // of its pressed state then, and must not be kept pressed.
    case WM_CAPTURECHANGED:
        if (ButtonEntry* e = ButtonEntryOf(hwnd)) e->mouseDown = 0;
        break;
    // A fade still drawing into the button ends with it.
    case WM_NCDESTROY:
        CancelFadesOf(hwnd);
        RemovePropW(hwnd, kPropCheckBoxLook);
        break;
    }
    return ControlSubclassDefault(hwnd, msg, wp, lp);
}

int RegisterButton(HWND child, ButtonKind kind) {
    const int index = RegisterSkinnedControl(child, ControlFamily::Buttons, ButtonProc);
    SkinWindow* owner = RecordAt(GetPropValue<int>(child, kPropFuId));
    if (index < 1 || !owner) return 0;
    if (owner->buttonEntries.size() < static_cast<size_t>(index)) owner->buttonEntries.resize(index);
    ButtonEntry& e = owner->buttonEntries[static_cast<size_t>(index - 1)];
    e = ButtonEntry{};
    e.kind = static_cast<int>(kind);
    e.caption = WindowText(child);
    e.focused = GetFocus() == child;
    e.checked = SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
    e.parent = GetParent(child);
    ReadFont(child, e);
    return index;
}

} // namespace

ButtonEntry* ButtonEntryOf(HWND button, SkinWindow** window) {
    SkinWindow* w = RecordAt(GetPropValue<int>(button, kPropFuId));
    const int index = GetPropValue<int>(button, kPropLbId);
    if (!w || index < 1 || index > static_cast<int>(w->buttons.size()) ||
        index > static_cast<int>(w->buttonEntries.size()))
        return nullptr;
    if (w->buttons[static_cast<size_t>(index - 1)].handle != button) return nullptr;
    if (window) *window = w;
    return &w->buttonEntries[static_cast<size_t>(index - 1)];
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
    ButtonEntry* e = ButtonEntryOf(button);
    if (!e) return;
    const auto kind = static_cast<ButtonKind>(e->kind);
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
    ButtonEntry* e = ButtonEntryOf(item.hwndItem);
    if (!e || e->kind != static_cast<int>(ButtonKind::Push)) return false;
    PaintPushButton(item.hwndItem, item.hDC, item.itemState, item.rcItem);
    return true;
}

} // namespace moban::skin
