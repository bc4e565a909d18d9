#include "skin/controls/edits_win.h"

#include <windowsx.h>

#include <map>
#include <memory>

#include "services/subclass_win.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/combos_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/scroll_cover_win.h"

namespace moban::skin {

namespace {

constexpr UINT_PTR kEditSubclassId = 0x534B4544;
constexpr UINT_PTR kTransparentSubclassId = 0x534B5450;

std::map<HWND, std::unique_ptr<EditState>>& EditTable() {
    static std::map<HWND, std::unique_ptr<EditState>> table;
    return table;
}

// The parent under which an edit was last drawn hot, per window: an edit of another parent
// with the same list index is drawn hot again.
std::map<HWND, HWND>& HotParents() {
    static std::map<HWND, HWND> table;
    return table;
}

bool SwitchOn() { return Engine().globals.controlTransparency != 0; }
bool SkinOn() { return Engine().globals.skinControlsEnabled == 1; }

bool IsRichEditA(HWND hwnd) { return ClassNameOf(hwnd) == L"RichEdit20A"; }

void DeleteColorObjects(HWND hwnd) {
    if (auto brush = static_cast<HBRUSH>(RemovePropW(hwnd, kPropBrush))) DeleteObject(brush);
    if (auto bitmap = static_cast<HBITMAP>(RemovePropW(hwnd, kPropBrushBitmap))) DeleteObject(bitmap);
}

void OnEditMouseMove(HWND hwnd, EditState& e) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&track);
    SkinWindow* w = RecordAt(GetPropValue<int>(hwnd, kPropFuId));
    const int index = GetPropValue<int>(hwnd, kPropLbId);
    if (w) {
        HWND& hotParent = HotParents()[w->window];
        HWND parent = GetParent(hwnd);
        w->controlHover = index;
        if (w->controlHover2 != index || w->controlHoverFamily != kLastHoveredEdit || hotParent != parent) {
            PaintEditFrame(hwnd, e.focused, true);
            w->controlHover2 = index;
            w->controlHoverFamily = kLastHoveredEdit;
            hotParent = parent;
        }
    }
    // Selecting text by dragging scrolls the box.
    if (e.mouseDown) RepaintCovers(hwnd);
}

void OnEditMouseLeave(HWND hwnd, EditState& e) {
    if (SkinWindow* w = RecordAt(GetPropValue<int>(hwnd, kPropFuId))) w->controlHover2 = 0;
    PaintEditFrame(hwnd, e.focused, false);
}

void OnEditNcMouseMove(HWND hwnd, LPARAM lp) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, hwnd, 0};
    TrackMouseEvent(&track);
    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const int v = HitCoverPart(hwnd, true, p), h = HitCoverPart(hwnd, false, p);
    // Compared with what the covers show now: a scroll in between draws them plain.
    ScrollCovers* covers = CoversOf(hwnd);
    if (!covers || (v == covers->verticalHot && h == covers->horizontalHot)) return;
    RepaintCovers(hwnd, v, h);
}

LRESULT OnEditNcPaint(HWND hwnd, WPARAM wp) {
    // The system draws only the scroll bars (under their covers); the ring around the client
    // area is the skin's, drawn after so nothing paints over it.
    RegionOwner bars(CreateRectRgn(0, 0, 0, 0));
    for (LONG object : {OBJID_VSCROLL, OBJID_HSCROLL}) {
        SCROLLBARINFO info{sizeof info};
        if ((object == OBJID_VSCROLL ? HasVScroll(hwnd) : HasHScroll(hwnd)) && GetScrollBarInfo(hwnd, object, &info) &&
            !IsRectEmpty(&info.rcScrollBar)) {
            RegionOwner bar(CreateRectRgnIndirect(&info.rcScrollBar));
            CombineRgn(bars.Get(), bars.Get(), bar.Get(), RGN_OR);
        }
    }
    RECT box;
    LRESULT result = 0;
    if (GetRgnBox(bars.Get(), &box) != NULLREGION) {
        if (wp > 1) CombineRgn(bars.Get(), bars.Get(), reinterpret_cast<HRGN>(wp), RGN_AND);
        result = DefWindowProcW(hwnd, WM_NCPAINT, reinterpret_cast<WPARAM>(bars.Get()), 0);
    }
    PaintEditFrame(hwnd);
    return result;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto* e = reinterpret_cast<EditState*>(ref);
    if (msg == WM_NCDESTROY) {
        RemoveSubclass(hwnd, EditProc, kEditSubclassId);
        DestroyScrollCovers(hwnd);
        EditTable().erase(hwnd);
        return CallNextSubclass(hwnd, msg, wp, lp);
    }
    if (!e || !SkinOn()) return CallNextSubclass(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ENABLE:
    case WM_STYLECHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: e->frameShown = false; break;
    }
    switch (msg) {
    case WM_DESTROY:
        DeleteColorObjects(hwnd);
        // The covers are the parent's children: left alone they would outlive the edit.
        DestroyScrollCovers(hwnd);
        break;
    case WM_MOVE:
        if (SwitchOn() && !IsRichEditA(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
        PlaceCovers(hwnd);
        break;
    case WM_SETFOCUS:
        e->focused = true;
        PaintEditFrame(hwnd);
        break;
    case WM_KILLFOCUS:
        e->focused = false;
        if (ClassNameOf(GetParent(hwnd)) == L"ComboBox") PaintEditFrame(hwnd, false, false);
        else InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_SETTEXT:
    case WM_NCLBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_MOUSEWHEEL: {
        // After the box has moved: the covers show where it is now, not where it was.
        LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        if (IsWindow(hwnd)) RepaintCovers(hwnd);
        return result;
    }
    case WM_PAINT: {
        PaintEditFrame(hwnd, {}, {}, true);
        // What this paint draws: a keystroke repaints a line or two, not the whole box.
        RECT part{};
        const bool some = GetUpdateRect(hwnd, &part, FALSE) != FALSE;
        LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        WindowDc dc(hwnd);
        if (some && !GetWindow(hwnd, GW_CHILD)) CommitPartToWindowCache(hwnd, dc.Get(), part);
        else CommitToWindowCache(hwnd, dc.Get());
        return result;
    }
    case WM_ERASEBKGND: {
        if (!SwitchOn()) break;
        auto dc = reinterpret_cast<HDC>(wp);
        SetBkMode(dc, TRANSPARENT);
        EraseEditBackground(hwnd, dc, Engine().globals.controlAlpha);
        return 1;
    }
    case WM_SHOWWINDOW:
        PlaceCovers(hwnd, wp != 0);
        if (GetPropValue<int>(hwnd, kPropOverrideOn) == 1)
            if (auto companion = static_cast<HWND>(GetPropW(hwnd, kPropCompanion)))
                ShowWindow(companion, wp ? SW_SHOWNA : SW_HIDE);
        break;
    case WM_WINDOWPOSCHANGED: {
        LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        if (IsWindow(hwnd)) PlaceCovers(hwnd);
        return result;
    }
    case WM_NCPAINT: return OnEditNcPaint(hwnd, wp);
    case WM_NCMOUSEMOVE: OnEditNcMouseMove(hwnd, lp); break;
    case WM_NCMOUSELEAVE: RepaintCovers(hwnd); break;
    case WM_HSCROLL: {
        LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        if (SwitchOn() && !IsRichEditA(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
        if (HasHScroll(hwnd)) PaintCover(hwnd, false, 0);
        return result;
    }
    case WM_VSCROLL: {
        if (IsRichEditA(hwnd)) {
            if (HasVScroll(hwnd)) PaintCover(hwnd, true, 0);
            break;
        }
        LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        if (SwitchOn()) InvalidateRect(hwnd, nullptr, TRUE);
        if (HasVScroll(hwnd)) PaintCover(hwnd, true, 0);
        return result;
    }
    case WM_MOUSEMOVE: OnEditMouseMove(hwnd, *e); break;
    case WM_LBUTTONDOWN:
        e->mouseDown = true;
        if (SwitchOn() && !HasVScroll(hwnd) && !HasHScroll(hwnd) && !IsRichEditA(hwnd))
            InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_LBUTTONUP: e->mouseDown = false; break;
    case WM_MOUSELEAVE: OnEditMouseLeave(hwnd, *e); break;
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

EditState* EditStateOf(HWND edit) {
    auto& table = EditTable();
    auto it = table.find(edit);
    return it == table.end() ? nullptr : it->second.get();
}

int InstallEdit(HWND edit) {
    if (!edit || !SkinOn()) return 0;
    if (EditStateOf(edit)) return GetPropValue<int>(edit, kPropLbId);
    const int index = RegisterSkinnedControl(edit, ControlFamily::Edits);
    if (!index) return 0;
    auto state = std::make_unique<EditState>();
    state->handle = edit;
    state->focused = GetFocus() == edit;
    if (HasVScroll(edit)) CreateScrollCover(edit, true);
    if (HasHScroll(edit)) CreateScrollCover(edit, false);
    AddSubclass(edit, EditProc, kEditSubclassId, reinterpret_cast<DWORD_PTR>(state.get()));
    EditTable()[edit] = std::move(state);
    return index;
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
