/*
 * Paints a skinned toolbar from a cached picture. PaintToolbar reads the shown buttons, the hot
 * index and the font into the TabControlRecord once, and keeps them until buttonsKnown is cleared.
 * It then builds a key of everything the picture depends on and redraws only when that key
 * changes, the entry's background is stale or there is no picture yet. A redraw composes the
 * background, draws separators, plates and drop arrows with GDI+, and then the button faces with
 * GDI into the same pixels. The picture is then copied to the screen and committed to the window's
 * image.
 */
#include "skin/controls/toolbars_win.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/gdi_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/glass_controls_win.h"

namespace moban::skin {

namespace {

// Corner radius of a button plate, in pixels.
constexpr int kCorner = 5;

Gdiplus::Color Argb(COLORREF color, int opacity = 255) { return Gdiplus::Color(ArgbFromColorref(color, opacity)); }

// The plate's gradient, from the colour at its top edge to the colour at its bottom edge.
struct ButtonLook {
    Gdiplus::Color top, bottom;
};

// The plate under a button in a state, or none for a plain button.
bool PlateOf(const TBBUTTON& b, bool hot, ButtonLook& look) {
    const COLORREF theme = Engine().globals.themeColor;
    // A disabled button never gets a plate, even when it is pressed, checked or hot.
    if (!(b.fsState & TBSTATE_ENABLED)) return false;
    // Pressed or checked is tested before hot, so a pressed button under the mouse takes the
    // stronger theme bottom (opacity 60) rather than the hot one (16).
    if (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) {
        look = {Gdiplus::Color(10, 255, 255, 255), Argb(theme, 60)};
        return true;
    }
    if (hot) {
        look = {Gdiplus::Color(100, 255, 255, 255), Argb(theme, 16)};
        return true;
    }
    return false;
}

// An etched groove: a dark line with a light line one pixel beside it.
void DrawSeparator(Gdiplus::Graphics& g, const RECT& rc) {
    Gdiplus::Pen dark(Gdiplus::Color(60, 0, 0, 0)), light(Gdiplus::Color(100, 255, 255, 255));
    // A rect no wider than tall, such as 8x22, is drawn as a vertical line at its middle x, inset
    // 3 at the top and 4 at the bottom. A wider rect is drawn as a horizontal line instead.
    if (rc.right - rc.left <= rc.bottom - rc.top) {
        const int x = (rc.left + rc.right) / 2;
        g.DrawLine(&dark, x, int(rc.top) + 3, x, int(rc.bottom) - 4);
        g.DrawLine(&light, x + 1, int(rc.top) + 3, x + 1, int(rc.bottom) - 4);
    } else {
        const int y = (rc.top + rc.bottom) / 2;
        g.DrawLine(&dark, int(rc.left) + 3, y, int(rc.right) - 4, y);
        g.DrawLine(&light, int(rc.left) + 3, y + 1, int(rc.right) - 4, y + 1);
    }
}

void DrawPlate(Gdiplus::Graphics& g, const RECT& rc, const ButtonLook& look) {
    // Width and height are one less so the 1-pixel edge stays inside the button's rect. A button
    // under 2 pixels either way gets no plate.
    const int w = rc.right - rc.left - 1, h = rc.bottom - rc.top - 1;
    if (w < 2 || h < 2) return;
    Gdiplus::GraphicsPath plate;
    AddRoundRectInt(plate, rc.left, rc.top, w, h, kCorner);
    // The gradient starts one pixel above the rect and ends one below, so the plate's own edges
    // fall just inside the two end colours.
    Gdiplus::LinearGradientBrush fill(Gdiplus::Point(0, int(rc.top) - 1), Gdiplus::Point(0, int(rc.bottom) + 1),
                                      look.top, look.bottom);
    g.FillPath(&fill, &plate);
    Gdiplus::Pen edge(Argb(Engine().globals.themeColor, 80));
    g.DrawPath(&edge, &plate);
}

void DrawDropArrow(Gdiplus::Graphics& g, const RECT& rc, bool enabled) {
    // A downward triangle 6 wide and 3 tall, centred 7 pixels in from the right edge and halfway
    // down.
    const float cx = float(rc.right) - 7, cy = float(rc.top + rc.bottom) / 2;
    const Gdiplus::PointF arrow[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    Gdiplus::SolidBrush ink(enabled ? Gdiplus::Color(200, 0, 0, 0) : Gdiplus::Color(120, 96, 96, 96));
    g.FillPolygon(&ink, arrow, 3);
}

std::wstring ButtonText(HWND toolbar, const TBBUTTON& b) {
    // The first call passes no buffer and gets the length without the terminator. The second call
    // fills a buffer with room for the terminator, which resize then drops. A result of zero or
    // less gives an empty string.
    const LRESULT length = SendMessageW(toolbar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(b.idCommand), 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(toolbar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(b.idCommand), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The image and the text of a button (GDI, as the toolbar itself draws them): the text under
// the image, or beside it for a list toolbar.
void DrawFace(HWND toolbar, HDC dc, const TBBUTTON& b, RECT rc, bool pressed) {
    const bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
    const bool list = (GetWindowLongW(toolbar, GWL_STYLE) & TBSTYLE_LIST) != 0;
    // Dropdown buttons give up 12 pixels on the right to the arrow, so the image and text centre
    // in what is left.
    if (b.fsStyle & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) rc.right -= 12;
    if (pressed) OffsetRect(&rc, 1, 1);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0));
    int iw = 0, ih = 0;
    // The image is drawn only with an image list, a non-negative index and a readable icon size.
    // Otherwise iw and ih are zeroed so the text gets the whole box.
    if (images && b.iBitmap >= 0 && ImageList_GetIconSize(images, &iw, &ih)) {
        // For a 40-wide rect at left 0 with a 16-pixel image, the non-list x is (0+40-16)/2 = 12.
        // A list toolbar instead puts the image 3 pixels from the left, centred vertically.
        const int x = list ? rc.left + 3 : (rc.left + rc.right - iw) / 2;
        const int y = list ? (rc.top + rc.bottom - ih) / 2 : rc.top + 3;
        ImageList_DrawEx(images, b.iBitmap, dc, x, y, 0, 0, CLR_NONE, CLR_NONE,
                         enabled ? ILD_TRANSPARENT : ILD_TRANSPARENT | ILD_BLEND50);
    } else {
        iw = ih = 0;
    }
    const std::wstring text = ButtonText(toolbar, b);
    if (text.empty()) return;
    RECT box = rc;
    // The text starts 6 pixels past the image in a list toolbar, or 3 pixels below it otherwise.
    if (ih && list) box.left += iw + 6;
    else if (ih) box.top += ih + 3;
    const COLORREF color = ControlTextColor(toolbar, !enabled);
    auto font = reinterpret_cast<HFONT>(SendMessageW(toolbar, WM_GETFONT, 0, 0));
    // The toolbar's own font is used, or the stock DEFAULT_GUI_FONT when it has none.
    Selection selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | (list ? DT_LEFT | DT_VCENTER : DT_CENTER | DT_TOP));
}

// The buttons that show, with their places.
std::vector<std::pair<TBBUTTON, RECT>> ShownButtons(HWND toolbar) {
    std::vector<std::pair<TBBUTTON, RECT>> shown;
    const int count = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        RECT rc{};
        // A button keeps its place only when it can be read, is not hidden and has a readable
        // rect. Every other index gets an empty RECT, which painting skips with IsRectEmpty.
        if (SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)) &&
            !(b.fsState & TBSTATE_HIDDEN) &&
            SendMessageW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rc)))
            shown.emplace_back(b, rc);
        else shown.emplace_back(TBBUTTON{}, RECT{}); // keeps the indexes TB_GETHOTITEM names
    }
    return shown;
}

} // namespace

void InstallFirstToolbar(SkinWindow& w, HWND parent) {
    // The children are walked in Z order. The loop stops at the first toolbar-class child whether
    // or not InstallTabEntry succeeds, and only a returned record makes it a container.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassNameOf(child) != TOOLBARCLASSNAMEW) continue;
        if (InstallTabEntry(child)) RegisterContainer(child);
        return;
    }
}

namespace {

// Everything the toolbar's picture is drawn from: its buttons, the hot one, its place over
// the window's background and the colours and font the faces take.
std::vector<long> DrawnFrom(HWND toolbar, const TabControlRecord& r,
                            const std::vector<std::pair<TBBUTTON, RECT>>& buttons, int hot) {
    RECT client;
    GetClientRect(toolbar, &client);
    const PlaceInImage place = PlaceInImageOf(r);
    // Twelve fixed values come first, then nine per button, so three buttons give a 39-long key. A
    // change in any one of them redraws the picture.
    std::vector<long> key = {client.right,
                             client.bottom,
                             place.at.x,
                             place.at.y,
                             place.background,
                             hot,
                             static_cast<long>(Engine().globals.themeColor),
                             static_cast<long>(ControlTextColor(toolbar, false)),
                             static_cast<long>(ControlTextColor(toolbar, true)),
                             static_cast<long>(r.buttonFont),
                             static_cast<long>(GetWindowLongW(toolbar, GWL_STYLE)),
                             static_cast<long>(buttons.size())};
    for (const auto& [b, rc] : buttons)
        key.insert(key.end(), {rc.left, rc.top, rc.right, rc.bottom, b.iBitmap, b.idCommand, b.fsState, b.fsStyle,
                               static_cast<long>(b.iString)});
    return key;
}

} // namespace

void PaintToolbar(HWND toolbar, TabControlRecord& r, HDC target) {
    // TB_GETHOTITEM names an index into the same list, which is why ShownButtons keeps
    // placeholders for skipped buttons.
    if (!r.buttonsKnown) {
        r.buttons = ShownButtons(toolbar);
        r.hotButton = static_cast<int>(SendMessageW(toolbar, TB_GETHOTITEM, 0, 0));
        r.buttonFont = static_cast<LONG_PTR>(SendMessageW(toolbar, WM_GETFONT, 0, 0));
        r.buttonsKnown = true;
    }
    const std::vector<std::pair<TBBUTTON, RECT>>& buttons = r.buttons;
    const int hot = r.hotButton;
    std::vector<long> key = DrawnFrom(toolbar, r, buttons, hot);
    ControlEntry* entry = EntryOfRecord(r);
    BackBuffer& picture = r.picture;
    // The same buttons over the same background look the same: only the copies below are made.
    if (!picture || (entry && entry->backgroundStale) || key != r.drawnFrom) {
        if (entry) entry->backgroundStale = false;
        // The key is stored before composing. If composing yields no picture, the key is cleared
        // so the next paint tries again instead of matching the key.
        r.drawnFrom = std::move(key);
        ComposeControlBackground(toolbar, picture);
        if (!picture) {
            r.drawnFrom.clear();
            return;
        }
        {
            std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(picture);
            Gdiplus::Graphics g(surface.get());
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            for (size_t i = 0; i < buttons.size(); ++i) {
                const auto& [b, rc] = buttons[i];
                if (IsRectEmpty(&rc)) continue;
                if (b.fsStyle & BTNS_SEP) {
                    DrawSeparator(g, rc);
                    continue;
                }
                ButtonLook look;
                // hot comes from TB_GETHOTITEM, and -1 matches no index.
                if (PlateOf(b, static_cast<int>(i) == hot, look)) DrawPlate(g, rc, look);
                if (b.fsStyle & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN))
                    DrawDropArrow(g, rc, (b.fsState & TBSTATE_ENABLED) != 0);
            }
        }
        // The faces go on after the plates: GDI draws straight into the same pixels.
        for (const auto& [b, rc] : buttons)
            if (!IsRectEmpty(&rc) && !(b.fsStyle & BTNS_SEP))
                DrawFace(toolbar, picture.Dc(), b, rc, (b.fsState & TBSTATE_PRESSED) != 0);
        // Flushes batched GDI text into the bitmap before it is copied out.
        GdiFlush();
    }
    r.drawnHotItem = hot;
    // The whole picture is copied to (0,0). With child windows the copy goes through ChildlessDc;
    // without them it goes to the given DC, or to the toolbar's own window DC when none is given.
    if (r.HasChildren()) {
        ChildlessDc out(toolbar, target);
        BitBlt(out.Get(), 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
    } else if (target) {
        BitBlt(target, 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
    } else {
        WindowDc own(toolbar);
        BitBlt(own.Get(), 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
    }
    // A repaint that only copied the cached picture still commits it to the window's image.
    CommitUnlessHeld(r, picture, true);
}

} // namespace moban::skin
