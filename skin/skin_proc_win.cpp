#include <windowsx.h>

#include "services/subclass_win.h"
#include "skin/controls/buttons_win.h"
#include "skin/controls/menu_items_win.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/controls/list_controls_win.h"
#include "skin/controls/scroll_cover_win.h"
#include "skin/controls/tab_controls_win.h"
#include "skin/readable_color.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

namespace {

LRESULT PassOn(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return CallNextSubclass(hwnd, msg, wp, lp); }

// A control with a record needs no property read (a round trip to the window server under
// Wine); the see-through children and containers carry only the property.
bool RegisteredControl(HWND control) {
    if (!control) return false;
    // Tab controls and toolbars keep their entry under Kj_ names; one that is also a container
    // carries Hw_FuID as a container.
    if (const SkinnedControl* record = ControlRecordOf(control);
        record && record->family != ControlFamily::ToolbarItems)
        return true;
    return GetPropValue<int>(control, kPropFuId) >= 1;
}

// The brush of a colour message: the skin behind the control as a pattern, so the child
// draws its text over an exact copy of what lies under it. The previous one goes first.
// average: when given, the colour of what lies behind the control on the whole.
HBRUSH PatternBrushBehind(HWND control, Rgb* average = nullptr) {
    BackBuffer behind;
    ComposeControlBackground(control, behind);
    if (behind && average && behind.Bits())
        *average = AverageBgra(static_cast<const std::uint8_t*>(behind.Bits()), behind.Width(), behind.Height(),
                               behind.Width() * 4);
    HBRUSH brush = behind ? PatternBrushOf(behind) : nullptr;
    KeepControlBrush(control, brush);
    return brush ? brush : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

// The text colour a label is drawn in over `under`: its own where it reads, light over a
// dark colour or picture.
COLORREF ReadableInk(HWND control, bool disabled, const Rgb& under) {
    const COLORREF wanted = ControlTextColor(control, disabled);
    const Rgb ink = ReadableTextColor({GetRValue(wanted), GetGValue(wanted), GetBValue(wanted)}, under);
    return RGB(ink.r, ink.g, ink.b);
}

// A label's colour reply: its brush made once for its place in the window's current image,
// with the text colour that reads over it (a label straight on the window; one inside a
// container is answered anew each time).
HBRUSH AnswerLabelColor(HWND control, HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    const bool disabled = !IsWindowEnabled(control);
    SkinWindow* w = RecordOf(GetParent(control));
    if (!w || !w->backgroundSnapshot || ContainerIndexOf(*w, control)) {
        Rgb under{255, 255, 255};
        const HBRUSH brush = PatternBrushBehind(control, &under);
        SetTextColor(dc, ReadableInk(control, disabled, under));
        return brush;
    }
    RECT place;
    GetClientRect(control, &place);
    MapWindowPoints(control, w->window, reinterpret_cast<POINT*>(&place), 2);
    auto kept = std::find_if(w->labelReplies.begin(), w->labelReplies.end(),
                             [control](const KeptLabelReply& k) { return k.control == control; });
    // Whatever lets the label's brush go (a new background, the window's release, a new text
    // colour) forgets the kept reply; a label with a record also shows which brush it holds.
    auto stillHeld = [&](const KeptLabelReply& k) {
        const SkinnedControl* r = ControlRecordOf(control);
        return k.brush && (!r || r->Brush() == k.brush);
    };
    if (kept != w->labelReplies.end() && kept->generation == w->backgroundGeneration &&
        EqualRect(&kept->place, &place) && kept->disabled == disabled && stillHeld(*kept)) {
        SetTextColor(dc, kept->ink);
        return kept->brush;
    }
    if (kept == w->labelReplies.end()) {
        // Labels that are gone leave their place to the new one.
        std::erase_if(w->labelReplies, [](const KeptLabelReply& k) { return !IsWindow(k.control); });
        kept = w->labelReplies.emplace(w->labelReplies.end());
        kept->control = control;
    }
    Rgb under{255, 255, 255};
    const HBRUSH brush = PatternBrushBehind(control, &under);
    kept->brush = brush == GetStockObject(NULL_BRUSH) ? nullptr : brush;
    kept->generation = w->backgroundGeneration;
    kept->place = place;
    kept->disabled = disabled;
    kept->ink = ReadableInk(control, disabled, under);
    SetTextColor(dc, kept->ink);
    return brush;
}

void SetControlTextColors(HWND control, HDC dc) {
    COLORREF color = ControlTextColorNow(control);
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
}

void OnSize(SkinWindow& w, WPARAM wp) {
    w.childrenKnown = false;
    if (wp != SIZE_MINIMIZED) MarkChildBackgroundsStale(w);
    w.hoveredButton = 0;
    SkinEngine& e = Engine();
    if (!e.firstSizeSeen) {
        e.firstSizeSeen = true;
        w.dirty = 0;
    } else if (!w.keepCleanOnSize) {
        w.dirty = 1;
    }
    // Every pixel of the image depends on the size (the picture is placed for it, the caption
    // buttons stand from the right edge), yet the system asks again only for the uncovered
    // strip: the rest of the window and its children would keep the old image.
    if (wp != SIZE_MINIMIZED) RedrawWindow(w.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void OnPaint(SkinWindow& w, HWND hwnd) {
    PaintDc paint(hwnd);
    // A window never rendered has nothing to blit, whatever its flags say.
    if (w.dirty || !w.composite) {
        RenderWindow(w, paint.Get(), true);
        if (w.refreshListViews) {
            w.refreshListViews = 0;
            for (ControlEntry& c : w.listControls)
                if (IsWindowVisible(c.handle) && ClassNameOf(c.handle) == L"SysListView32") {
                    c.backgroundStale = true;
                    InvalidateRect(c.handle, nullptr, TRUE);
                }
        }
        w.childrenErased = 0;
        w.shownPainted = 0;
        w.dirty = 0;
        return;
    }
    BlitComposite(w, paint.Get(), &paint.Dirty());
    w.dirty = 0;
    // See-through children were drawn over by the blit only when it did not leave them out.
    if (Engine().globals.controlTransparency) return;
    // A copy: a child's paint may walk this window's children again.
    const std::vector<HWND> children = ChildrenOf(w);
    for (HWND child : children)
        if (IsTransparentEx(child)) {
            InvalidateRect(child, nullptr, TRUE);
            UpdateWindow(child);
        }
}

LRESULT OnEraseBackground(SkinWindow& w, HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    if (w.dirty && !w.sizing && w.backgroundSnapshot && !w.shownPainted && !w.childrenErased) {
        ChildlessDc clip(w.window, dc);
        BitBlt(clip.Get(), 0, 0, w.backgroundSnapshot.Width(), w.backgroundSnapshot.Height(), w.backgroundSnapshot.Dc(),
               0, 0, SRCCOPY);
        w.childrenErased = 1;
    }
    return 1;
}

void OnShowWindow(SkinWindow& w, bool show) {
    if (show) {
        RenderWindow(w, nullptr, true);
        w.shownPainted = 1;
        w.dirty = 0;
        if (!w.maximized) {
            ShowShadow(w, true);
            MoveShadow(w, false);
        }
        w.hidden = 0;
    } else {
        w.hidden = 1;
        w.shownPainted = 0;
        ShowShadow(w, false);
    }
}

void OnSysCommand(SkinWindow& w, WPARAM wp) {
    switch (wp & 0xFFF0) {
    case SC_MAXIMIZE:
        w.maximized = 1;
        w.dirty = 1;
        SetMaximizeTooltip(w);
        ShowShadow(w, false);
        break;
    case SC_RESTORE:
        w.dirty = 1;
        // Restoring a minimised window brings back the state it had; restoring a maximised
        // one ends the maximised state, whether the button or the system menu asked.
        if (IsIconic(w.window)) {
            w.minimized = 0;
        } else {
            w.maximized = 0;
            SetMaximizeTooltip(w);
        }
        w.minimized = 0;
        if (!w.maximized) ShowShadow(w, true);
        break;
    case SC_MINIMIZE:
        w.dirty = 1;
        w.minimized = 1;
        ShowShadow(w, false);
        break;
    }
}

void OnGetMinMaxInfo(SkinWindow& w, MINMAXINFO* info) {
    if (w.maximized) {
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        info->ptMinTrackSize = {w.minTrack.cx, w.minTrack.cy};
        info->ptMaxTrackSize = {work.right - work.left, work.bottom - work.top};
    } else if (w.limitToScreen) {
        info->ptMinTrackSize = {w.minTrack.cx, w.minTrack.cy};
        info->ptMaxTrackSize = {w.maxTrack.cx, w.maxTrack.cy};
    }
}

void OnWindowPosChanged(SkinWindow& w) {
    RECT client;
    GetClientRect(w.window, &client);
    if (w.hasMaxButton && client.right == GetSystemMetrics(SM_CXSCREEN) &&
        client.bottom == GetSystemMetrics(SM_CYSCREEN)) {
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        if (work.right - work.left != client.right || work.bottom - work.top != client.bottom)
            SetWindowPos(w.window, nullptr, 0, 0, work.right - work.left, work.bottom - work.top,
                         SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
        w.maximized = 1;
        SetMaximizeTooltip(w);
    }
    LayoutCaptionButtons(w);
}

void OnCommand(SkinWindow& w, WPARAM wp, LPARAM lp) {
    SkinEngine& e = Engine();
    if (lp == 0) {
        if (std::optional<MenuCommand> c = DecodeMenuCommand(LOWORD(wp))) {
            if (c->menu <= static_cast<int>(e.skinnedMenus.size())) {
                std::function<void(int)> handler = e.skinnedMenus[static_cast<size_t>(c->menu - 1)].handler;
                if (handler) handler(c->item);
            }
        }
        return;
    }
    if (!e.globals.controlTransparency || !e.globals.skinControlsEnabled) return;
    auto control = reinterpret_cast<HWND>(lp);
    if (!RegisteredControl(control)) return;
    const WORD code = HIWORD(wp);
    std::wstring name = ClassNameOf(control);
    if (name == L"RichEdit20A") {
        if (code == EN_VSCROLL && HasVScroll(control)) PaintCover(control, true, 0);
        if (code == EN_HSCROLL && HasHScroll(control)) PaintCover(control, false, 0);
    } else if (name == L"Edit") {
        // A scroll moves the text's pixels over a background that stays put: all of it is
        // drawn again. A change of a multiline box's text already makes the box erase and
        // draw the lines it touched; drawing every visible line again on each keystroke
        // made typing in a long chapter two to three times slower.
        const bool multiline = (GetWindowLongW(control, GWL_STYLE) & ES_MULTILINE) != 0;
        const EditRecord* record = EditRecordOf(control);
        const bool drawnByCaller = record && record->settingNow;
        if (code == EN_VSCROLL || code == EN_HSCROLL || (code == EN_CHANGE && !multiline && !drawnByCaller))
            InvalidateRect(control, nullptr, TRUE);
        // A scroll the program asked for (a chapter loaded, a found text shown) reaches the
        // covers only here.
        const bool vertical = code == EN_CHANGE || code == EN_VSCROLL;
        const bool horizontal = code == EN_CHANGE || code == EN_HSCROLL;
        if (ScrollCovers* covers = CoversOf(control)) {
            if (vertical && covers->vertical && HasVScroll(control)) PaintCover(control, true, 0);
            if (horizontal && covers->horizontal && HasHScroll(control)) PaintCover(control, false, 0);
        }
    } else if (name == L"ListBox" || name == L"ComboLBox") {
        if (code == LBN_SELCHANGE || code == LBN_SELCANCEL) InvalidateRect(control, nullptr, TRUE);
    } else if (name == L"ComboBox") {
        if (code == CBN_SELCHANGE || code == CBN_KILLFOCUS) InvalidateRect(control, nullptr, TRUE);
    }
}

void OnNotify(const NMHDR* header) {
    if (!header || !header->hwndFrom) return;
    switch (header->code) {
    // A tree opening or closing a branch is drawn again whole over the skin.
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDEDW: InvalidateRect(header->hwndFrom, nullptr, TRUE); break;
    // Another page is coming: the panel behind it is made again.
    case TCN_SELCHANGING:
        if (RegisteredControl(header->hwndFrom) && GetPropValue<int>(header->hwndFrom, kPropLbId) >= 1)
            MarkTabControlStale(header->hwndFrom);
        break;
    // The arrows of a tab control with more tabs than room: the tabs move.
    case UDN_DELTAPOS: {
        HWND parent = GetParent(header->hwndFrom);
        if (parent && ClassNameOf(parent) == WC_TABCONTROLW) MarkTabControlStale(parent, false);
        break;
    }
    }
}

LRESULT OnColorMessage(UINT msg, WPARAM wp, LPARAM lp, bool* answered) {
    *answered = false;
    SkinGlobalState& g = Engine().globals;
    auto dc = reinterpret_cast<HDC>(wp);
    auto control = reinterpret_cast<HWND>(lp);
    if (!control || !g.skinControlsEnabled) return 0;
    LRESULT family = 0;
    if (FamilyAnswersColor(control, msg, dc, &family)) {
        *answered = true;
        return family;
    }
    switch (msg) {
    case WM_CTLCOLOREDIT:
        // Only edit boxes the skin draws are see-through; the others keep their window's colours.
        if (!g.controlTransparency || !RegisteredControl(control)) return 0;
        if (ClassNameOf(GetParent(control)) == L"ComboBox") return 0;
        break;
    case WM_CTLCOLORLISTBOX: {
        LRESULT brush = 0;
        *answered = AnswerListColor(control, dc, &brush);
        return brush;
    }
    case WM_CTLCOLORBTN: {
        if (!g.controlTransparency) return 0;
        SetControlTextColors(control, dc);
        auto brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        KeepControlBrush(control, brush);
        *answered = true;
        return reinterpret_cast<LRESULT>(brush);
    }
    case WM_CTLCOLORSTATIC: {
        if (!g.controlTransparency) return 0;
        // Labels keep their colour where it reads; on a dark colour or picture under them
        // they turn light, so the author can read every label whatever background is chosen.
        *answered = true;
        return reinterpret_cast<LRESULT>(AnswerLabelColor(control, dc));
    }
    default: return 0;
    }
    SetControlTextColors(control, dc);
    *answered = true;
    return reinterpret_cast<LRESULT>(PatternBrushBehind(control));
}

void OnEnable(SkinWindow& w, WPARAM wp) {
    if (w.shadow && !w.maximized) EnableWindow(w.shadow, static_cast<BOOL>(wp));
}

void OnSetText(SkinWindow& w, LPARAM lp) {
    if (w.showTitle && w.framed && w.composite) DrawTitle(w, nullptr, true, reinterpret_cast<const wchar_t*>(lp));
}

// True when the skin painted the window.
bool OnPaintMessage(SkinWindow& w, HWND hwnd) {
    if (w.minimized || IsIconic(hwnd)) {
        w.dirty = 0;
        return false;
    }
    OnPaint(w, hwnd);
    return true;
}

// False when the window stays open. The query may close other windows: the record is
// looked up again after it.
bool OnClose(SkinWindow*& w, HWND hwnd) {
    if (w->closeQuery) {
        std::function<int()> query = w->closeQuery;
        if (query() != 1) return false;
        w = RecordOf(hwnd);
        if (!w) return false;
    }
    DestroyShadow(*w);
    return true;
}

void OnQueryOpen(SkinWindow& w) {
    w.minimized = 0;
    w.refreshListViews = 1;
    ShowShadow(w, !w.maximized);
}

void OnMouseMove(SkinWindow& w, HWND hwnd, WPARAM wp, LPARAM lp) {
    w.tooltip.Relay(hwnd, WM_MOUSEMOVE, wp, lp);
    OnCaptionMouseMove(w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
}

// False when the click took the window's skin away (a caption button closed it).
bool OnButtonDown(SkinWindow& w, HWND hwnd, WPARAM wp, LPARAM lp) {
    w.tooltip.Relay(hwnd, WM_LBUTTONDOWN, wp, lp);
    OnCaptionButtonDown(w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    return RecordOf(hwnd) == &w;
}

bool OnDrawItem(HWND hwnd, const DRAWITEMSTRUCT* item) {
    return item && (PaintOwnerDrawnButton(*item) || PaintSkinnedMenuItem(hwnd, *item));
}

bool OnMeasureItem(WPARAM wp, MEASUREITEMSTRUCT* item) { return wp == 0 && item && MeasureSkinnedMenuItem(*item); }

// Items added to a skinned menu after it was skinned are drawn like the rest.
void OnInitMenuPopup(HMENU menu) {
    if (!IsSkinnedPopupMenu(menu)) return;
    SkinPopupMenu(menu);
    ForgetKeptMenuRows(menu);
}

} // namespace

bool AnswerChildMessage(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT* answer) {
    SkinWindow* w = RecordAt(FindOwnerSkinWindow(parent));
    if (!w) return false;
    switch (msg) {
    case WM_COMMAND:
        if (lp) OnCommand(*w, wp, lp);
        return false;
    case WM_NOTIFY: OnNotify(reinterpret_cast<const NMHDR*>(lp)); return false;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        *answer = TRUE;
        return item && (PaintOwnerDrawnButton(*item) || PaintSkinnedMenuItem(w->window, *item));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        bool answered = false;
        *answer = OnColorMessage(msg, wp, lp, &answered);
        return answered;
    }
    }
    return false;
}

LRESULT CALLBACK SkinnedWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    // The record rides with the subclass: no property look-up per message.
    auto* w = reinterpret_cast<SkinWindow*>(ref);
    if (!w) return PassOn(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_SIZE: OnSize(*w, wp); break;
    case WM_PARENTNOTIFY: w->childrenKnown = false; break;
    case WM_ACTIVATE: w->active = LOWORD(wp) >= 1 ? 1 : 0; break;
    case WM_ACTIVATEAPP: w->active = wp ? 1 : 0; break;
    case WM_ENABLE: OnEnable(*w, wp); break;
    case WM_SETTEXT: OnSetText(*w, lp); break;
    case WM_PAINT:
        if (OnPaintMessage(*w, hwnd)) return 0;
        break;
    case WM_ERASEBKGND: return OnEraseBackground(*w, reinterpret_cast<HDC>(wp));
    case WM_SHOWWINDOW: OnShowWindow(*w, wp != 0); break;
    case WM_CLOSE:
        if (!OnClose(w, hwnd)) return 0;
        break;
    case WM_QUERYOPEN: OnQueryOpen(*w); break;
    case WM_SYSCOMMAND: OnSysCommand(*w, wp); break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(*w, reinterpret_cast<MINMAXINFO*>(lp)); break;
    // The shadow moves with the window to where it is going.
    case WM_WINDOWPOSCHANGING: MoveShadowWith(*w, hwnd, *reinterpret_cast<const WINDOWPOS*>(lp)); break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(*w); break;
    case WM_TIMER:
        if (wp == reinterpret_cast<WPARAM>(hwnd)) OnCaptionTimer(*w);
        break;
    case WM_MOUSEMOVE: OnMouseMove(*w, hwnd, wp, lp); break;
    case WM_LBUTTONDOWN:
        if (!OnButtonDown(*w, hwnd, wp, lp)) return 0;
        break;
    case WM_LBUTTONUP:
        OnCaptionButtonUp(*w);
        if (!IsWindow(hwnd)) return 0;
        break;
    case WM_LBUTTONDBLCLK: OnCaptionDoubleClick(*w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); break;
    case WM_MOUSEHOVER: w->mouseInside = 1; break;
    case WM_MOUSELEAVE: OnCaptionMouseLeave(*w); break;
    case WM_SIZING: w->sizing = 1; break;
    case WM_MOVING: w->moving = 1; break;
    case WM_EXITSIZEMOVE: w->sizing = w->moving = 0; break;
    case WM_COMMAND:
        OnCommand(*w, wp, lp);
        if (!IsWindow(hwnd)) return 0;
        break;
    case WM_NOTIFY: OnNotify(reinterpret_cast<const NMHDR*>(lp)); break;
    case WM_DRAWITEM:
        if (OnDrawItem(hwnd, reinterpret_cast<const DRAWITEMSTRUCT*>(lp))) return TRUE;
        break;
    case WM_MEASUREITEM:
        if (OnMeasureItem(wp, reinterpret_cast<MEASUREITEMSTRUCT*>(lp))) return TRUE;
        break;
    case WM_INITMENUPOPUP: OnInitMenuPopup(reinterpret_cast<HMENU>(wp)); break;
    // The menus' colours or font may have changed: their kept rows show the old ones.
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE: ForgetKeptMenuRows(); break;
    case WM_MENUCHAR: {
        LRESULT answer = 0;
        if (AnswerSkinnedMenuChar(reinterpret_cast<HMENU>(lp), static_cast<wchar_t>(LOWORD(wp)), &answer))
            return answer;
        break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        bool answered = false;
        LRESULT brush = OnColorMessage(msg, wp, lp, &answered);
        if (answered) return brush;
        break;
    }
    case WM_NCDESTROY: ReleaseSkinWindow(hwnd); break;
    }
    return PassOn(hwnd, msg, wp, lp);
}

} // namespace moban::skin
