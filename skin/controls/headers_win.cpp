/*
 * Skins column headers, whether they stand alone or belong to a list view. A subclass procedure
 * follows the hot and pressed item from mouse messages and repaints the header from a kept image
 * built over the window's composed background. PaintHeader reads the items once and keeps them
 * until a message that may change them arrives. It builds a key of everything the picture depends
 * on and redraws the cells only when that key, the background or the image changed. In every case
 * it then copies the image to the header and to the window's image. A header inside a list view
 * takes the list view's font.
 */
#include "skin/controls/headers_win.h"

#include <windowsx.h>

#include <algorithm>
#include <functional>

#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/glass_controls_win.h"
#include "skin/font_face_win.h"

namespace moban::skin {

namespace {

constexpr int kItemTextMax = 260;
constexpr int kTextMargin = 6;

// SwitchOn is the transparency switch that sets how opaque each cell's white veil is. SkinOn is
// true only for the value 1; any other value makes the subclass pass every message on unchanged.
bool SwitchOn() { return Engine().globals.controlTransparency != 0; }
bool SkinOn() { return Engine().globals.skinControlsEnabled == 1; }

Gdiplus::Color Theme(int opacity) { return Gdiplus::Color(ArgbFromColorref(Engine().globals.themeColor, opacity)); }
Gdiplus::Color White(int opacity) { return Gdiplus::Color(static_cast<BYTE>(opacity), 255, 255, 255); }
Gdiplus::Color Black(int opacity) { return Gdiplus::Color(static_cast<BYTE>(opacity), 0, 0, 0); }

// The record's defaults stay for anything the font does not give: with no font, an empty face or a
// zero height they are kept. A negative lfHeight is taken as its absolute value in pixels, so -12
// gives 12. Weights from FW_SEMIBOLD (600) up count as bold.
void TakeFont(HeaderRecord& r, HWND from) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(from, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    if (!font || !GetObjectW(font, sizeof lf, &lf)) return;
    if (lf.lfFaceName[0]) r.fontFace = lf.lfFaceName;
    if (lf.lfHeight) r.fontSize = static_cast<float>(std::abs(lf.lfHeight));
    r.fontStyle =
        (lf.lfWeight >= FW_SEMIBOLD ? Gdiplus::FontStyleBold : 0) | (lf.lfItalic ? Gdiplus::FontStyleItalic : 0);
}

// Left justification, and anything not right or centre, draws near.
Gdiplus::StringAlignment AlignmentOf(int format) {
    switch (format & HDF_JUSTIFYMASK) {
    case HDF_RIGHT: return Gdiplus::StringAlignmentFar;
    case HDF_CENTER: return Gdiplus::StringAlignmentCenter;
    default: return Gdiplus::StringAlignmentNear;
    }
}

struct ItemLook {
    bool hot = false, pressed = false;
};

void DrawCell(Gdiplus::Graphics& g, const RECT& rc, ItemLook look) {
    const int x = rc.left, y = rc.top, w = rc.right - rc.left, h = rc.bottom - rc.top;
    // The veil uses the control alpha when the transparency switch is on; otherwise it is opaque
    // white that hides the skin.
    Gdiplus::SolidBrush veil(White(SwitchOn() ? Engine().globals.controlAlpha : 255));
    g.FillRectangle(&veil, x, y, w, h);
    // The gradients run from the top edge to one pixel past the bottom so the last row
    // takes the end colour, not a repeat of the first.
    const Gdiplus::Point top(x, y - 1), bottom(x, y + h + 1);
    // A hot cell runs from light white to a strong theme tint; a plain one runs from a faint tint
    // to a fainter one.
    Gdiplus::LinearGradientBrush glass(top, bottom, look.hot ? White(80) : Theme(60),
                                       look.hot ? Theme(120) : Theme(10));
    g.FillRectangle(&glass, x, y, w, h);
    if (look.pressed) {
        // A pressed cell is darkened further, from a theme tint to translucent black.
        Gdiplus::LinearGradientBrush press(top, bottom, Theme(60), Black(30));
        g.FillRectangle(&press, x, y, w, h);
    }
    // Each cell gets a one-pixel separator on its right edge, dark at the top and fading to light.
    Gdiplus::LinearGradientBrush separatorInk(top, bottom, Black(60), White(50));
    Gdiplus::Pen separator(&separatorInk, 1);
    g.DrawLine(&separator, float(rc.right) - 0.5f, float(y), float(rc.right) - 0.5f, float(y + h));
}

// The text is black, on one line, vertically centred and ellipsed. Nothing is drawn for empty
// text, or for a box that the margins and icon squeeze to no width.
void DrawItemText(Gdiplus::Graphics& g, const HeaderRecord& r, const std::wstring& text, const RECT& box, int format) {
    if (text.empty() || box.right <= box.left) return;
    std::unique_ptr<Gdiplus::FontFamily> family = DrawableFamily(r.fontFace);
    Gdiplus::Font font(family.get(), r.fontSize, r.fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat layout;
    layout.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsLineLimit);
    layout.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    layout.SetAlignment(AlignmentOf(format));
    layout.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush ink(Black(255));
    const Gdiplus::RectF area(float(box.left), float(box.top), float(box.right - box.left),
                              float(box.bottom - box.top));
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, area, &layout, &ink);
}

// The icon of an item at its natural size, vertically centred, after the bitmap margin.
// Returns the room it takes from the text.
int DrawItemIcon(HWND header, HDC dc, const HDITEMW& item, const RECT& rc) {
    // There is no icon when the item lacks HDF_IMAGE, the header has no image list or the icon
    // size cannot be read. For example, with margin 3 and 16-pixel icons the icon is drawn at
    // rc.left + 3, or at rc.right - 19 on the right, and 19 is returned.
    if (!(item.fmt & HDF_IMAGE)) return 0;
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_GETIMAGELIST, 0, 0));
    int cx = 0, cy = 0;
    if (!images || !ImageList_GetIconSize(images, &cx, &cy)) return 0;
    const int margin = static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0));
    const bool right = (item.fmt & HDF_BITMAP_ON_RIGHT) != 0;
    const int x = right ? rc.right - margin - cx : rc.left + margin;
    ImageList_Draw(images, item.iImage, dc, x, rc.top + (rc.bottom - rc.top - cy) / 2, ILD_TRANSPARENT);
    return margin + cx;
}

// Each move asks again for WM_MOUSELEAVE and records this header as the window's hovered control,
// with its hot item. It repaints when the hot item changed while no button is held. It also
// repaints when the mouse reaches a resize zone or empty space (hot 0) while a cell still shows as
// hot, even during a drag.
void OnMouseMove(HWND hwnd, HeaderRecord& r, int x) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&track);
    SkinWindow* w = RecordAt(r.windowIndex);
    if (w) w->controlHover = r.listIndex;
    r.mouseOver = true;
    r.hotItem = HeaderItemAt(hwnd, x);
    if (w) w->controlHoverFamily = kLastHoveredHeader;
    if (r.hotItem >= 1 && r.hotItem != r.paintedHotItem && !r.mouseDown) {
        PaintHeader(hwnd);
    } else if (r.hotItem == 0 && r.paintedHotItem != 0) {
        PaintHeader(hwnd);
    }
    if (w) w->controlHover2 = w->controlHover;
}

// Leaving clears the hot item and repaints, so no cell stays tinted.
void OnMouseLeave(HWND hwnd, HeaderRecord& r) {
    if (SkinWindow* w = RecordAt(r.windowIndex)) w->controlHover2 = 0;
    r.mouseOver = false;
    r.hotItem = 0;
    PaintHeader(hwnd);
}

// Messages after which the header's items are what they were: they only ask or draw. Any
// other may add, remove, resize (a drag of a divider) or rename an item.
bool LeavesItemsAlone(UINT msg) {
    if (OnlyAsksOrDraws(msg)) return true;
    switch (msg) {
    // WM_MOUSELEAVE changes only the hot item, which the key compares, and never the items
    // themselves.
    case WM_MOUSELEAVE:
    case HDM_GETITEMCOUNT:
    case HDM_GETITEMRECT:
    case HDM_GETITEMA:
    case HDM_GETITEMW:
    case HDM_GETIMAGELIST:
    case HDM_GETBITMAPMARGIN:
    case HDM_GETORDERARRAY:
    case HDM_GETUNICODEFORMAT:
    case HDM_HITTEST: return true;
    }
    return false;
}

// Every message is passed on to the header afterwards, except WM_PAINT without a DC and
// WM_ERASEBKGND. The skin paints the whole client area, so the erase only sets transparent mode
// and reports itself done.
LRESULT HeaderMessage(HWND hwnd, HeaderRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
    if (!r || !SkinOn()) return CallNextSubclass(hwnd, msg, wp, lp);
    switch (msg) {
    // The header's place in the window's image is part of the key, so a move leads to a redraw
    // over the new background.
    case WM_MOVE: PaintHeader(hwnd); break;
    case WM_PAINT: {
        // A WM_PAINT that brings its own DC in wp is left to the header's own painting.
        if (wp) break;
        PaintDc paint(hwnd);
        PaintHeader(hwnd, paint.Get());
        return 0;
    }
    case WM_ERASEBKGND: SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT); return 1;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, *r, GET_X_LPARAM(lp)); break;
    case WM_LBUTTONDOWN:
        // The pressed item is whichever item is hot at the press; it is cleared on release. No
        // repaint is asked for here.
        r->mouseDown = true;
        r->pressedItem = r->hotItem;
        break;
    case WM_LBUTTONUP:
        r->mouseDown = false;
        r->pressedItem = 0;
        break;
    case WM_MOUSELEAVE: OnMouseLeave(hwnd, *r); break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    HeaderRecord* r = RecordFromRef<HeaderRecord>(ref);
    // With no record, or on WM_NCDESTROY, the item bookkeeping is skipped. Otherwise any message
    // not in LeavesItemsAlone drops the kept items, so the next paint reads them again.
    if (!r || msg == WM_NCDESTROY) return HeaderMessage(hwnd, r, msg, wp, lp);
    return HandleForgetting(r->itemsKnown, LeavesItemsAlone(msg), [&] { return HeaderMessage(hwnd, r, msg, wp, lp); });
}

void ReadItems(HWND header, HeaderRecord& r) {
    // Reads each item's rectangle, text (up to 260 characters), format and image index. A failed
    // HDM_GETITEMRECT leaves an empty place, which the paint skips unless it belongs to the last
    // item, which is stretched.
    r.items.clear();
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        HeaderRecord::Item it;
        if (!SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it.place)))
            it.place = {};
        wchar_t text[kItemTextMax + 1] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
        item.pszText = text;
        item.cchTextMax = kItemTextMax;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        it.text = text;
        // Only the hash of the text goes into the key, so that a renamed item changes the key.
        it.textHash = static_cast<long>(std::hash<std::wstring>{}(it.text));
        it.format = item.fmt;
        it.image = item.iImage;
        r.items.push_back(std::move(it));
    }
    r.itemsKnown = true;
}

// Everything the picture is drawn from but the items' texts, which are compared apart.
std::vector<long> DrawnFrom(HWND header, const HeaderRecord& r, const RECT& client, LONG parentRight) {
    const SkinGlobalState& g = Engine().globals;
    const PlaceInImage place = PlaceInImageOf(r);
    // fontSize times 16 keeps sixteenths of a pixel as a whole number: 12.5 becomes 200.
    std::vector<long> key = {client.right,
                             client.bottom,
                             parentRight,
                             place.at.x,
                             place.at.y,
                             place.background,
                             r.hotItem,
                             r.pressedItem,
                             static_cast<long>(g.themeColor),
                             g.controlTransparency,
                             g.controlAlpha,
                             static_cast<long>(r.fontSize * 16),
                             r.fontStyle,
                             static_cast<long>(r.items.size())};
    // Seven numbers per item follow the fourteen fixed ones, so a header with 3 items gives a key
    // of 35 numbers.
    for (const HeaderRecord::Item& it : r.items)
        key.insert(key.end(),
                   {it.place.left, it.place.top, it.place.right, it.place.bottom, it.format, it.image, it.textHash});
    return key;
}

// fontSource is the header itself or its list view. When RegisterControl returns no record, no
// font is taken.
void InstallHeader(HWND header, HWND fontSource) {
    auto* r = RegisterControl<HeaderRecord>(header, ControlFamily::Headers, HeaderProc);
    if (r) TakeFont(*r, fontSource);
}

} // namespace

HeaderRecord* HeaderRecordOf(HWND header) { return ControlRecordAs<HeaderRecord>(header); }

// Each item's rectangle is tested in turn. For an item from 0 to 100, x from 5 to 94 hits it; the
// 5 pixels at each side are resize zones.
int HeaderItemAt(HWND header, int x) {
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT rc{};
        if (!SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rc))) continue;
        if (x >= rc.left + kHeaderResizeZone && x < rc.right - kHeaderResizeZone) return i + 1;
    }
    return 0;
}

void PaintHeader(HWND header, HDC dc) {
    HeaderRecord* r = HeaderRecordOf(header);
    if (!r) return;
    RECT client;
    GetClientRect(header, &client);
    // The last item reaches the right edge of the parent's client area.
    RECT parent{};
    // Mapping the parent's client rectangle into header coordinates turns parent.right into an x
    // that can be compared with the item rectangles.
    GetClientRect(GetParent(header), &parent);
    MapWindowPoints(GetParent(header), header, reinterpret_cast<POINT*>(&parent), 2);
    if (!r->itemsKnown) ReadItems(header, *r);
    std::vector<long> key = DrawnFrom(header, *r, client, parent.right);
    ControlEntry* entry = EntryOfRecord(*r);
    // The entry's stale flag is taken here and cleared when the picture is redrawn over the new
    // background.
    const bool backgroundChanged = entry && entry->backgroundStale;
    // The same items over the same background look the same: only the copies below are made.
    if (!r->image || backgroundChanged || key != r->drawnFrom) {
        if (entry) entry->backgroundStale = false;
        r->drawnFrom = std::move(key);
        ComposeControlBackground(header, r->image);
        // When no background can be composed, the key is cleared so the next paint tries again,
        // and nothing is copied.
        if (!r->image) {
            r->drawnFrom.clear();
            return;
        }
        const int count = static_cast<int>(r->items.size());
        for (int i = 0; i < count; ++i) {
            const HeaderRecord::Item& it = r->items[static_cast<size_t>(i)];
            RECT rc = it.place;
            // For example, if the last item ends at 300 in a parent 400 wide, that cell is drawn
            // to 400 and fills the space past the columns.
            if (i == count - 1) rc.right = std::max(rc.right, parent.right);
            if (rc.right <= rc.left) continue;
            const ItemLook look{i + 1 == r->hotItem, i + 1 == r->pressedItem};
            {
                std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(r->image);
                Gdiplus::Graphics g(surface.get());
                DrawCell(g, rc, look);
            }
            HDITEMW item{};
            item.fmt = it.format;
            item.iImage = it.image;
            const int icon = DrawItemIcon(header, r->image.Dc(), item, rc);
            RECT box = {rc.left + kTextMargin, rc.top, rc.right - kTextMargin, rc.bottom};
            // The icon's room comes off the side the icon sits on. With margin 3 and a 16-pixel
            // icon on the left, the text starts at rc.left + 6 + 19.
            if (icon && (it.format & HDF_BITMAP_ON_RIGHT)) box.right -= icon;
            else box.left += icon;
            std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(r->image);
            Gdiplus::Graphics g(surface.get());
            DrawItemText(g, *r, it.text, box, it.format);
        }
    }
    // paintedHotItem is updated even when nothing was redrawn, so OnMouseMove compares with what
    // the screen shows.
    r->paintedHotItem = r->hotItem;
    if (dc) {
        BitBlt(dc, 0, 0, client.right, client.bottom, r->image.Dc(), 0, 0, SRCCOPY);
    } else {
        WindowDc own(header);
        BitBlt(own.Get(), 0, 0, client.right, client.bottom, r->image.Dc(), 0, 0, SRCCOPY);
    }
    // The same image also goes into the window's image, so the composed window matches the header.
    CommitUnlessHeld(*r, r->image);
}

void InstallHeaders(SkinWindow&, HWND parent) {
    if (!SkinOn()) return;
    // Only direct children are examined. A list view's header is skinned with the list view's
    // font.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring name = ClassNameOf(child);
        if (name == L"SysHeader32") InstallHeader(child, child);
        else if (name == L"SysListView32")
            if (HWND header = ListView_GetHeader(child)) InstallHeader(header, child);
    }
}

} // namespace moban::skin
