#include "skin/controls/list_controls_win.h"

#include <windowsx.h>

#include <algorithm>

#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/controls/scroll_cover_win.h"
#include "skin/readable_color.h"

namespace moban::skin {

namespace {

// A combo's list drawn by its owner, or a list view that sorts: both left to themselves.
constexpr LONG kSkippedStyle = 0x10;
constexpr BYTE kDropListOpacity = 220;
constexpr int kFrameOpacity = 200;
constexpr int kPlainFrameOpacity = 90;
constexpr DWORD kKeyPixel = 0x00FF00FF; // kTreeKeyColor as a BGRA pixel without its alpha

bool SwitchOn() { return Engine().globals.controlTransparency != 0; }
bool SkinOn() { return Engine().globals.skinControlsEnabled == 1; }

Gdiplus::Color Argb(COLORREF c, int opacity) { return Gdiplus::Color(ArgbFromColorref(c, opacity)); }

bool HasBorder(HWND control) {
    if (GetWindowLongW(control, GWL_STYLE) & WS_BORDER) return true;
    return (GetWindowLongW(control, GWL_EXSTYLE) & (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME)) != 0;
}

bool HasScrollStyle(HWND control) { return HasVScroll(control) || HasHScroll(control); }

// A changed window background reaches the control through its list entry.
void TakeStaleFlag(ListRecord& r) {
    SkinWindow* w = RecordAt(r.windowIndex);
    if (!w || r.listIndex < 1 || r.listIndex > static_cast<int>(w->listControls.size())) return;
    ControlEntry& entry = w->listControls[static_cast<size_t>(r.listIndex - 1)];
    if (!entry.backgroundStale) return;
    entry.backgroundStale = false;
    r.veilStale = true;
    r.frameLook = -1;
}

// The control's client area (or window rectangle) in its skinned window's client coordinates.
RECT PlaceIn(HWND window, HWND control, bool wholeWindow) {
    RECT rc;
    if (wholeWindow) {
        GetWindowRect(control, &rc);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rc), 2);
    } else {
        GetClientRect(control, &rc);
        MapWindowPoints(control, window, reinterpret_cast<POINT*>(&rc), 2);
    }
    return rc;
}

// The client area inside the window rectangle, where the system put it.
RECT ClientInWindow(HWND control) {
    RECT window, client;
    GetWindowRect(control, &window);
    GetClientRect(control, &client);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -window.left, -window.top);
    return client;
}

// An open drop-down list is a window of the desktop, not of the skinned window: what lies
// behind it is found by its place over the window; beyond the window's edge there is white.
void ComposeDropListBackground(ListRecord& r) {
    RECT client;
    GetClientRect(r.handle, &client);
    if (!r.veil.EnsureDib(client.right, client.bottom)) return;
    memset(r.veil.Bits(), 0xFF, static_cast<size_t>(client.right) * client.bottom * 4);
    SkinWindow* w = RecordAt(r.windowIndex);
    if (!w || !w->backgroundSnapshot) return;
    const RECT place = PlaceIn(w->window, r.handle, false);
    const int left = std::max(0L, place.left), top = std::max(0L, place.top);
    const int right = std::min(static_cast<LONG>(w->backgroundSnapshot.Width()), place.right);
    const int bottom = std::min(static_cast<LONG>(w->backgroundSnapshot.Height()), place.bottom);
    if (right > left && bottom > top)
        BitBlt(r.veil.Dc(), left - place.left, top - place.top, right - left, bottom - top, w->backgroundSnapshot.Dc(),
               left, top, SRCCOPY);
}

// The skin behind the client area under the control's veil, composed again only when the
// control moved or the window's background changed.
BackBuffer& VeiledGround(ListRecord& r) {
    TakeStaleFlag(r);
    SkinWindow* w = RecordAt(r.windowIndex);
    const RECT place = w ? PlaceIn(w->window, r.handle, false) : RECT{};
    if (!r.veilStale && r.veil && EqualRect(&place, &r.veilPlace)) return r.veil;
    r.veilStale = false;
    r.veilPlace = place;
    ++r.veilVersion;
    if (r.kind == ListKind::DropList) ComposeDropListBackground(r);
    else ComposeControlBackground(r.handle, r.veil);
    if (!r.veil) return r.veil;
    const VeilColor veil = ControlVeil(r.handle, false);
    if (veil.opacity > 0) {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(r.veil);
        Gdiplus::Graphics g(surface.get());
        Gdiplus::SolidBrush fill(Argb(veil.color, veil.opacity));
        g.FillRectangle(&fill, 0, 0, r.veil.Width(), r.veil.Height());
    }
    return r.veil;
}

// Tree views and list boxes fill each item's row with their background colour whatever the
// colour reply's brush: they draw on magenta, which is keyed out over the veiled ground.
bool DrawsKeyed(ListKind kind) {
    return kind == ListKind::TreeView || kind == ListKind::ListBox || kind == ListKind::DropList;
}

// Copies the control's own drawing over the ground, leaving out its magenta. The edge pixels
// of smoothed text are a mix of the text colour and magenta (thin hanzi strokes are little
// else): such a pixel is mixed again with the ground at the same coverage, so no glyph keeps
// a purple rim. Anything else (lines, icons, selected rows) is copied as it is.
void KeyOver(BackBuffer& target, const BackBuffer& drawing, COLORREF text) {
    const size_t count = static_cast<size_t>(target.Width()) * target.Height();
    auto* out = static_cast<BYTE*>(target.Bits());
    const auto* in = static_cast<const BYTE*>(drawing.Bits());
    const int tb = GetBValue(text), tg = GetGValue(text), tr = GetRValue(text);
    // Red and blue tell the coverage where the text colour is far enough from the key's 255.
    const bool useRed = tr < 160, useBlue = tb < 160;
    for (size_t i = 0; i < count; ++i, in += 4, out += 4) {
        if ((*reinterpret_cast<const DWORD*>(in) & 0x00FFFFFF) == kKeyPixel) continue;
        const int b = in[0], g = in[1], r = in[2];
        if (useRed || useBlue) {
            const int coverRed = useRed ? (255 - r) * 256 / (255 - tr) : -1;
            const int coverBlue = useBlue ? (255 - b) * 256 / (255 - tb) : -1;
            const int cover =
                std::clamp(useRed && useBlue ? (coverRed + coverBlue) / 2 : (useRed ? coverRed : coverBlue), 0, 256);
            // A mix of the text colour and magenta has the green the coverage predicts.
            if (cover < 256 && std::abs(g - cover * tg / 256) <= 24 &&
                (!useRed || !useBlue || std::abs(coverRed - coverBlue) <= 64)) {
                out[0] = static_cast<BYTE>((cover * tb + (256 - cover) * out[0]) / 256);
                out[1] = static_cast<BYTE>((cover * tg + (256 - cover) * out[1]) / 256);
                out[2] = static_cast<BYTE>((cover * tr + (256 - cover) * out[2]) / 256);
                continue;
            }
        }
        memcpy(out, in, 4);
    }
}

// The colour the control draws its item text in.
COLORREF ItemTextColor(const ListRecord& r) {
    if (r.kind == ListKind::TreeView) {
        const COLORREF color = TreeView_GetTextColor(r.handle);
        return color == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : color;
    }
    return r.textColor;
}

// The IP-address control's fields each end in a dot the control's own drawing leaves out.
void DrawFieldDots(HWND control, HDC dc) {
    for (HWND field = GetWindow(control, GW_CHILD); field; field = GetWindow(field, GW_HWNDNEXT)) {
        RECT rc;
        GetWindowRect(field, &rc);
        MapWindowPoints(nullptr, control, reinterpret_cast<POINT*>(&rc), 2);
        SetPixel(dc, rc.right + 1, rc.bottom - 2, RGB(0, 0, 0));
    }
}

// The control's visible children, left out of a DC's clip; `keepSkinned`: except those that draw
// over the skin themselves (edit boxes and see-through windows), whose pixels the window's image holds.
void ExcludeVisibleChildren(HWND control, HDC dc, bool keepSkinned, const std::vector<HWND>& children) {
    for (HWND child : children) {
        if (!IsWindow(child) || !IsVisibleStyle(child)) continue;
        if (keepSkinned && (IsTransparentEx(child) || EditRecordOf(child))) continue;
        RECT rc;
        GetWindowRect(child, &rc);
        MapWindowPoints(nullptr, control, reinterpret_cast<POINT*>(&rc), 2);
        ExcludeClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    }
}

// Draws the control's items over the veiled ground into r.image.
bool RenderImage(ListRecord& r) {
    BackBuffer& ground = VeiledGround(r);
    if (!ground) return false;
    const int W = ground.Width(), H = ground.Height();
    if (!r.image.EnsureDib(W, H)) return false;
    if (DrawsKeyed(r.kind)) {
        if (!r.items.EnsureDib(W, H)) return false;
        // A list box fills what its items leave with the brush; the key colour keeps it clear.
        RECT all{0, 0, W, H};
        SetBkColor(r.items.Dc(), kTreeKeyColor);
        ExtTextOutW(r.items.Dc(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        CallNextSubclass(r.handle, WM_PAINT, reinterpret_cast<WPARAM>(r.items.Dc()), 0);
        GdiFlush();
        BitBlt(r.image.Dc(), 0, 0, W, H, ground.Dc(), 0, 0, SRCCOPY);
        KeyOver(r.image, r.items, ItemTextColor(r));
        return true;
    }
    BitBlt(r.image.Dc(), 0, 0, W, H, ground.Dc(), 0, 0, SRCCOPY);
    CallNextSubclass(r.handle, WM_PAINT, reinterpret_cast<WPARAM>(r.image.Dc()), 0);
    if (r.kind == ListKind::IpAddress) DrawFieldDots(r.handle, r.image.Dc());
    GdiFlush();
    return true;
}

// While the window is dragged nothing in the list changes: its pixels come from the window's image.
void PaintFromWindowImage(HWND hwnd, SkinWindow& w) {
    PaintDc paint(hwnd);
    PaintListFromWindowImage(hwnd, w, paint.Get());
}

} // namespace

void PaintListFromWindowImage(HWND control, SkinWindow& w, HDC dc) {
    if (!w.composite) return;
    RECT client;
    GetClientRect(control, &client);
    const RECT place = PlaceIn(w.window, control, false);
    const ListRecord* r = ListRecordOf(control);
    ExcludeVisibleChildren(control, dc, true, r ? r->children : DirectChildren(control));
    BitBlt(dc, 0, 0, client.right, client.bottom, w.composite.Dc(), place.left, place.top, SRCCOPY);
}

namespace {

LRESULT OnPaint(HWND hwnd, WPARAM wp, ListRecord& r) {
    // A paint into a caller's DC is the control's own business.
    if (wp) return CallNextSubclass(hwnd, WM_PAINT, wp, 0);
    SkinWindow* w = RecordAt(r.windowIndex);
    if (!w) return CallNextSubclass(hwnd, WM_PAINT, wp, 0);
    PaintListFrame(hwnd, {}, {}, true);
    if (!w->moving || r.hoverSeen) r.needsRedraw = true;
    if (!r.needsRedraw) {
        PaintFromWindowImage(hwnd, *w);
        return 0;
    }
    if (!SwitchOn()) return CallNextSubclass(hwnd, WM_PAINT, wp, 0);
    if (r.kind == ListKind::ListView && w->refreshListViews) {
        PaintDc validate(hwnd);
        return 0;
    }
    if (!RenderImage(r)) return CallNextSubclass(hwnd, WM_PAINT, wp, 0);
    r.children = DirectChildren(hwnd);
    {
        PaintDc paint(hwnd);
        ExcludeVisibleChildren(hwnd, paint.Get(), false, r.children);
        BitBlt(paint.Get(), 0, 0, r.image.Width(), r.image.Height(), r.image.Dc(), 0, 0, SRCCOPY);
    }
    CommitToWindowCache(hwnd, r.image.Dc());
    r.needsRedraw = false;
    if (r.kind != ListKind::TreeView)
        for (HWND child : r.children)
            if (IsWindow(child) && IsWindowVisible(child)) InvalidateRect(child, nullptr, TRUE);
    // Items added or a selection made by the program scroll the list without a scroll message.
    RepaintCovers(hwnd, r.verticalHot, r.horizontalHot);
    return 0;
}

// The system draws only the scroll bars (under their covers); the ring is the skin's.
LRESULT OnNcPaint(HWND hwnd, WPARAM wp) {
    const LRESULT result = PaintSystemScrollBarsOnly(hwnd, wp);
    PaintListFrame(hwnd);
    if (HasScrollStyle(hwnd)) RepaintCovers(hwnd);
    return result;
}

void ClearHotCovers(HWND hwnd, ListRecord& r) {
    if (!r.verticalHot && !r.horizontalHot) return;
    r.verticalHot = r.horizontalHot = 0;
    RepaintCovers(hwnd);
}

void OnNcMouseMove(HWND hwnd, WPARAM hit, LPARAM lp, ListRecord& r) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, hwnd, 0};
    TrackMouseEvent(&track);
    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (hit == HTVSCROLL) {
        r.verticalHot = HitCoverPart(hwnd, true, p);
        PaintCover(hwnd, true, r.verticalHot);
    } else if (hit == HTHSCROLL) {
        r.horizontalHot = HitCoverPart(hwnd, false, p);
        PaintCover(hwnd, false, r.horizontalHot);
    } else {
        ClearHotCovers(hwnd, r);
    }
}

void OnNcButtonDown(HWND hwnd, WPARAM hit, LPARAM lp) {
    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (hit == HTVSCROLL) PaintCover(hwnd, true, HitCoverPart(hwnd, true, p));
    if (hit == HTHSCROLL) PaintCover(hwnd, false, HitCoverPart(hwnd, false, p));
}

void OnMouseMove(HWND hwnd, ListRecord& r) {
    // The leave notice always: without it a hot frame would stay until the next repaint.
    if (!r.hoverSeen) {
        const DWORD hover = Engine().globals.listHoverTracking ? TME_HOVER : 0;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | hover, hwnd, HOVER_DEFAULT};
        TrackMouseEvent(&track);
    }
    if (SkinWindow* w = RecordAt(r.windowIndex)) {
        w->controlHover = r.listIndex;
        const bool shown = r.hot && w->controlHover2 == r.listIndex && w->controlHoverFamily == kLastHoveredList;
        if (!shown) {
            r.hot = true;
            PaintListFrame(hwnd, true);
            w->controlHover2 = r.listIndex;
            w->controlHoverFamily = kLastHoveredList;
        }
    }
    ClearHotCovers(hwnd, r);
}

void OnMouseLeave(HWND hwnd, ListRecord& r) {
    r.hoverSeen = false;
    if (SkinWindow* w = RecordAt(r.windowIndex)) w->controlHover2 = 0;
    r.hot = false;
    PaintListFrame(hwnd, false);
    ClearHotCovers(hwnd, r);
}

// A scroll moves the items over a ground that stays put: all of it is drawn again.
LRESULT OnScroll(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, ListRecord& r) {
    r.needsRedraw = true;
    if (SwitchOn()) InvalidateRect(hwnd, nullptr, TRUE);
    const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
    if (!IsWindow(hwnd)) return result;
    if (msg == WM_VSCROLL) PaintCover(hwnd, true, r.verticalHot);
    else if (msg == WM_HSCROLL) PaintCover(hwnd, false, r.horizontalHot);
    else RepaintCovers(hwnd, r.verticalHot, r.horizontalHot);
    return result;
}

// A list box draws the rows a click, a key or (in a drop-down list) the mouse selects straight
// to the screen, outside the skin's paint: a changed selection has the whole list drawn again.
LRESULT PassOnWatchingSelection(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, ListRecord& r) {
    if (r.kind != ListKind::ListBox && r.kind != ListKind::DropList) return CallNextSubclass(hwnd, msg, wp, lp);
    const LRESULT selection = SendMessageW(hwnd, LB_GETCURSEL, 0, 0),
                  caret = SendMessageW(hwnd, LB_GETCARETINDEX, 0, 0);
    const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
    if (IsWindow(hwnd) &&
        (SendMessageW(hwnd, LB_GETCURSEL, 0, 0) != selection || SendMessageW(hwnd, LB_GETCARETINDEX, 0, 0) != caret)) {
        r.needsRedraw = true;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return result;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM wp, LPARAM lp, ListRecord& r) {
    r.needsRedraw = true;
    const bool arrow = wp >= VK_LEFT && wp <= VK_DOWN;
    if (arrow) r.keyboardScrolling = true;
    const LRESULT result = PassOnWatchingSelection(hwnd, WM_KEYDOWN, wp, lp, r);
    // After the key has moved the list: the covers show where it is now.
    if (arrow && IsWindow(hwnd)) RepaintCovers(hwnd);
    return result;
}

// The fields inside an IP-address control lie on the control's veil like any edit box.
LRESULT OnChildColor(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto child = reinterpret_cast<HWND>(lp);
    if (SkinOn() && SwitchOn() && EditRecordOf(child) && ClassNameOf(GetParent(child)) != L"ComboBox")
        return reinterpret_cast<LRESULT>(EditColorBrush(child, reinterpret_cast<HDC>(wp)));
    return CallNextSubclass(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    ListRecord* r = RecordFromRef<ListRecord>(ref);
    if (msg == WM_DESTROY || msg == WM_NCDESTROY) DestroyScrollCovers(hwnd);
    if (!r || !SkinOn() || msg == WM_NCDESTROY) return CallNextSubclass(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ENABLE:
    case WM_STYLECHANGED: r->frameShown = false; break;
    }
    switch (msg) {
    case WM_MOVE:
        if (SwitchOn()) InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        r->focused = msg == WM_SETFOCUS;
        PaintListFrame(hwnd);
        break;
    case WM_PAINT: return OnPaint(hwnd, wp, *r);
    case WM_ERASEBKGND:
        if (!SwitchOn()) break;
        SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        return 1;
    case WM_SHOWWINDOW: PlaceCovers(hwnd, wp != 0); break;
    case WM_WINDOWPOSCHANGED: {
        r->needsRedraw = true;
        const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        if (IsWindow(hwnd)) PlaceCovers(hwnd);
        return result;
    }
    case WM_SETTEXT: r->needsRedraw = true; break;
    case WM_NCPAINT: return OnNcPaint(hwnd, wp);
    case WM_NCMOUSEMOVE: OnNcMouseMove(hwnd, wp, lp, *r); break;
    case WM_NCLBUTTONDOWN: OnNcButtonDown(hwnd, wp, lp); break;
    case WM_KEYDOWN: return OnKeyDown(hwnd, wp, lp, *r);
    case WM_KEYUP:
        r->needsRedraw = true;
        r->keyboardScrolling = false;
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: return OnScroll(hwnd, msg, wp, lp, *r);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: return OnChildColor(hwnd, msg, wp, lp);
    case WM_MOUSEMOVE: OnMouseMove(hwnd, *r); return PassOnWatchingSelection(hwnd, msg, wp, lp, *r);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return PassOnWatchingSelection(hwnd, msg, wp, lp, *r);
    case WM_MOUSEHOVER: r->hoverSeen = true; break;
    case WM_NCMOUSELEAVE: ClearHotCovers(hwnd, *r); break;
    case WM_MOUSELEAVE: OnMouseLeave(hwnd, *r); break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

ListKind KindOf(const std::wstring& name) {
    if (name == L"ComboLBox") return ListKind::DropList;
    if (name == L"SysListView32") return ListKind::ListView;
    if (name == L"SysTreeView32") return ListKind::TreeView;
    if (name == L"SysIPAddress32") return ListKind::IpAddress;
    if (name == L"SysDateTimePick32") return ListKind::DateTime;
    return ListKind::ListBox;
}

// The drop-down list draws its own shadowless edge: the skin's line would double it.
void StripDropListBorder(HWND list) {
    constexpr LONG edges = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME;
    const LONG style = GetWindowLongW(list, GWL_STYLE), ex = GetWindowLongW(list, GWL_EXSTYLE);
    if (!(style & WS_BORDER) && !(ex & edges)) return;
    SetWindowLongW(list, GWL_STYLE, style & ~WS_BORDER);
    SetWindowLongW(list, GWL_EXSTYLE, ex & ~edges);
    SetWindowPos(list, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void InstallEach(HWND parent, const wchar_t* className) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassNameOf(child) == className) InstallListControl(child);
}

} // namespace

ListRecord* ListRecordOf(HWND control) { return ControlRecordAs<ListRecord>(control); }

ListRecord* InstallListControl(HWND control, int windowIndex) {
    if (!control || !SkinOn()) return nullptr;
    if (ListRecord* existing = ListRecordOf(control)) return existing;
    const ListKind kind = KindOf(ClassNameOf(control));
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if ((kind == ListKind::DropList || kind == ListKind::ListView) && (style & kSkippedStyle)) return nullptr;
    auto* r = RegisterControl<ListRecord>(control, ControlFamily::ListControls, ListProc, windowIndex);
    if (!r) return nullptr;
    r->kind = kind;
    r->needsRedraw = true;
    r->focused = GetFocus() == control;
    if (SwitchOn()) {
        if (kind == ListKind::ListView) ListView_SetTextBkColor(control, CLR_NONE);
        if (kind == ListKind::TreeView) TreeView_SetBkColor(control, kTreeKeyColor);
        if (kind == ListKind::DropList) StripDropListBorder(control);
    }
    // Tree and list views show their bars as items come: both covers from the start.
    if (kind == ListKind::ListBox || kind == ListKind::ListView || kind == ListKind::TreeView) {
        CreateScrollCover(control, true);
        CreateScrollCover(control, false);
        PlaceCovers(control);
    }
    if (kind == ListKind::IpAddress && SwitchOn())
        for (HWND field = GetWindow(control, GW_CHILD); field; field = GetWindow(field, GW_HWNDNEXT))
            if (ClassNameOf(field) == L"Edit") InstallEdit(field);
    return r;
}

void InstallListControls(SkinWindow&, HWND parent) {
    if (!SkinOn()) return;
    InstallEach(parent, L"ListBox");
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassNameOf(child) != L"ComboBox") continue;
        COMBOBOXINFO info{sizeof info};
        if (GetComboBoxInfo(child, &info) && info.hwndList)
            InstallListControl(info.hwndList, FindOwnerSkinWindow(child));
    }
    InstallEach(parent, L"SysListView32");
    InstallEach(parent, L"SysTreeView32");
    InstallEach(parent, L"SysIPAddress32");
    InstallEach(parent, L"SysDateTimePick32");
}

void PaintListFrame(HWND control, std::optional<bool> hot, std::optional<bool> focused, bool onlyWhenStale) {
    ListRecord* r = ListRecordOf(control);
    SkinWindow* w = r ? RecordAt(r->windowIndex) : nullptr;
    if (!w || r->kind == ListKind::DropList || !HasBorder(control)) return;
    const bool h = hot.value_or(r->hot), f = focused.value_or(r->focused);
    const bool switchOn = SwitchOn(), tracking = Engine().globals.listHoverTracking != 0;
    const RECT place = PlaceIn(w->window, control, true);
    const int W = place.right - place.left, H = place.bottom - place.top;
    if (W < 1 || H < 1) return;
    const RECT client = ClientInWindow(control);
    TakeStaleFlag(*r);
    const int look = (h ? 1 : 0) | (f ? 2 : 0) | (switchOn ? 4 : 0) | (tracking ? 8 : 0);
    if (onlyWhenStale && r->frameShown && r->frame && r->frameLook == look && EqualRect(&r->framePlace, &place)) return;
    if (!r->frame || r->frameLook != look || !EqualRect(&r->framePlace, &place)) {
        if (!r->frame.EnsureDib(W, H)) return;
        memset(r->frame.Bits(), 0, static_cast<size_t>(W) * H * 4);
        if (w->backgroundSnapshot)
            BitBlt(r->frame.Dc(), 0, 0, W, H, w->backgroundSnapshot.Dc(), place.left, place.top, SRCCOPY);
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(r->frame);
        Gdiplus::Graphics g(surface.get());
        g.SetClip(Gdiplus::Rect(0, 0, W, H));
        g.ExcludeClip(Gdiplus::Rect(client.left, client.top, client.right - client.left, client.bottom - client.top));
        const int ringOpacity = switchOn ? ControlVeil(control, false).opacity : 255;
        Gdiplus::SolidBrush ring(Gdiplus::Color(static_cast<BYTE>(ringOpacity), 255, 255, 255));
        g.FillRectangle(&ring, 0, 0, W, H);
        const COLORREF theme = Engine().globals.themeColor;
        if (h && tracking) {
            Gdiplus::Pen pen(Argb(theme, kFrameOpacity), 2);
            g.DrawRectangle(&pen, 1, 1, W - 3, H - 3);
        } else if (h || f) {
            Gdiplus::Pen pen(Argb(theme, kFrameOpacity), 1);
            g.DrawRectangle(&pen, 0, 0, W - 1, H - 1);
        } else {
            Gdiplus::Pen pen(Gdiplus::Color(kPlainFrameOpacity, 0, 0, 0), 1);
            g.DrawRectangle(&pen, 0, 0, W - 1, H - 1);
        }
        r->frameLook = look;
        r->framePlace = place;
    }
    // The scroll bars lie under their covers, which draw themselves.
    auto excludeInside = [&](HDC dc, POINT at) {
        ExcludeClipRect(dc, at.x + client.left, at.y + client.top, at.x + client.right, at.y + client.bottom);
        RECT window;
        GetWindowRect(control, &window);
        for (LONG object : {OBJID_VSCROLL, OBJID_HSCROLL}) {
            SCROLLBARINFO info{sizeof info};
            if (!GetScrollBarInfo(control, object, &info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) ||
                IsRectEmpty(&info.rcScrollBar))
                continue;
            RECT bar = info.rcScrollBar;
            OffsetRect(&bar, at.x - window.left, at.y - window.top);
            ExcludeClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
        }
    };
    {
        WindowDc dc(control, true);
        excludeInside(dc.Get(), {0, 0});
        BitBlt(dc.Get(), 0, 0, W, H, r->frame.Dc(), 0, 0, SRCCOPY);
    }
    if (w->composite) {
        HDC composite = w->composite.Dc();
        excludeInside(composite, {place.left, place.top});
        BitBlt(composite, place.left, place.top, W, H, r->frame.Dc(), 0, 0, SRCCOPY);
        SelectClipRgn(composite, nullptr);
    }
    r->frameShown = true;
}

bool AnswerListColor(HWND control, HDC dc, LRESULT* brush) {
    ListRecord* r = ListRecordOf(control);
    if (!r || !SkinOn()) return false;
    if (r->kind == ListKind::DropList) {
        if (!SwitchOn()) return false;
        // An open drop-down list is a window of the desktop: it lets the window show through.
        if (GetAncestor(control, GA_PARENT) == GetDesktopWindow()) {
            auto& lists = Engine().dropListWindows;
            if (std::find(lists.begin(), lists.end(), control) == lists.end()) {
                SetWindowLongW(control, GWL_EXSTYLE, GetWindowLongW(control, GWL_EXSTYLE) | WS_EX_LAYERED);
                SetLayeredWindowAttributes(control, 0, kDropListOpacity, LWA_ALPHA);
                lists.push_back(control);
            }
        }
    } else if (r->kind != ListKind::ListBox) {
        return false;
    }
    SetTextColor(dc, ControlTextColor(control));
    SetBkMode(dc, TRANSPARENT);
    // The rows take the background colour: the key inside the skin's own paint; the ground's
    // average when the list draws an item straight to the screen (a click), until the repaint
    // that follows.
    BackBuffer& ground = VeiledGround(*r);
    if (dc == r->items.Dc()) {
        SetBkColor(dc, kTreeKeyColor);
    } else if (ground && ground.Bits()) {
        if (r->averageVersion != r->veilVersion) {
            const Rgb mean = AverageBgra(static_cast<const std::uint8_t*>(ground.Bits()), ground.Width(),
                                         ground.Height(), ground.Width() * 4);
            r->average = RGB(mean.r, mean.g, mean.b);
            r->averageVersion = r->veilVersion;
        }
        SetBkColor(dc, r->average);
    }
    if (r->Brush() && r->brushVersion == r->veilVersion) {
        *brush = reinterpret_cast<LRESULT>(r->Brush());
        return true;
    }
    HBRUSH made = ground ? PatternBrushOf(ground) : nullptr;
    r->KeepBrush(made);
    r->brushVersion = r->veilVersion;
    *brush = reinterpret_cast<LRESULT>(made ? made : GetStockObject(NULL_BRUSH));
    return true;
}

} // namespace moban::skin
