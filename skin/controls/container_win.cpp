/*
 * Takes over the painting of group boxes, tab controls, tab pages and inset panels registered as
 * containers in a skinned window's list. InstallContainer sorts an entry into its kind, reads its
 * font, installs the child control families, then subclasses the handle with ContainerProc.
 * ContainerProc sets the entry's backgroundStale and sizeChanged flags on move, size, erase and
 * show messages. Paint uses those flags and the window image to choose between building a new
 * picture with PaintContainerPicture and copying the finished panel from the window's image. Each
 * message looks the entry up again by handle, because the list can grow and move.
 */
#include "skin/controls/container_win.h"

#include <string>

#include "skin/font_face_win.h"
#include "services/window_text_win.h"
#include "skin/controls/buttons_win.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/tab_controls_win.h"

namespace moban::skin {

namespace {

// AddSubclass and RemoveSubclass both get this id, so the removal at WM_NCDESTROY finds this same
// subclass.
constexpr UINT_PTR kContainerSubclassId = 0x534B4354 + 1;

// The entry of a container; null once it was let go.
ContainerEntry* EntryOf(HWND container, SkinWindow** window = nullptr) {
    // The entry's window index comes back through `index`; the window is looked up only when an
    // entry was found.
    int index = 0;
    ContainerEntry* c = FindContainerEntry(container, &index);
    if (c && window) *window = RecordAt(index);
    return c;
}

bool IsGroupBox(HWND control) {
    return ClassNameOf(control) == L"Button" &&
           (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == static_cast<LONG>(BS_GROUPBOX);
}

void DrawGroupFrame(const ContainerEntry& c, HWND container, BackBuffer& picture, const BackBuffer& ground) {
    const int W = picture.Width(), H = picture.Height();
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(picture);
    Gdiplus::Graphics g(surface.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::GraphicsPath outer, inner;
    // The frame starts at y=5 so the caption, drawn from y=1, sits across its top line. For W=100,
    // H=50 the outer path spans 0,5 to 99,49 and the inner one 1,6 to 98,48.
    AddRoundRect(outer, 0, 5, float(W - 1), float(H - 6), 5);
    AddRoundRect(inner, 1, 6, float(W - 3), float(H - 8), 3);
    Gdiplus::Pen dark(Gdiplus::Color(40, 0, 0, 0)), light(Gdiplus::Color(90, 255, 255, 255));
    g.DrawPath(&dark, &outer);
    g.DrawPath(&light, &inner);
    const std::wstring text = WindowText(container);
    if (text.empty()) return;
    const std::unique_ptr<Gdiplus::FontFamily> family = DrawableFamily(c.fontFace);
    Gdiplus::Font font(family.get(), float(c.fontSize), c.fontStyle, Gdiplus::UnitPixel);
    Gdiplus::RectF measured;
    g.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, Gdiplus::PointF(0, 0), &measured);
    // Rounded to the nearest pixel: a measured width of 59.6 gives 60.
    const int textWidth = static_cast<int>(measured.Width + 0.5f);
    const LONG align = GetWindowLongW(container, GWL_STYLE) & BS_CENTER;
    // BS_CENTER combines BS_LEFT and BS_RIGHT, so the masked value is centre, right, or left/none.
    // For W=200 and a 60-pixel caption, x is 70 centred, 130 right-aligned and 10 otherwise.
    const int x = align == BS_CENTER ? (W - textWidth) / 2 : align == BS_RIGHT ? W - textWidth - 10 : 10;
    // The cleared strip is three pixels taller than the font's pixel size, enough to cover the
    // frame lines under the glyphs.
    const int boxHeight = c.fontSize + 3;
    // The frame line must not run through the caption.
    BitBlt(picture.Dc(), x, 1, textWidth, boxHeight, ground.Dc(), x, 1, SRCCOPY);
    Gdiplus::SolidBrush brush(Gdiplus::Color(ArgbFromColorref(ControlTextColor(container))));
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, Gdiplus::PointF(float(x), 1), &brush);
}

void DrawInsetFrame(BackBuffer& picture) {
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(picture);
    Gdiplus::Graphics g(surface.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::GraphicsPath outer, inner;
    AddRoundRect(outer, 0, 0, float(picture.Width() - 1), float(picture.Height() - 1), 5);
    AddRoundRect(inner, 1, 1, float(picture.Width() - 3), float(picture.Height() - 3), 5);
    Gdiplus::Pen dark(Gdiplus::Color(40, 0, 0, 0)), light(Gdiplus::Color(100, 255, 255, 255));
    g.DrawPath(&dark, &outer);
    g.DrawPath(&light, &inner);
}

// Asks each shown see-through child to repaint now, so it draws over the fresh blit before the
// next message.
void RepaintSeeThroughChildren(HWND container) {
    for (HWND child = GetWindow(container, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsVisibleStyle(child) && IsTransparentEx(child)) {
            InvalidateRect(child, nullptr, TRUE);
            UpdateWindow(child);
        }
}

void Paint(HWND container, ContainerEntry& c, SkinWindow& w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(container, &ps);
    // A new picture is needed when something moved, resized or was shown, or when no window image
    // exists to copy from.
    if (c.backgroundStale || c.sizeChanged || !w.composite) {
        BackBuffer picture;
        PaintContainerPicture(container, picture);
        c.backgroundStale = false;
        c.sizeChanged = false;
        if (picture) {
            // Stored in the window's image, so the next clean repaint and the see-through children
            // find the new panel there.
            CommitToWindowCache(container, picture.Dc());
            ChildlessDc target(container, dc);
            BitBlt(target.Get(), 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
        }
        EndPaint(container, &ps);
        return;
    }
    // Clean: the window's image already holds the finished panel.
    PaintContainerFromWindowImage(container, w, dc);
    EndPaint(container, &ps);
    // Only see-through children the blit went over need drawing again: with transparency on
    // every shown child is left out of it, and a container that clips its children never
    // draws over one.
    const bool clipped = (GetWindowLongW(container, GWL_STYLE) & WS_CLIPCHILDREN) != 0;
    if (!clipped && !Engine().globals.controlTransparency) RepaintSeeThroughChildren(container);
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    SkinWindow* w = nullptr;
    ContainerEntry* c = EntryOf(hwnd, &w);
    switch (msg) {
    case WM_MOVE:
        // Only panels the skin draws care about a move; others keep the system's painting.
        if (c && c->drawPanel) {
            c->backgroundStale = true;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    case WM_SIZE:
        if (c) {
            c->backgroundStale = true;
            // The comparison runs before the stored size is overwritten; LOWORD and HIWORD hold
            // the new client width and height.
            c->sizeChanged = c->width != LOWORD(lp) || c->height != HIWORD(lp);
            c->width = LOWORD(lp);
            c->height = HIWORD(lp);
        }
        break;
    case WM_PAINT:
        if (!c || !c->drawPanel || !w) break;
        Paint(hwnd, *c, *w);
        return 0;
    case WM_ERASEBKGND:
        if (!c || !c->drawPanel) break;
        // While the window is being sized but not moved, an erase marks the picture stale. It
        // never clears a flag that is already set.
        if (!c->backgroundStale) c->backgroundStale = w && w->sizing && !w->moving;
        SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        return 1;
    case WM_SHOWWINDOW:
        // A nonzero wParam means the window is being shown, not hidden.
        if (c && c->drawPanel && wp) c->backgroundStale = true;
        break;
    case WM_WINDOWPOSCHANGING: MarkContainerDirty(hwnd); break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        LRESULT answer = 0;
        // Skinned children answer their own notifications and colour requests first. If the
        // handler destroyed this window, the message is not passed on.
        if (AnswerChildMessage(hwnd, msg, wp, lp, &answer)) return answer;
        if (!IsWindow(hwnd)) return 0;
        break;
    }
    case WM_NCDESTROY:
        if (c) *c = ContainerEntry{}; // the entry stays, so later entries keep their numbers
        // Removed here so no later message reaches ContainerProc for a handle whose entry was
        // reset.
        RemoveSubclass(hwnd, ContainerProc, kContainerSubclassId);
        break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

} // namespace

// Maps the container's client origin into the skinned window's client coordinates, then copies
// that rectangle of the composite image.
void PaintContainerFromWindowImage(HWND container, SkinWindow& w, HDC dc) {
    if (!w.composite) return;
    POINT origin = {0, 0};
    MapWindowPoints(container, w.window, &origin, 1);
    RECT rc;
    GetClientRect(container, &rc);
    ChildlessDc target(container, dc);
    BitBlt(target.Get(), 0, 0, rc.right, rc.bottom, w.composite.Dc(), origin.x, origin.y, SRCCOPY);
}

void PaintContainerPicture(HWND container, BackBuffer& out) {
    ContainerEntry* c = EntryOf(container);
    if (!c) return;
    // A plain tab page is drawn by the tab code instead of as a panel.
    if (c->kind == ContainerKind::Other && IsTabPage(container)) {
        PaintTabPagePicture(container, out);
        return;
    }
    ComposeControlBackground(container, out, c->inset, c->inset > 0, 5 * c->inset, c->inset == 0);
    if (!out) return;
    if (c->kind == ContainerKind::GroupBox) {
        // An unframed copy of the background, from which DrawGroupFrame restores the strip behind
        // the caption.
        BackBuffer ground;
        if (!ground.EnsureDib(out.Width(), out.Height())) return;
        BitBlt(ground.Dc(), 0, 0, out.Width(), out.Height(), out.Dc(), 0, 0, SRCCOPY);
        DrawGroupFrame(*c, container, out, ground);
    } else if (c->kind == ContainerKind::TabControl) {
        DrawTabControl(container, *c, out);
    } else if (c->kind == ContainerKind::Other && c->inset) {
        DrawInsetFrame(out);
    }
}

void InstallContainer(SkinWindow& w, int entryIndex) {
    // entryIndex is 1-based, so 0 and anything past the list's size are refused.
    if (entryIndex < 1 || entryIndex > static_cast<int>(w.customWindows.size())) return;
    HWND handle = w.customWindows[static_cast<size_t>(entryIndex - 1)].handle;
    {
        ContainerEntry& c = w.customWindows[static_cast<size_t>(entryIndex - 1)];
        if (IsGroupBox(handle)) {
            c.kind = ContainerKind::GroupBox;
            c.drawPanel = true;
        } else if (c.tab || ClassNameOf(handle) == WC_TABCONTROLW) {
            c.tab = true;
            c.kind = ContainerKind::TabControl;
            c.drawPanel = true;
        } else if (IsTabPage(handle)) {
            c.drawPanel = true;
        }
        if (auto font = reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0))) {
            LOGFONTW lf = {};
            if (GetObjectW(font, sizeof lf, &lf)) {
                c.fontFace = lf.lfFaceName;
                // A negative lfHeight is the character height and is used as its absolute value,
                // so -12 gives 12. A positive one is taken as is, and zero falls back to 12.
                c.fontSize = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight : 12;
                c.fontStyle = (lf.lfWeight >= FW_BOLD ? Gdiplus::FontStyleBold : 0) |
                              (lf.lfItalic ? Gdiplus::FontStyleItalic : 0);
            }
        }
        c.backgroundStale = true;
        // Records the procedure the window had before the skin subclassed it.
        SetPropW(handle, kPropProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(handle, GWLP_WNDPROC)));
    }
    // The installers may register more containers and grow the list: no reference is held.
    InstallControlFamilies(w, handle);
    // Copied by value after the installers ran, since they may have reallocated the list.
    const ContainerEntry c = w.customWindows[static_cast<size_t>(entryIndex - 1)];
    // Under the container's procedure, which draws the whole tab control.
    const bool tabControl = c.kind == ContainerKind::TabControl;
    if (tabControl) InstallTabEntry(handle, c.keyColor ? std::optional<COLORREF>(c.keyColor) : std::nullopt);
    AddSubclass(handle, ContainerProc, kContainerSubclassId, 0);
    if (tabControl) RegisterTabPages(handle);
    // What the system drew before the registration goes.
    if (c.drawPanel) InvalidateRect(handle, nullptr, FALSE);
}

} // namespace moban::skin
