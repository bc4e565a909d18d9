#include "skin/controls/edits_win.h"

#include <windowsx.h>

#include <memory>
#include <optional>

#include "services/subclass_win.h"
#include "skin/skin_api_win.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/combos_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/scroll_cover_win.h"

namespace moban::skin {

namespace {

constexpr UINT_PTR kTransparentSubclassId = 0x534B5450;

bool SwitchOn() { return Engine().globals.controlTransparency != 0; }
bool SkinOn() { return Engine().globals.skinControlsEnabled == 1; }

bool IsRichEditA(HWND hwnd) { return ClassNameOf(hwnd) == L"RichEdit20A"; }

// The system's procedure first, then the skin's follow-up on a box still there.
template <class After> LRESULT ThenFollow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, After after) {
    const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
    if (IsWindow(hwnd)) after();
    return result;
}

void OnEditMouseMove(EditRecord& e) {
    HWND hwnd = e.handle;
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&track);
    if (SkinWindow* w = WindowOf(e)) {
        const int index = e.listIndex;
        HWND parent = GetParent(hwnd);
        w->controlHover = index;
        if (w->controlHover2 != index || w->controlHoverFamily != kLastHoveredEdit || w->hotEditParent != parent) {
            PaintEditFrame(e, e.focused, true);
            w->controlHover2 = index;
            w->controlHoverFamily = kLastHoveredEdit;
            w->hotEditParent = parent;
        }
    }
    // Selecting text by dragging scrolls the box.
    if (e.mouseDown) RepaintCovers(hwnd);
}

void OnEditMouseLeave(EditRecord& e) {
    if (SkinWindow* w = WindowOf(e)) w->controlHover2 = 0;
    PaintEditFrame(e, e.focused, false);
}

void OnEditNcMouseMove(EditRecord& e, LPARAM lp) {
    HWND hwnd = e.handle;
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, hwnd, 0};
    TrackMouseEvent(&track);
    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const int v = HitCoverPart(hwnd, true, p), h = HitCoverPart(hwnd, false, p);
    // Compared with what the covers show now: a scroll in between draws them plain.
    ScrollCovers* covers = e.covers.get();
    if (!covers || (v == covers->verticalHot && h == covers->horizontalHot)) return;
    RepaintCovers(hwnd, v, h);
}

LRESULT OnEditNcPaint(EditRecord& e, WPARAM wp) {
    // The ring around the client area is the skin's, drawn after so nothing paints over it.
    const LRESULT result = PaintSystemScrollBarsOnly(e.handle, wp);
    PaintEditFrame(e);
    return result;
}

void OnEditDestroy(EditRecord& e) {
    e.KeepBrush(nullptr, nullptr);
    // The covers are the parent's children: left alone they would outlive the edit.
    DestroyScrollCovers(e.handle);
}

void OnEditMove(EditRecord& e) {
    if (SwitchOn() && !IsRichEditA(e.handle)) InvalidateRect(e.handle, nullptr, TRUE);
    PlaceCovers(e.handle);
}

void OnEditSetFocus(EditRecord& e) {
    e.focused = true;
    PaintEditFrame(e);
}

void OnEditKillFocus(EditRecord& e) {
    e.focused = false;
    if (ClassNameOf(GetParent(e.handle)) == L"ComboBox") PaintEditFrame(e, false, false);
    else InvalidateRect(e.handle, nullptr, TRUE);
}

LRESULT OnEditPaint(EditRecord& e, WPARAM wp, LPARAM lp) {
    HWND hwnd = e.handle;
    PaintEditFrame(e, {}, {}, true);
    if (wp) {
        const LRESULT result = CallNextSubclass(hwnd, WM_PAINT, wp, lp);
        WindowDc dc(hwnd);
        CommitToWindowCache(hwnd, dc.Get());
        return result;
    }
    // The paint cycle is begun here and its DC handed to the box, which then draws into it
    // as into its own: the update rectangle comes with it, where asking for it and for a DC
    // of the box's own would each be another round trip to the window server under Wine.
    // A keystroke repaints a line or two, and only those go into the window's image.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const LRESULT result = CallNextSubclass(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(dc), lp);
    if (!e.HasChildren()) CommitPartToWindowCache(WindowOf(e), hwnd, dc, ps.rcPaint);
    else CommitToWindowCache(hwnd, dc);
    EndPaint(hwnd, &ps);
    return result;
}

std::optional<LRESULT> OnEditEraseBackground(EditRecord& e, WPARAM wp) {
    if (!SwitchOn()) return std::nullopt;
    auto dc = reinterpret_cast<HDC>(wp);
    SetBkMode(dc, TRANSPARENT);
    EraseEditBackground(e, dc, Engine().globals.controlAlpha);
    return 1;
}

void OnEditShowWindow(EditRecord& e, WPARAM wp) {
    HWND hwnd = e.handle;
    PlaceCovers(hwnd, wp != 0);
    if (GetPropValue<int>(hwnd, kPropOverrideOn) == 1)
        if (auto companion = static_cast<HWND>(GetPropW(hwnd, kPropCompanion)))
            ShowWindow(companion, wp ? SW_SHOWNA : SW_HIDE);
}

LRESULT OnEditHScroll(EditRecord& e, WPARAM wp, LPARAM lp) {
    HWND hwnd = e.handle;
    LRESULT result = CallNextSubclass(hwnd, WM_HSCROLL, wp, lp);
    if (SwitchOn() && !IsRichEditA(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
    if (HasHScroll(hwnd)) PaintCover(hwnd, false, 0);
    return result;
}

LRESULT OnEditVScroll(EditRecord& e, WPARAM wp, LPARAM lp) {
    HWND hwnd = e.handle;
    if (IsRichEditA(hwnd)) {
        if (HasVScroll(hwnd)) PaintCover(hwnd, true, 0);
        return CallNextSubclass(hwnd, WM_VSCROLL, wp, lp);
    }
    LRESULT result = CallNextSubclass(hwnd, WM_VSCROLL, wp, lp);
    if (SwitchOn()) InvalidateRect(hwnd, nullptr, TRUE);
    if (HasVScroll(hwnd)) PaintCover(hwnd, true, 0);
    return result;
}

void OnEditButtonDown(EditRecord& e) {
    HWND hwnd = e.handle;
    e.mouseDown = true;
    if (SwitchOn() && !HasVScroll(hwnd) && !HasHScroll(hwnd) && !IsRichEditA(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
}

// The messages after which the frame on screen may no longer be the kept one.
bool LeavesFrameStale(UINT msg) {
    switch (msg) {
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ENABLE:
    case WM_STYLECHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return true;
    }
    return false;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    EditRecord* e = RecordFromRef<EditRecord>(ref);
    if (!e || !SkinOn()) return CallNextSubclass(hwnd, msg, wp, lp);
    if (LeavesFrameStale(msg)) e->frameShown = false;
    switch (msg) {
    case WM_DESTROY: OnEditDestroy(*e); break;
    case WM_MOVE: OnEditMove(*e); break;
    case WM_SETFOCUS: OnEditSetFocus(*e); break;
    case WM_KILLFOCUS: OnEditKillFocus(*e); break;
    // After the box has moved: the covers show where it is now, not where it was.
    case WM_SETTEXT:
    case WM_NCLBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_MOUSEWHEEL: return ThenFollow(hwnd, msg, wp, lp, [hwnd] { RepaintCovers(hwnd); });
    case WM_PAINT: return OnEditPaint(*e, wp, lp);
    case WM_ERASEBKGND:
        if (std::optional<LRESULT> erased = OnEditEraseBackground(*e, wp)) return *erased;
        break;
    case WM_SHOWWINDOW: OnEditShowWindow(*e, wp); break;
    case WM_WINDOWPOSCHANGED: return ThenFollow(hwnd, msg, wp, lp, [hwnd] { PlaceCovers(hwnd); });
    case WM_NCPAINT: return OnEditNcPaint(*e, wp);
    case WM_NCMOUSEMOVE: OnEditNcMouseMove(*e, lp); break;
    case WM_NCMOUSELEAVE: RepaintCovers(hwnd); break;
    case WM_HSCROLL: return OnEditHScroll(*e, wp, lp);
    case WM_VSCROLL: return OnEditVScroll(*e, wp, lp);
    case WM_MOUSEMOVE: OnEditMouseMove(*e); break;
    case WM_LBUTTONDOWN: OnEditButtonDown(*e); break;
    case WM_LBUTTONUP: e->mouseDown = false; break;
    case WM_MOUSELEAVE: OnEditMouseLeave(*e); break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TransparentChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    switch (msg) {
    case WM_ERASEBKGND: {
        if (!SwitchOn() || !SkinOn()) break;
        auto dc = reinterpret_cast<HDC>(wp);
        SetBkMode(dc, TRANSPARENT);
        EraseEditBackground(hwnd, dc, 0);
        return 1;
    }
    case WM_PAINT: {
        LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        if (SkinOn()) {
            WindowDc dc(hwnd);
            CommitToWindowCache(hwnd, dc.Get());
        }
        return result;
    }
    case WM_NCDESTROY:
        for (const wchar_t* name : {kPropFuId, kPropLbId, kPropProc, kPropTextColor, kPropDisabledTextColor})
            RemovePropW(hwnd, name);
        RemoveSubclass(hwnd, TransparentChildProc, kTransparentSubclassId);
        break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

} // namespace

EditRecord* EditRecordOf(HWND edit) { return ControlRecordAs<EditRecord>(edit); }

int InstallEdit(HWND edit) {
    if (!edit || !SkinOn()) return 0;
    if (EditRecord* known = EditRecordOf(edit)) return known->listIndex;
    EditRecord* e = RegisterControl<EditRecord>(edit, ControlFamily::Edits, EditProc);
    if (!e) return 0;
    e->focused = GetFocus() == edit;
    if (HasVScroll(edit)) CreateScrollCover(edit, true);
    if (HasHScroll(edit)) CreateScrollCover(edit, false);
    return e->listIndex;
}

void InstallTransparentChildren(SkinWindow& w, HWND parent) {
    if (!SkinOn()) return;
    const int windowIndex = IndexOf(w);
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsTransparentEx(child)) continue;
        const std::wstring name = ClassNameOf(child);
        if (name == L"RichEdit20A" || name == L"Edit") continue;
        if (GetPropW(child, kPropProc)) continue; // a family's control, or done before
        SetPropValue(child, kPropLbId, 0);
        SetPropValue(child, kPropFuId, windowIndex);
        SetPropValue(child, kPropTextColor, 0);
        SetPropValue(child, kPropDisabledTextColor, RGB(96, 96, 96));
        SetPropW(child, kPropProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(child, GWLP_WNDPROC)));
        AddSubclass(child, TransparentChildProc, kTransparentSubclassId, 0);
    }
}

void InstallEditsAndComboBoxes(SkinWindow& w, HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassNameOf(child) == L"Edit") InstallEdit(child);
    InstallComboBoxes(w, parent);
    // Last: whatever see-through child no family took gets the skin painted behind it.
    InstallTransparentChildren(w, parent);
}

} // namespace moban::skin

namespace moban {

void SkinSetEditTextNow(HWND edit, const wchar_t* text) {
    using namespace skin;
    EditRecord* e = EditRecordOf(edit);
    if (!e || !SkinOn() || !IsWindowVisible(edit) || e->HasChildren()) {
        SetWindowTextW(edit, text);
        return;
    }
    e->settingNow = true;
    SetWindowTextW(edit, text);
    e->settingNow = false;
    PaintEditFrame(*e, {}, {}, true);
    WindowDc dc(edit);
    if (!dc.Get()) {
        InvalidateRect(edit, nullptr, TRUE);
        return;
    }
    // The edit fills what it paints with its colour reply and draws its text over it, whether
    // the DC comes from its paint or is handed to it.
    SendMessageW(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
    RECT client;
    GetClientRect(edit, &client);
    CommitPartToWindowCache(WindowOf(*e), edit, dc.Get(), client);
    // The box's own invalidations of its old and new text would bring the same paint again.
    ValidateRect(edit, nullptr);
}

} // namespace moban
