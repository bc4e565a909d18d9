#include "skin/controls/combos_win.h"

#include <vector>

#include "services/subclass_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"

namespace moban::skin {

namespace {

bool SwitchOn() { return Engine().globals.controlTransparency != 0; }
bool SkinOn() { return Engine().globals.skinControlsEnabled == 1; }

HWND EditFieldOf(HWND combo) { return FindWindowExW(combo, nullptr, L"Edit", nullptr); }
bool Editable(const ComboRecord& r) { return r.editField != nullptr; }

// Focus handed to the combo's own edit field or list stays the combo's for its frame.
bool FocusStaysInside(HWND combo, HWND gaining) { return gaining && GetParent(gaining) == combo; }

void OnComboSetFocus(HWND hwnd, ComboRecord& r) {
    r.focused = true;
    PaintCombo(hwnd, {}, true);
}

LRESULT OnComboKillFocus(HWND hwnd, ComboRecord& r, WPARAM wp, LPARAM lp) {
    r.focused = FocusStaysInside(hwnd, reinterpret_cast<HWND>(wp));
    // An editable combo hands its focus to its edit field at once: its frame changes when
    // the focus leaves for good.
    if (Editable(r)) return CallNextSubclass(hwnd, WM_KILLFOCUS, wp, lp);
    const LRESULT result = CallNextSubclass(hwnd, WM_KILLFOCUS, wp, lp);
    if (IsWindow(hwnd)) PaintCombo(hwnd);
    return result;
}

LRESULT OnComboSetText(HWND hwnd, const ComboRecord& r, WPARAM wp, LPARAM lp) {
    const LRESULT result = CallNextSubclass(hwnd, WM_SETTEXT, wp, lp);
    if (Editable(r)) InvalidateRect(hwnd, nullptr, TRUE);
    PaintCombo(hwnd);
    return result;
}

LRESULT OnComboPaint(HWND hwnd) {
    PaintDc paint(hwnd);
    PaintCombo(hwnd);
    return 0;
}

LRESULT OnComboNcPaint(HWND hwnd, WPARAM wp) {
    // The system's part first, so nothing it draws lies over the skin's frame.
    const LRESULT result = DefWindowProcW(hwnd, WM_NCPAINT, wp, 0);
    PaintCombo(hwnd);
    return result;
}

// The edit field's focus is the combo's: the combo itself has it only for a moment.
void OnFieldFocus(HWND hwnd, ComboRecord& r, bool gained) {
    r.focused = gained || FocusStaysInside(hwnd, GetFocus());
    PaintCombo(hwnd);
}

void OnComboCommand(HWND hwnd, ComboRecord& r, WPARAM wp, LPARAM lp) {
    auto sender = reinterpret_cast<HWND>(lp);
    if (!sender || sender != r.editField) return;
    switch (HIWORD(wp)) {
    case EN_SETFOCUS: OnFieldFocus(hwnd, r, true); return;
    case EN_KILLFOCUS: OnFieldFocus(hwnd, r, false); return;
    }
    if (!SwitchOn()) return;
    // The field's text lies on a see-through background: each change draws it whole again,
    // so no old glyph stays on the veil.
    switch (HIWORD(wp)) {
    case EN_CHANGE:
    case EN_UPDATE:
    case EN_HSCROLL:
    case EN_VSCROLL: InvalidateRect(sender, nullptr, TRUE); break;
    }
}

void OnComboMouseMove(HWND hwnd, ComboRecord& r) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&track);
    r.hot = true;
    SkinWindow* w = RecordAt(r.windowIndex);
    if (!w) return;
    w->controlHover = r.listIndex;
    // The index alone does not name the control: a button or edit box may have the same one.
    if (w->controlHover2 != r.listIndex || w->controlHoverFamily != kLastHoveredCombo) PaintCombo(hwnd, true);
    w->controlHover2 = r.listIndex;
    w->controlHoverFamily = kLastHoveredCombo;
}

void OnComboMouseLeave(HWND hwnd, ComboRecord& r) {
    r.hot = false;
    PaintCombo(hwnd, false);
    if (SkinWindow* w = RecordAt(r.windowIndex)) w->controlHover2 = 0;
}

// Messages after which the combo shows the text it showed before: they only ask or draw.
// Any other may select another item, set the text or type into the edit field.
bool LeavesTextAlone(UINT msg) {
    if (OnlyAsksOrDraws(msg)) return true;
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_GETITEMDATA:
    case CB_GETITEMHEIGHT:
    case CB_GETDROPPEDSTATE:
    case CB_GETDROPPEDCONTROLRECT:
    case CB_GETEDITSEL:
    case CB_GETEXTENDEDUI:
    case CB_GETTOPINDEX:
    case CB_GETCOMBOBOXINFO: return true;
    }
    return false;
}

LRESULT ComboMessage(HWND hwnd, ComboRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
    if (!r || !SkinOn()) return CallNextSubclass(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_MOVE: PaintCombo(hwnd); break;
    case WM_SETFOCUS: OnComboSetFocus(hwnd, *r); break;
    case WM_KILLFOCUS: return OnComboKillFocus(hwnd, *r, wp, lp);
    case WM_SETTEXT: return OnComboSetText(hwnd, *r, wp, lp);
    case WM_PAINT: return OnComboPaint(hwnd);
    case WM_ERASEBKGND: SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT); return 1;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (!SwitchOn()) break;
        return reinterpret_cast<LRESULT>(
            ComboChildColorBrush(hwnd, reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)));
    case WM_COMMAND: OnComboCommand(hwnd, *r, wp, lp); break;
    case WM_NCPAINT: return OnComboNcPaint(hwnd, wp);
    case CB_RESETCONTENT: {
        const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        PaintCombo(hwnd);
        return result;
    }
    case WM_MOUSEMOVE: OnComboMouseMove(hwnd, *r); break;
    case WM_MOUSELEAVE: OnComboMouseLeave(hwnd, *r); break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto* r = RecordFromRef<ComboRecord>(ref);
    if (!r || msg == WM_NCDESTROY) return ComboMessage(hwnd, r, msg, wp, lp);
    return HandleForgetting(r->textKnown, LeavesTextAlone(msg), [&] { return ComboMessage(hwnd, r, msg, wp, lp); });
}

// The text of the selection a program made before the skin came is shown at once.
void CopySelectionToText(HWND combo) {
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected < 0) return;
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length < 0) return;
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
    SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
}

void InstallCombo(HWND combo) {
    if (ControlRecordAs<ComboRecord>(combo)) return;
    CopySelectionToText(combo);
    auto* r = RegisterControl<ComboRecord>(combo, ControlFamily::ComboBoxes, ComboProc);
    if (!r) return;
    r->focused = GetFocus() == combo || FocusStaysInside(combo, GetFocus());
    r->editField = EditFieldOf(combo);
    if (r->editField && SwitchOn()) InstallEdit(r->editField);
}

} // namespace

void InstallComboBoxes(SkinWindow&, HWND parent) {
    if (!SkinOn()) return;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassNameOf(child) == L"ComboBox") InstallCombo(child);
}

} // namespace moban::skin
