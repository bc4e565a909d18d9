#include "skin/controls/menu_items_win.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/gdi_win.h"
#include "skin/font_face_win.h"
#include "skin/skin_engine_win.h"
#include "skin/skin_geometry.h"

namespace moban::skin {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreyText = RGB(128, 128, 128);
constexpr COLORREF kTickColor = RGB(93, 151, 2);

Gdiplus::Color Argb(COLORREF color, int opacity = 255) { return Gdiplus::Color(ArgbFromColorref(color, opacity)); }

SkinnedMenu* EntryOf(HMENU menu) {
    for (SkinnedMenu& m : Engine().skinnedMenus)
        if (m.menu == menu) return &m;
    return nullptr;
}

// The menu face: the system's menu size, the skin's face, so the Chinese captions are drawn
// wherever the system's own menu face lacks them.
FontOwner MakeMenuFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) font = metrics.lfMenuFont;
    if (font.lfHeight == 0) font.lfHeight = -12;
    font.lfHeight = std::min(font.lfHeight, LONG{-12});
    const std::wstring& face = DrawableFace(L"宋体");
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    font.lfCharSet = DEFAULT_CHARSET;
    return FontOwner(CreateFontIndirectW(&font));
}

struct ItemFacts {
    bool separator = false, submenu = false;
    std::wstring text;
};

ItemFacts FactsOf(HMENU menu, UINT item, bool byPosition) {
    ItemFacts facts;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
    wchar_t buffer[256] = {};
    info.dwTypeData = buffer;
    info.cch = static_cast<UINT>(std::size(buffer) - 1);
    if (!GetMenuItemInfoW(menu, item, byPosition, &info)) return facts;
    facts.separator = (info.fType & MFT_SEPARATOR) != 0;
    facts.submenu = info.hSubMenu != nullptr;
    facts.text = buffer;
    return facts;
}

SIZE TextSize(HDC dc, const std::wstring& text) {
    SIZE size{};
    RECT r = {0, 0, 0, 0};
    if (!text.empty()) {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
        size = {r.right - r.left, r.bottom - r.top};
    }
    return size;
}

// Where a row lies over its owner and what of the owner's background it shows: a row drawn
// again with the same facts comes out the same.
// The row's caption and kind are not part of it: a menu's items stay as they are while it is
// open, and the rows of a menu are forgotten each time it opens.
struct RowKey {
    HMENU menu = nullptr;
    UINT id = 0, state = 0;
    int x = 0, y = 0, w = 0, h = 0; // in the menu: two rows may share an id (separators do)
    HWND owner = nullptr;
    unsigned generation = 0; // of the owner's background snapshot
    bool overOwner = false;  // the row's place lies over the owner's background
    int atX = 0, atY = 0;    // that place, in the owner's client coordinates
    COLORREF colour = 0;
    bool picture = false;
    bool operator==(const RowKey&) const = default;
};

// Rows as last drawn, as pixels rather than GDI pictures: the highlight moving up and down a
// menu draws each row again, plain and hot, and a kept row is only copied.
struct KeptRow {
    RowKey key;
    std::vector<std::uint32_t> pixels;
    unsigned lastUse = 0;
};
constexpr std::size_t kKeptRows = 64;

std::vector<KeptRow>& KeptRows() {
    static std::vector<KeptRow> rows;
    return rows;
}

void ShowPixels(HDC target, const RECT& at, const std::vector<std::uint32_t>& pixels) {
    const int w = at.right - at.left, h = at.bottom - at.top;
    const BITMAPINFO info = TopDownBitmapInfo(w, h);
    SetDIBitsToDevice(target, at.left, at.top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                      static_cast<UINT>(h), pixels.data(), &info, DIB_RGB_COLORS);
}

// The picture behind the menu: the part of the owner's background the row lies over on the
// screen, so the veil takes the picture's tint like frosted glass; where the row lies beyond
// the window, the plain colour.
void DrawItemBackground(const RowKey& key, BackBuffer& picture) {
    const int w = picture.Width(), h = picture.Height();
    {
        HBRUSH plain = CreateSolidBrush(key.colour);
        RECT all = {0, 0, w, h};
        FillRect(picture.Dc(), &all, plain);
        DeleteObject(plain);
    }
    SkinWindow* record = key.overOwner ? RecordOf(key.owner) : nullptr;
    bool copied = false;
    if (record && record->backgroundSnapshot) {
        RECT wanted = {key.atX, key.atY, key.atX + w, key.atY + h};
        RECT snapshot = {0, 0, record->backgroundSnapshot.Width(), record->backgroundSnapshot.Height()};
        RECT overlap;
        if (IntersectRect(&overlap, &wanted, &snapshot))
            copied = BitBlt(picture.Dc(), overlap.left - wanted.left, overlap.top - wanted.top,
                            overlap.right - overlap.left, overlap.bottom - overlap.top, record->backgroundSnapshot.Dc(),
                            overlap.left, overlap.top, SRCCOPY) != FALSE;
    }
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(picture);
    Gdiplus::Graphics g(surface.get());
    Gdiplus::SolidBrush tint(Argb(key.colour, copied && key.picture ? 150 : 255));
    g.FillRectangle(&tint, 0, 0, w, h);
    Gdiplus::SolidBrush veil(Argb(kWhite, 230));
    g.FillRectangle(&veil, 0, 0, w, h);
    Gdiplus::LinearGradientBrush column(Gdiplus::Point(0, 0), Gdiplus::Point(20, 0), Argb(kWhite, 60),
                                        Argb(kWhite, 50));
    g.FillRectangle(&column, 0, 0, 20, h);
}

void DrawHighlight(Gdiplus::Graphics& g, int w, int h) {
    const COLORREF theme = Engine().globals.themeColor;
    Gdiplus::GraphicsPath path;
    const int x = 2, y = 1, cw = w - 5, ch = h - 3, d = 6;
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + cw - d, y, d, d, 270, 90);
    path.AddArc(x + cw - d, y + ch - d, d, d, 0, 90);
    path.AddArc(x, y + ch - d, d, d, 90, 90);
    path.CloseFigure();
    Gdiplus::LinearGradientBrush fill(Gdiplus::Point(0, y), Gdiplus::Point(0, y + ch + 1), Argb(theme, 50),
                                      Argb(kWhite, 100));
    g.FillPath(&fill, &path);
    Gdiplus::Pen pen(Argb(theme, 160), 1);
    g.DrawPath(&pen, &path);
}

void DrawTick(Gdiplus::Graphics& g, int h) {
    const float top = (h - 14) / 2.0f;
    Gdiplus::PointF points[] = {{5, top + 7}, {8, top + 11}, {14, top + 3}};
    Gdiplus::Pen pen(Argb(kTickColor), 2);
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    g.DrawLines(&pen, points, 3);
}

void DrawArrow(Gdiplus::Graphics& g, int w, int h) {
    const float x = w - 13.0f, y = h / 2.0f;
    Gdiplus::PointF points[] = {{x, y - 4}, {x + 4, y}, {x, y + 4}};
    Gdiplus::SolidBrush brush(Argb(RGB(64, 64, 64)));
    g.FillPolygon(&brush, points, 3);
}

void SkinItems(HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        if (info.hSubMenu) SkinItems(info.hSubMenu);
        if (info.fType & MFT_OWNERDRAW) continue;
        // Only the type changes: the caption stays in the item (the system reads it for
        // mnemonics, tests and screen readers), and the item data tells the measure which
        // menu the row belongs to, since WM_MEASUREITEM does not.
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.fType |= MFT_OWNERDRAW;
        info.dwItemData = reinterpret_cast<ULONG_PTR>(menu);
        SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    }
}

void UseMenuBackground(HMENU menu, HBRUSH brush) {
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
    info.hbrBack = brush;
    SetMenuInfo(menu, &info);
}

// The band the system leaves above and below the rows takes the rows' veiled colour, so no
// strip of the system's menu colour shows round them.
void SetMenuBackground(HMENU menu) {
    SkinEngine& e = Engine();
    const COLORREF plain = e.globals.backgroundColor.value_or(RGB(240, 240, 240));
    auto veil = [](int channel) { return (230 * 255 + 25 * channel) / 255; };
    const COLORREF veiled = RGB(veil(GetRValue(plain)), veil(GetGValue(plain)), veil(GetBValue(plain)));
    if (!e.menuBackground || e.menuBackgroundColor != veiled) {
        HBRUSH old = e.menuBackground;
        e.menuBackground = CreateSolidBrush(veiled);
        e.menuBackgroundColor = veiled;
        for (const SkinnedMenu& m : e.skinnedMenus)
            if (m.menu && IsMenu(m.menu)) UseMenuBackground(m.menu, e.menuBackground);
        if (old) DeleteObject(old);
    }
    UseMenuBackground(menu, e.menuBackground);
}

bool Holds(HMENU root, HMENU menu) {
    if (root == menu) return true;
    const int count = GetMenuItemCount(root);
    for (int i = 0; i < count; ++i)
        if (HMENU sub = GetSubMenu(root, i); sub && Holds(sub, menu)) return true;
    return false;
}

RowKey KeyOf(HWND owner, const DRAWITEMSTRUCT& item) {
    RowKey key;
    key.menu = reinterpret_cast<HMENU>(item.hwndItem);
    key.id = item.itemID;
    key.state = item.itemState & (ODS_SELECTED | ODS_CHECKED | ODS_GRAYED | ODS_DISABLED | ODS_NOACCEL);
    key.x = item.rcItem.left;
    key.y = item.rcItem.top;
    key.w = item.rcItem.right - item.rcItem.left;
    key.h = item.rcItem.bottom - item.rcItem.top;
    key.owner = owner;
    const SkinGlobalState& globals = Engine().globals;
    key.colour = globals.backgroundColor.value_or(RGB(240, 240, 240));
    key.picture = !globals.backgroundPicture.empty();
    if (SkinWindow* record = owner ? RecordOf(owner) : nullptr; record && record->backgroundSnapshot) {
        HWND popup = WindowFromDC(item.hDC);
        if (popup && popup != owner) {
            key.overOwner = true;
            key.generation = record->backgroundGeneration;
            POINT at{item.rcItem.left, item.rcItem.top};
            MapWindowPoints(popup, owner, &at, 1);
            key.atX = at.x;
            key.atY = at.y;
        }
    }
    return key;
}

void DrawRow(const RowKey& key, const ItemFacts& facts, BackBuffer& picture) {
    const int w = key.w, h = key.h;
    DrawItemBackground(key, picture);
    const bool disabled = (key.state & (ODS_GRAYED | ODS_DISABLED)) != 0;
    {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(picture);
        Gdiplus::Graphics g(surface.get());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        if (facts.separator) {
            Gdiplus::Pen line(Argb(RGB(160, 160, 160), 200), 1);
            g.DrawLine(&line, kMenuIconColumn, h / 2, w - 4, h / 2);
        } else {
            if (key.state & ODS_SELECTED) DrawHighlight(g, w, h);
            if (key.state & ODS_CHECKED) DrawTick(g, h);
            if (facts.submenu) DrawArrow(g, w, h);
        }
    }
    if (facts.separator) return;
    FontOwner font = MakeMenuFont();
    Selection chosen(picture.Dc(), font.Get());
    SetBkMode(picture.Dc(), TRANSPARENT);
    SetTextColor(picture.Dc(), disabled ? kGreyText : GetSysColor(COLOR_MENUTEXT));
    const UINT prefix = (key.state & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    MenuCaptionParts parts = SplitMenuCaption(facts.text);
    RECT text = {kMenuIconColumn + 4, 0, w - 22, h};
    DrawTextW(picture.Dc(), parts.caption.c_str(), static_cast<int>(parts.caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
    if (!parts.shortcut.empty())
        DrawTextW(picture.Dc(), parts.shortcut.c_str(), static_cast<int>(parts.shortcut.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
}

// A menu that goes takes its kept rows with it: its handle may be given to another menu.
void ForgetRowsOf(HMENU menu) {
    std::erase_if(KeptRows(), [menu](const KeptRow& r) { return r.key.menu == menu; });
}

} // namespace

void SkinPopupMenu(HMENU menu) {
    if (!menu || !IsMenu(menu)) return;
    SkinItems(menu);
    SetMenuBackground(menu);
    if (!EntryOf(menu)) Engine().skinnedMenus.push_back({menu, {}});
}

void UnskinPopupMenu(HMENU menu) {
    ForgetRowsOf(menu);
    auto& menus = Engine().skinnedMenus;
    // Only the menus skinned here; those registered with a command routine keep their place,
    // since their index is part of their commands.
    auto it = std::find_if(menus.begin(), menus.end(), [&](const SkinnedMenu& m) { return m.menu == menu; });
    if (it != menus.end() && !it->handler && it + 1 == menus.end()) menus.erase(it);
    else if (it != menus.end() && !it->handler) it->menu = nullptr;
}

bool IsSkinnedPopupMenu(HMENU menu) {
    if (!menu) return false;
    const std::vector<SkinnedMenu>& menus = Engine().skinnedMenus;
    // A registered menu itself first (each of its rows asks as it is drawn), then the submenus
    // of every one, which walks their items.
    for (const SkinnedMenu& m : menus)
        if (m.menu == menu && IsMenu(menu)) return true;
    for (const SkinnedMenu& m : menus)
        if (m.menu && IsMenu(m.menu) && Holds(m.menu, menu)) return true;
    return false;
}

bool MeasureSkinnedMenuItem(MEASUREITEMSTRUCT& item) {
    if (item.CtlType != ODT_MENU) return false;
    auto menu = reinterpret_cast<HMENU>(item.itemData);
    if (!menu || !IsMenu(menu) || !IsSkinnedPopupMenu(menu)) return false;
    // A separator's id is 0 and so is ambiguous: find the row by id among the items instead.
    ItemFacts facts;
    bool found = false;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count && !found; ++i) {
        ItemFacts f = FactsOf(menu, static_cast<UINT>(i), true);
        const UINT id = GetMenuItemID(menu, i);
        if ((f.separator && item.itemID == 0) || (!f.separator && id == item.itemID) ||
            (f.submenu && id == static_cast<UINT>(-1) &&
             reinterpret_cast<UINT_PTR>(GetSubMenu(menu, i)) == item.itemID)) {
            facts = std::move(f);
            found = true;
        }
    }
    if (!found) facts = FactsOf(menu, item.itemID, false);
    MenuItemText text;
    if (!facts.separator) {
        WindowDc screen(nullptr);
        FontOwner font = MakeMenuFont();
        Selection chosen(screen.Get(), font.Get());
        MenuCaptionParts parts = SplitMenuCaption(facts.text);
        SIZE caption = TextSize(screen.Get(), parts.caption.empty() ? L"国" : parts.caption);
        SIZE shortcut = TextSize(screen.Get(), parts.shortcut);
        text = {parts.caption.empty() ? 0 : static_cast<int>(caption.cx), static_cast<int>(shortcut.cx),
                static_cast<int>(caption.cy)};
    }
    const ISize size = MenuItemSize(text, facts.separator);
    item.itemWidth = static_cast<UINT>(size.w);
    item.itemHeight = static_cast<UINT>(size.h);
    return true;
}

bool PaintSkinnedMenuItem(HWND owner, const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_MENU) return false;
    auto menu = reinterpret_cast<HMENU>(item.hwndItem);
    if (!IsSkinnedPopupMenu(menu)) return false;
    const int w = item.rcItem.right - item.rcItem.left, h = item.rcItem.bottom - item.rcItem.top;
    if (w <= 0 || h <= 0) return true;
    RowKey key = KeyOf(owner, item);
    std::vector<KeptRow>& rows = KeptRows();
    static unsigned uses = 0;
    for (KeptRow& kept : rows)
        if (kept.key == key) {
            kept.lastUse = ++uses;
            ShowPixels(item.hDC, item.rcItem, kept.pixels);
            return true;
        }
    ItemFacts facts = FactsOf(menu, item.itemID, false);
    if (item.itemID == 0) facts.separator = true;
    // A submenu's row is found by position: its id is the submenu.
    if (!facts.separator && facts.text.empty()) {
        const int count = GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i)
            if (reinterpret_cast<UINT_PTR>(GetSubMenu(menu, i)) == item.itemID) facts = FactsOf(menu, i, true);
    }
    BackBuffer picture;
    if (!picture.EnsureDib(w, h)) return true;
    DrawRow(key, facts, picture);
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, w, h, picture.Dc(), 0, 0, SRCCOPY);
    GdiFlush();
    KeptRow* slot = nullptr;
    if (rows.size() < kKeptRows) slot = &rows.emplace_back();
    else
        slot = &*std::min_element(rows.begin(), rows.end(),
                                  [](const KeptRow& a, const KeptRow& b) { return a.lastUse < b.lastUse; });
    const auto* bits = static_cast<const std::uint32_t*>(picture.Bits());
    slot->pixels.assign(bits, bits + static_cast<std::size_t>(w) * h);
    slot->key = std::move(key);
    slot->lastUse = ++uses;
    return true;
}

void ForgetKeptMenuRows() { KeptRows().clear(); }

void ForgetKeptMenuRows(HMENU menu) { ForgetRowsOf(menu); }

bool AnswerSkinnedMenuChar(HMENU menu, wchar_t key, LRESULT* result) {
    if (!IsSkinnedPopupMenu(menu)) return false;
    if (key >= L'a' && key <= L'z') key = static_cast<wchar_t>(key - L'a' + L'A');
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        ItemFacts facts = FactsOf(menu, static_cast<UINT>(i), true);
        if (facts.separator) continue;
        if (MenuMnemonic(SplitMenuCaption(facts.text).caption) == key) {
            *result = MAKELRESULT(i, MNC_EXECUTE);
            return true;
        }
    }
    return false;
}

} // namespace moban::skin
