/*
 * Skins tab controls and toolbars, both kept in a TabControlRecord and subclassed by TabProc. A
 * tab control paints itself into a buffer filled with its key colour. Every pixel it leaves in
 * that colour then shows the composed, veiled background. DrawTabControl draws the skin's own tabs
 * and page frame into the container picture and keeps a copy in the record, which
 * PaintTabPagePicture crops for each page. Messages that change the selection, focus, items or
 * size mark the container stale, and a selection change also marks the page containers stale.
 * Toolbars are drawn by PaintToolbar and repainted as their hot button changes.
 */
#include "skin/controls/tab_controls_win.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skin/controls/container_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/controls/toolbars_win.h"
#include "skin/font_face_win.h"
#include "skin/readable_color.h"

namespace moban::skin {

namespace {

// Holds the record's oldProc from InstallTabEntry until WM_NCDESTROY removes it.
constexpr wchar_t kPropTabProc[] = L"Kj_hProc";
// The same id is passed to AddSubclass and RemoveSubclass, so the two must stay equal.
constexpr UINT_PTR kTabSubclassId = 0x534B4354 + 7;
// The diameter of the tab corner arcs, and the corner passed to AddRoundRect for the page frame.
constexpr float kCorner = 5;

Gdiplus::Color Argb(COLORREF color, int opacity = 255) { return Gdiplus::Color(ArgbFromColorref(color, opacity)); }

bool SkinOn() { return Engine().globals.skinControlsEnabled != 0; }
// Only WM_MOVE looks at this switch, to decide whether a moved control repaints.
bool SwitchOn() { return Engine().globals.controlTransparency != 0; }

bool IsTabClass(HWND window) { return ClassNameOf(window) == WC_TABCONTROLW; }

// Where the tabs sit; the page lies on the other side.
enum class TabSide { Top, Bottom, Left, Right };

TabSide SideOf(HWND tab) {
    const LONG style = GetWindowLongW(tab, GWL_STYLE);
    // TCS_RIGHT only counts with TCS_VERTICAL, and TCS_BOTTOM only without it.
    if (style & TCS_VERTICAL) return (style & TCS_RIGHT) ? TabSide::Right : TabSide::Left;
    return (style & TCS_BOTTOM) ? TabSide::Bottom : TabSide::Top;
}

RECT ItemRect(HWND tab, int item) {
    RECT r{};
    // The rectangle stays all zero when the control does not fill it, and callers treat that as an
    // empty, hidden tab.
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    return r;
}

// The client rectangle less the rows of tabs.
RECT PageRect(HWND tab, TabSide side, int count) {
    // Every visible tab pushes the page edge past itself, so with two rows of top tabs ending at
    // 22 and 44 the page starts at 44.
    RECT page;
    GetClientRect(tab, &page);
    for (int i = 0; i < count; ++i) {
        const RECT r = ItemRect(tab, i);
        if (IsRectEmpty(&r)) continue; // scrolled out of sight
        switch (side) {
        case TabSide::Top: page.top = std::max(page.top, r.bottom); break;
        case TabSide::Bottom: page.bottom = std::min(page.bottom, r.top); break;
        case TabSide::Left: page.left = std::max(page.left, r.right); break;
        case TabSide::Right: page.right = std::min(page.right, r.left); break;
        }
    }
    return page;
}

// The selected tab stands out of the row, away from the page, and reaches one pixel into
// the page so that it opens onto it.
RECT SelectedRect(RECT r, TabSide side) {
    // Example for a top tab {10,2,60,22}: widened by 2 on each side it becomes {8,2,62,22}, then
    // top -= 2 and bottom += 1 give {8,0,62,23}.
    const bool across = side == TabSide::Top || side == TabSide::Bottom;
    InflateRect(&r, across ? 2 : 0, across ? 0 : 2);
    switch (side) {
    case TabSide::Top: r.top -= 2, r.bottom += 1; break;
    case TabSide::Bottom: r.bottom += 2, r.top -= 1; break;
    case TabSide::Left: r.left -= 2, r.right += 1; break;
    case TabSide::Right: r.right += 2, r.left -= 1; break;
    }
    return r;
}

// One tab's outline: rounded at the two corners away from the page, open on the page's side.
void AddTabShape(Gdiplus::GraphicsPath& path, const RECT& rc, TabSide side) {
    // R and B are the last pixels inside. The straight edges run one pixel past the page-side edge
    // and stop half a diameter from the corners, where the arcs begin. The path is left open, so
    // FillPath closes it along the page side.
    const float L = float(rc.left), T = float(rc.top), R = float(rc.right - 1), B = float(rc.bottom - 1);
    const float d = kCorner, h = kCorner / 2;
    switch (side) {
    case TabSide::Top:
        path.AddLine(L, B + 1, L, T + h);
        path.AddArc(L, T, d, d, 180, 90);
        path.AddArc(R - d, T, d, d, 270, 90);
        path.AddLine(R, T + h, R, B + 1);
        break;
    case TabSide::Bottom:
        path.AddLine(R, T - 1, R, B - h);
        path.AddArc(R - d, B - d, d, d, 0, 90);
        path.AddArc(L, B - d, d, d, 90, 90);
        path.AddLine(L, B - h, L, T - 1);
        break;
    case TabSide::Left:
        path.AddLine(R + 1, B, L + h, B);
        path.AddArc(L, B - d, d, d, 90, 90);
        path.AddArc(L, T, d, d, 180, 90);
        path.AddLine(L + h, T, R + 1, T);
        break;
    case TabSide::Right:
        path.AddLine(L - 1, T, R - h, T);
        path.AddArc(R - d, T, d, d, 270, 90);
        path.AddArc(R - d, B - d, d, d, 0, 90);
        path.AddLine(R - h, B, L - 1, B);
        break;
    }
}

// A gradient from the tab's outer edge (`from`) to its page edge (`to`).
std::unique_ptr<Gdiplus::LinearGradientBrush> TabGradient(const RECT& rc, TabSide side, Gdiplus::Color from,
                                                          Gdiplus::Color to) {
    // The end points lie one pixel outside the tab, so the whole tab, edges included, falls
    // between the two colours. For left and right tabs both points share T, which makes the
    // gradient horizontal.
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    Gdiplus::Point outer, inner;
    switch (side) {
    case TabSide::Top: outer = Gdiplus::Point(L, T - 1), inner = Gdiplus::Point(L, B + 1); break;
    case TabSide::Bottom: outer = Gdiplus::Point(L, B + 1), inner = Gdiplus::Point(L, T - 1); break;
    case TabSide::Left: outer = Gdiplus::Point(L - 1, T), inner = Gdiplus::Point(R + 1, T); break;
    case TabSide::Right: outer = Gdiplus::Point(R + 1, T), inner = Gdiplus::Point(L - 1, T); break;
    }
    return std::make_unique<Gdiplus::LinearGradientBrush>(outer, inner, from, to);
}

std::wstring ItemText(HWND tab, int item) {
    // Titles are read into a 256-character buffer. When the control fills nothing, the zeroed
    // buffer yields an empty string.
    wchar_t text[256] = {};
    TCITEMW ti{};
    ti.mask = TCIF_TEXT;
    ti.pszText = text;
    ti.cchTextMax = 256;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&ti));
    return text;
}

// What the picture holds inside a rectangle, on the whole.
Rgb AverageIn(const BackBuffer& picture, RECT rc) {
    // Clips the rectangle to the picture and returns white when nothing overlaps or there are no
    // bits. Rows are indexed from the top, Width*4 bytes each at 4 bytes per pixel.
    RECT all{0, 0, picture.Width(), picture.Height()};
    if (!IntersectRect(&rc, &rc, &all) || !picture.Bits()) return {255, 255, 255};
    const auto* bits = static_cast<const std::uint8_t*>(picture.Bits()) +
                       (static_cast<size_t>(rc.top) * picture.Width() + rc.left) * 4;
    return AverageBgra(bits, rc.right - rc.left, rc.bottom - rc.top, picture.Width() * 4);
}

void DrawTabText(Gdiplus::Graphics& g, HWND tab, const ContainerEntry& c, const BackBuffer& picture, const RECT& rc,
                 TabSide side, const std::wstring& text) {
    // Tabs without text draw nothing.
    if (text.empty()) return;
    const COLORREF wanted = ControlTextColorNow(tab);
    // The tabs are pale over most pictures; over a dark colour they stay dark enough that
    // black text would vanish.
    const Rgb ink =
        ReadableTextColor({GetRValue(wanted), GetGValue(wanted), GetBValue(wanted)}, AverageIn(picture, rc));
    const std::unique_ptr<Gdiplus::FontFamily> family = DrawableFamily(c.fontFace);
    Gdiplus::Font font(family.get(), float(c.fontSize), c.fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    INT flags = Gdiplus::StringFormatFlagsNoWrap;
    // Side tabs draw their titles vertically. NoWrap with ellipsis trimming keeps a long title on
    // one line inside the tab.
    if (side == TabSide::Left || side == TabSide::Right) flags |= Gdiplus::StringFormatFlagsDirectionVertical;
    format.SetFormatFlags(flags);
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, ink.r, ink.g, ink.b));
    // The layout box is moved down one pixel, and the text is centred in it both ways.
    const Gdiplus::RectF layout(float(rc.left), float(rc.top) + 1, float(rc.right - rc.left),
                                float(rc.bottom - rc.top));
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, layout, &format, &brush);
}

void DrawUnselectedTab(Gdiplus::Graphics& g, const ContainerEntry& c, const RECT& rc, TabSide side) {
    Gdiplus::GraphicsPath shape;
    // The shape is filled twice: first a flat white at alpha 80, then a gradient from that white
    // to the panel colour at alpha 80. A panelColor of zero falls back to the theme colour at
    // alpha 10.
    AddTabShape(shape, rc, side);
    Gdiplus::SolidBrush white(Gdiplus::Color(80, 255, 255, 255));
    g.FillPath(&white, &shape);
    const Gdiplus::Color end = c.panelColor ? Argb(c.panelColor, 80) : Argb(Engine().globals.themeColor, 10);
    g.FillPath(TabGradient(rc, side, Gdiplus::Color(80, 255, 255, 255), end).get(), &shape);
    // A faint edge keeps the tabs apart over a plain colour.
    Gdiplus::Pen edge(Gdiplus::Color(50, 0, 0, 0));
    g.DrawPath(&edge, &shape);
}

void DrawSelectedTab(Gdiplus::Graphics& g, HWND tab, const ContainerEntry& c, const RECT& rc, TabSide side) {
    Gdiplus::GraphicsPath shape;
    AddTabShape(shape, rc, side);
    // Runs from near-opaque white at the outer edge to white at the container's opacity at the
    // page edge. The opacity is clamped into 0..255 before it becomes an alpha byte.
    g.FillPath(TabGradient(rc, side, Gdiplus::Color(220, 255, 255, 255),
                           Gdiplus::Color(static_cast<BYTE>(std::clamp(c.opacity, 0, 255)), 255, 255, 255))
                   .get(),
               &shape);
    Gdiplus::Pen outline(Gdiplus::Color(120, 0, 0, 0));
    g.DrawPath(&outline, &shape);
    // The light line follows the same outline one pixel inside the dark one.
    RECT inner = rc;
    InflateRect(&inner, -1, -1);
    Gdiplus::GraphicsPath innerShape;
    AddTabShape(innerShape, inner, side);
    Gdiplus::Pen light(Gdiplus::Color(120, 255, 255, 255));
    g.DrawPath(&light, &innerShape);
    if (GetFocus() == tab) {
        // Keyboard users see which control has the keys.
        Gdiplus::Pen focus(Argb(Engine().globals.themeColor, 200));
        focus.SetDashStyle(Gdiplus::DashStyleDot);
        // The dotted focus box is inset 3 pixels from the tab's left and top edges; its size is
        // the tab's less 7, so for a 54x23 tab it is 47x16.
        g.DrawRectangle(&focus, int(rc.left) + 3, int(rc.top) + 3, int(rc.right - rc.left) - 7,
                        int(rc.bottom - rc.top) - 7);
    }
}

void DrawPageFrame(Gdiplus::Graphics& g, const RECT& page) {
    const float W = float(page.right - page.left), H = float(page.bottom - page.top);
    // Pages under 4 pixels either way get no frame, since the inner outline is 2 pixels smaller
    // than the outer one.
    if (W < 4 || H < 4) return;
    Gdiplus::GraphicsPath outer, inner;
    AddRoundRect(outer, float(page.left), float(page.top), W - 1, H - 1, kCorner);
    AddRoundRect(inner, float(page.left + 1), float(page.top + 1), W - 3, H - 3, kCorner);
    Gdiplus::Pen dark(Gdiplus::Color(60, 0, 0, 0)), light(Gdiplus::Color(100, 255, 255, 255));
    g.DrawPath(&dark, &outer);
    g.DrawPath(&light, &inner);
}

// What the tabs show besides their items: a change of selection also brings another page's
// controls up.
struct TabState {
    LRESULT selected, focusItem;
    // The defaulted equality lets OnStateMessage compare the states before and after a message in
    // one test.
    bool operator==(const TabState&) const = default;
};
TabState StateOf(HWND tab) {
    return {SendMessageW(tab, TCM_GETCURSEL, 0, 0), SendMessageW(tab, TCM_GETCURFOCUS, 0, 0)};
}
bool ChangesTheState(UINT msg) {
    return msg == TCM_SETCURSEL || msg == TCM_SETCURFOCUS || msg == WM_SETFOCUS || msg == WM_KILLFOCUS;
}
// The messages after which the control draws its items again.
bool ChangesTheTabs(UINT msg) {
    switch (msg) {
    case TCM_INSERTITEMA:
    case TCM_INSERTITEMW:
    case TCM_SETITEMA:
    case TCM_SETITEMW:
    case TCM_DELETEITEM:
    case TCM_DELETEALLITEMS:
    case TCM_SETITEMSIZE:
    case TCM_SETPADDING:
    case TCM_HIGHLIGHTITEM:
    case WM_SETFONT:
    case WM_ENABLE:
    case WM_HSCROLL:
    case WM_VSCROLL: return true;
    }
    return false;
}

// The control paints itself into a picture of its key colour; what it leaves of that colour
// shows the skin under the control's veil.
void PaintKeyed(HWND hwnd, TabControlRecord& r) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    BackBuffer ground, own;
    ComposeControlBackground(hwnd, ground);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (ground && own.EnsureDib(rc.right, rc.bottom)) {
        BrushOwner key(CreateSolidBrush(r.keyColor));
        FillRect(own.Dc(), &rc, key.Get());
        CallNextSubclass(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(own.Dc()), 0);
        const VeilColor veil = ControlVeil(hwnd, false);
        if (veil.opacity > 0) {
            std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(ground);
            Gdiplus::Graphics g(surface.get());
            Gdiplus::SolidBrush fill(Argb(veil.color, veil.opacity));
            g.FillRectangle(&fill, 0, 0, ground.Width(), ground.Height());
        }
        TransparentBlt(ground.Dc(), 0, 0, rc.right, rc.bottom, own.Dc(), 0, 0, rc.right, rc.bottom, r.keyColor);
        {
            ChildlessDc target(hwnd, dc);
            BitBlt(target.Get(), 0, 0, rc.right, rc.bottom, ground.Dc(), 0, 0, SRCCOPY);
        }
        CommitToWindowCache(hwnd, ground.Dc(), true);
    }
    EndPaint(hwnd, &ps);
    static const std::wstring kSelfPainting[] = {WC_TABCONTROLW, L"SysMonthCal32", STATUSCLASSNAMEW, L"Button",
                                                 TRACKBAR_CLASSW};
    const std::wstring name = ClassNameOf(hwnd);
    // Classes in this list never invalidate their children here, so a tab control's pages are not
    // repainted after each paint of the tabs.
    if (std::find(std::begin(kSelfPainting), std::end(kSelfPainting), name) != std::end(kSelfPainting)) return;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) InvalidateRect(child, nullptr, TRUE);
}

bool OnPaint(HWND hwnd, TabControlRecord& r) {
    // Returning false lets TabMessage pass WM_PAINT to the old procedure, so with the skin off the
    // control paints natively.
    if (!SkinOn()) return false;
    if (r.toolbar) {
        PaintDc paint(hwnd);
        PaintToolbar(hwnd, r, paint.Get());
        return true;
    }
    PaintKeyed(hwnd, r);
    return true;
}

// A toolbar follows its hot button; a tab control's clicks and scrolls reach the skin
// through the selection notifications and the tab messages.
LRESULT OnToolbarMouse(HWND hwnd, TabControlRecord& r, UINT msg, WPARAM wp, LPARAM lp) {
    // The toolbar handles the message first, so TB_GETHOTITEM already reports the new hot button.
    // IsWindow guards against the call having destroyed the window.
    const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
    if (!IsWindow(hwnd) || !SkinOn()) return result;
    if (msg == WM_MOUSEMOVE) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd, 0};
        // Leave tracking is asked for on every move, so WM_MOUSELEAVE arrives and clears the hot
        // button.
        TrackMouseEvent(&track);
    }
    const int hot = msg == WM_MOUSELEAVE ? -1 : static_cast<int>(SendMessageW(hwnd, TB_GETHOTITEM, 0, 0));
    // A move repaints only when the hot button differs from the drawn one. A click, leave or
    // scroll always repaints.
    if (hot != r.drawnHotItem || msg != WM_MOUSEMOVE) InvalidateRect(hwnd, nullptr, FALSE);
    return result;
}

LRESULT OnStateMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Example: TCM_SETCURSEL naming the already selected tab leaves the state equal and returns
    // without a repaint. The pages are marked stale only when the selected item actually changed.
    const TabState before = StateOf(hwnd);
    const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
    if (!IsWindow(hwnd)) return result;
    const TabState after = StateOf(hwnd);
    // Focus comes and goes with the ring in the selected tab.
    if (after == before && msg != WM_SETFOCUS && msg != WM_KILLFOCUS) return result;
    MarkTabControlStale(hwnd, after.selected != before.selected);
    InvalidateRect(hwnd, nullptr, FALSE);
    return result;
}

// Messages after which a toolbar shows the buttons it showed: they only ask or draw. Any other
// may add, remove, press, enable or move a button, or move the hot one.
bool LeavesButtonsAlone(UINT msg) {
    // Returning true here tells HandleForgetting that the toolbar's buttons are unchanged by this
    // message.
    if (OnlyAsksOrDraws(msg)) return true;
    switch (msg) {
    case TB_BUTTONCOUNT:
    case TB_GETBUTTON:
    case TB_GETITEMRECT:
    case TB_GETRECT:
    case TB_GETHOTITEM:
    case TB_GETSTATE:
    case TB_GETSTYLE:
    case TB_GETEXTENDEDSTYLE:
    case TB_GETBUTTONTEXTW:
    case TB_GETBUTTONTEXTA:
    case TB_GETBUTTONINFOW:
    case TB_GETBUTTONINFOA:
    case TB_GETBUTTONSIZE:
    case TB_GETIMAGELIST:
    case TB_GETDISABLEDIMAGELIST:
    case TB_GETHOTIMAGELIST:
    case TB_GETTOOLTIPS:
    case TB_GETMAXSIZE:
    case TB_GETROWS:
    case TB_GETPADDING:
    case TB_COMMANDTOINDEX:
    case TB_HITTEST:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONPRESSED: return true;
    }
    return false;
}

// Declared ahead because TabProc calls TabMessage, and TabMessage names TabProc when it removes
// the subclass.
LRESULT TabMessage(HWND hwnd, TabControlRecord* r, UINT msg, WPARAM wp, LPARAM lp);

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto* r = RecordFromRef<TabControlRecord>(ref);
    // Tab controls, and any control at WM_NCDESTROY, go straight to TabMessage. Toolbar messages
    // pass through HandleForgetting with buttonsKnown and whether the message leaves the buttons
    // alone.
    if (!r->toolbar || msg == WM_NCDESTROY) return TabMessage(hwnd, r, msg, wp, lp);
    return HandleForgetting(r->buttonsKnown, LeavesButtonsAlone(msg), [&] { return TabMessage(hwnd, r, msg, wp, lp); });
}

LRESULT TabMessage(HWND hwnd, TabControlRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
    // State messages return from OnStateMessage. Item changes only mark the container stale and
    // then still reach the switch and the old procedure.
    if (!r->toolbar && ChangesTheState(msg)) return OnStateMessage(hwnd, msg, wp, lp);
    if (!r->toolbar && ChangesTheTabs(msg)) MarkTabControlStale(hwnd, false);
    switch (msg) {
    case WM_MOVE:
        if (SwitchOn()) InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_SIZE:
        if (!r->toolbar) MarkTabControlStale(hwnd, false);
        break;
    case WM_PAINT:
        if (OnPaint(hwnd, *r)) return 0;
        break;
    case WM_ERASEBKGND:
        // With the skin on, the paint covers the whole client area, so erasing is skipped to avoid
        // a flash of the system colour.
        if (SkinOn()) return 1;
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_MOUSELEAVE:
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (r->toolbar) return OnToolbarMouse(hwnd, *r, msg, wp, lp);
        break;
    case WM_NCDESTROY:
        // The prop and subclass are removed before the message is passed on, so TabProc sees
        // nothing after WM_NCDESTROY.
        RemovePropW(hwnd, kPropTabProc);
        RemoveSubclass(hwnd, TabProc, kTabSubclassId);
        break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

void ReadFont(HWND control, TabControlRecord& r) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW lf = {};
    if (!font || !GetObjectW(font, sizeof lf, &lf)) return;
    // An empty face falls back to the default face, and a zero height falls back to 12. A negative
    // character height is used by its magnitude.
    r.fontFace = lf.lfFaceName[0] ? lf.lfFaceName : L"宋体";
    r.fontSize = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight : 12;
    r.fontStyle = (lf.lfWeight >= FW_BOLD ? Gdiplus::FontStyleBold : 0) | (lf.lfItalic ? Gdiplus::FontStyleItalic : 0);
}

// Controls of a family are never pages, even inside a tab control.
bool IsControlClass(const std::wstring& name) {
    static const wchar_t* const kPrefixes[] = {
        L"Sys", L"msctls_", L"RichEdit", L"ToolbarWindow32", L"tooltips_class32", L"ReBarWindow32"};
    static const wchar_t* const kNames[] = {L"Button",    L"Edit",    L"Static",    L"ComboBox",
                                            L"ComboLBox", L"ListBox", L"ScrollBar", L"ComboBoxEx32"};
    // Prefixes match case-sensitively at the start of the name, while the full names are compared
    // without regard to case.
    for (const wchar_t* prefix : kPrefixes)
        if (name.rfind(prefix, 0) == 0) return true;
    for (const wchar_t* n : kNames)
        if (_wcsicmp(name.c_str(), n) == 0) return true;
    return false;
}

} // namespace

TabControlRecord* InstallTabEntry(HWND control, std::optional<COLORREF> keyColor) {
    // Calling this again returns the existing record, and keyColor is then ignored.
    if (auto* existing = ControlRecordAs<TabControlRecord>(control)) return existing;
    // The record's fields are read by the procedure from its first message on: filled before.
    auto* r = RegisterControl<TabControlRecord>(control, ControlFamily::ToolbarItems, nullptr);
    if (!r) return nullptr;
    r->toolbar = ClassNameOf(control) == TOOLBARCLASSNAMEW;
    // Without a key colour the control paints onto the system button face colour, so that colour
    // shows the skin through.
    r->keyColor = keyColor.value_or(GetSysColor(COLOR_BTNFACE));
    ReadFont(control, *r);
    // oldProc is read after RegisterControl has filled it, and the subclass is added last, with
    // the record as its reference data.
    SetPropW(control, kPropTabProc, reinterpret_cast<HANDLE>(r->oldProc));
    AddSubclass(control, TabProc, kTabSubclassId, reinterpret_cast<DWORD_PTR>(r));
    return r;
}

bool IsTabPage(HWND window) {
    HWND parent = window ? GetParent(window) : nullptr;
    return parent && IsTabClass(parent) && !IsControlClass(ClassNameOf(window));
}

void RegisterTabPages(HWND tab) {
    SkinWindow* w = RecordAt(FindOwnerSkinWindow(tab));
    // Container indices are one-based, so 0 means the tab control is not a container and nothing
    // is registered.
    const int index = w ? ContainerIndexOf(*w, tab) : 0;
    if (!index) return;
    // c is a copy, so it stays valid whatever RegisterContainer does to customWindows. The child
    // list is also walked completely before any page is registered.
    const ContainerEntry c = w->customWindows[static_cast<size_t>(index - 1)];
    std::vector<HWND> pages;
    for (HWND child = GetWindow(tab, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsTabPage(child)) pages.push_back(child);
    for (HWND page : pages)
        RegisterContainer(page, c.panelColor, c.opacity);
}

void DrawTabControl(HWND tab, const ContainerEntry& c, BackBuffer& picture) {
    const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    const int selected = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    const TabSide side = SideOf(tab);
    const RECT page = PageRect(tab, side, count);
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(picture);
    Gdiplus::Graphics g(surface.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    std::vector<std::pair<RECT, std::wstring>> labels;
    for (int i = 0; i < count; ++i) {
        const RECT rc = ItemRect(tab, i);
        // Unselected tabs are drawn first and their titles kept for later. Tabs scrolled out of
        // sight report an empty rectangle and are skipped.
        if (i == selected || IsRectEmpty(&rc)) continue;
        DrawUnselectedTab(g, c, rc, side);
        labels.emplace_back(rc, ItemText(tab, i));
    }
    RECT chosen{};
    // With no selection TCM_GETCURSEL gives -1, so chosen stays empty and the frame is drawn
    // whole.
    if (selected >= 0 && selected < count) chosen = SelectedRect(ItemRect(tab, selected), side);
    {
        // The frame stays open where the selected tab meets the page.
        Gdiplus::Region outside(Gdiplus::Rect(chosen.left + 1, chosen.top + 1,
                                              std::max(0L, chosen.right - chosen.left - 2),
                                              std::max(0L, chosen.bottom - chosen.top - 2)));
        if (!IsRectEmpty(&chosen)) g.SetClip(&outside, Gdiplus::CombineModeExclude);
        DrawPageFrame(g, page);
        g.ResetClip();
    }
    if (!IsRectEmpty(&chosen)) {
        DrawSelectedTab(g, tab, c, chosen, side);
        labels.emplace_back(chosen, ItemText(tab, selected));
    }
    // All titles are drawn last, so no tab shape covers a title, and the selected tab's title
    // comes last of all.
    for (const auto& [rc, text] : labels)
        DrawTabText(g, tab, c, picture, rc, side, text);
    // The finished picture is copied into the record, where PaintTabPagePicture reuses it for the
    // pages.
    if (auto* r = ControlRecordAs<TabControlRecord>(tab); r && r->picture.EnsureDib(picture.Width(), picture.Height()))
        BitBlt(r->picture.Dc(), 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
}

void PaintTabPagePicture(HWND page, BackBuffer& out) {
    HWND tab = GetParent(page);
    RECT rc, tabClient;
    GetClientRect(page, &rc);
    GetClientRect(tab, &tabClient);
    // The tab control's kept picture is current until the tab control goes stale.
    const BackBuffer* whole = nullptr;
    SkinWindow* w = RecordAt(FindOwnerSkinWindow(tab));
    const int index = w ? ContainerIndexOf(*w, tab) : 0;
    auto* r = ControlRecordAs<TabControlRecord>(tab);
    // The kept picture is used only while its size matches the tab's client area and the container
    // is neither stale nor resized. Otherwise the container picture is painted afresh.
    if (index && r && r->picture && r->picture.Width() == tabClient.right && r->picture.Height() == tabClient.bottom) {
        const ContainerEntry& c = w->customWindows[static_cast<size_t>(index - 1)];
        if (!c.backgroundStale && !c.sizeChanged) whole = &r->picture;
    }
    BackBuffer fresh;
    if (!whole) {
        PaintContainerPicture(tab, fresh);
        whole = &fresh;
    }
    // When no picture of the tab can be had at all, the page falls back to its own composed
    // background.
    if (!*whole) {
        ComposeControlBackground(page, out);
        return;
    }
    if (!out.EnsureDib(rc.right, rc.bottom)) return;
    POINT at = {0, 0};
    // The page's origin in tab coordinates picks the part to copy: a page at (4,26) in the tab
    // copies from (4,26), at its own size.
    MapWindowPoints(page, tab, &at, 1);
    BitBlt(out.Dc(), 0, 0, rc.right, rc.bottom, whole->Dc(), at.x, at.y, SRCCOPY);
}

void MarkTabControlStale(HWND tab, bool pages) {
    SkinWindow* w = RecordAt(FindOwnerSkinWindow(tab));
    if (!w) return;
    // The tab control's own entry is always marked when it is a container.
    if (int i = ContainerIndexOf(*w, tab)) w->customWindows[static_cast<size_t>(i - 1)].backgroundStale = true;
    if (!pages) return;
    // The page under the old page's controls is drawn again before the new ones show: the
    // window's image there still holds the controls that are going.
    for (HWND child = GetWindow(tab, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (int i = ContainerIndexOf(*w, child)) {
            // Only children that are containers are marked. Their invalidation does not erase, and
            // each repaints from its fresh picture.
            w->customWindows[static_cast<size_t>(i - 1)].backgroundStale = true;
            InvalidateRect(child, nullptr, FALSE);
        }
}

} // namespace moban::skin
