// The combo box's picture: veil, frame, drop button and selected text over the window's skin.
#include <memory>

#include "services/window_text_win.h"
#include "skin/controls/child_background_win.h"
#include "skin/controls/combos_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/controls/scroll_cover_win.h"
#include "skin/font_face_win.h"

namespace moban::skin {

namespace {

constexpr float kTextSize = 12;
constexpr int kTextRightGap = 17; // the drop button's strip and a little air
constexpr COLORREF kKeyColor = RGB(255, 0, 255);

Gdiplus::Color White(int opacity) { return Gdiplus::Color(static_cast<BYTE>(opacity), 255, 255, 255); }
Gdiplus::Color Black(int opacity) { return Gdiplus::Color(static_cast<BYTE>(opacity), 0, 0, 0); }
Gdiplus::Color Theme(int opacity) { return Gdiplus::Color(ArgbFromColorref(Engine().globals.themeColor, opacity)); }

bool HasTextField(LONG style) { return (style & 1) != 0; }  // CBS_SIMPLE, CBS_DROPDOWNLIST
bool HasDropButton(LONG style) { return (style & 2) != 0; } // CBS_DROPDOWN, CBS_DROPDOWNLIST

RECT ChildRect(HWND combo, HWND child) {
    RECT rc;
    GetWindowRect(child, &rc);
    MapWindowPoints(nullptr, combo, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// The children keep their own pixels: the edit field, and the list of a simple combo. Their
// rectangles are keyed out of the picture and left out of every copy of it.
void KeyChildren(HWND combo, LONG style, HDC picture) {
    HBRUSH key = CreateSolidBrush(kKeyColor);
    for (HWND child = GetWindow(combo, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        const RECT rc = ChildRect(combo, child);
        FillRect(picture, &rc, key);
        // A drop-down combo has one child, its edit field.
        if (!HasTextField(style)) break;
    }
    DeleteObject(key);
}

void SimpleListRule(HWND combo, Gdiplus::Graphics& g) {
    HWND list = FindWindowExW(combo, nullptr, L"ComboLBox", nullptr);
    if (!list) return;
    const RECT rc = ChildRect(combo, list);
    Gdiplus::Pen pen(Black(80), 1);
    g.DrawLine(&pen, int(rc.left), int(rc.top), int(rc.right - 1), int(rc.top));
}

void DrawDropButton(Gdiplus::Graphics& g, const RECT& button, bool hot) {
    const int bx = button.left, by = button.top, bw = button.right - button.left, bh = button.bottom - button.top;
    if (bw < 3 || bh < 3) return;
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::GraphicsPath outline;
    AddRoundRect(outline, float(bx), float(by), float(bw - 1), float(bh - 1), 4);
    Gdiplus::Pen pen(hot ? Theme(200) : Black(35), 1);
    g.DrawPath(&pen, &outline);
    Gdiplus::GraphicsPath glass;
    AddRoundRect(glass, float(bx + 1), float(by + 1), float(bw - 2), float(bh - 2), 1);
    Gdiplus::LinearGradientBrush fill(Gdiplus::PointF(float(bx + 1), float(by)),
                                      Gdiplus::PointF(float(bx + 1), float(by + bh - 2)), hot ? White(100) : White(30),
                                      hot ? Theme(100) : White(60));
    g.FillPath(&fill, &glass);
    DrawDownChevron(g, float(bx + (bw - kChevronSize) / 2), float(by + (bh - kChevronSize) / 2));
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
}

void DrawSelectedText(Gdiplus::Graphics& g, const ComboRecord::Look& look, int W, int H) {
    if (look.text.empty()) return;
    // The skin's own face and size, whatever font the program gave the control.
    const std::unique_ptr<Gdiplus::FontFamily> family = DrawableFamily(L"宋体");
    Gdiplus::Font font(family.get(), kTextSize, Gdiplus::FontStyleRegular, Gdiplus::UnitWorld);
    Gdiplus::SolidBrush brush(Gdiplus::Color(ArgbFromColorref(look.textColor)));
    const Gdiplus::RectF layout(2, float((H - 12) / 2), float(W - kTextRightGap), float(H - 4));
    g.DrawString(look.text.c_str(), static_cast<INT>(look.text.size()), &font, layout, nullptr, &brush);
}

void Render(HWND combo, BackBuffer& image, const ComboRecord::Look& look) {
    ComposeControlBackground(combo, image);
    if (!image) return;
    const int W = image.Width(), H = image.Height();
    COMBOBOXINFO info{sizeof info};
    const bool haveInfo = GetComboBoxInfo(combo, &info) != FALSE;
    {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(image);
        Gdiplus::Graphics g(surface.get());
        Gdiplus::SolidBrush veil(White(look.veil));
        g.FillRectangle(&veil, 0, 0, W, H);
    }
    KeyChildren(combo, look.style, image.Dc());
    GdiFlush(); // GDI+ works on the same pixels next
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(image);
    Gdiplus::Graphics g(surface.get());
    if ((look.style & 3) == CBS_SIMPLE) SimpleListRule(combo, g);
    Gdiplus::Pen frame(look.hot || look.focused ? Theme(200) : Black(80), 1);
    g.DrawRectangle(&frame, 0, 0, W - 1, H - 1);
    // Inside the frame, which keeps the theme colour: a line and a fainter one within it.
    if (look.focused) {
        Gdiplus::Pen mark(Gdiplus::Color(ArgbFromColorref(kFocusMarkColor, 230)), 1);
        g.DrawRectangle(&mark, 1, 1, W - 3, H - 3);
        Gdiplus::Pen glow(Gdiplus::Color(ArgbFromColorref(kFocusMarkColor, 110)), 1);
        g.DrawRectangle(&glow, 2, 2, W - 5, H - 5);
    }
    if (HasDropButton(look.style) && haveInfo) DrawDropButton(g, info.rcButton, look.hot);
    if (HasTextField(look.style)) DrawSelectedText(g, look, W, H);
}

// The rectangles of the children that draw themselves, in the combo's client coordinates. A
// drop-down list has none (its list is a pop-up), an editable combo its edit field.
int VisibleChildren(HWND combo, const ComboRecord& r, LONG style, RECT (&out)[4]) {
    int count = 0;
    if (style == CBS_DROPDOWNLIST) return 0;
    if (style == CBS_DROPDOWN) {
        if (r.editField && IsWindowVisible(r.editField)) out[count++] = ChildRect(combo, r.editField);
        return count;
    }
    for (HWND child = GetWindow(combo, GW_CHILD); child && count < 4; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) out[count++] = ChildRect(combo, child);
    return count;
}

void Show(HWND combo, SkinWindow& w, const ComboRecord& r, const ComboRecord::Picture& p) {
    RECT children[4];
    const int count = VisibleChildren(combo, r, p.look.style, children);
    const int W = p.image.Width(), H = p.image.Height();
    {
        WindowDc dc(combo);
        for (int i = 0; i < count; ++i)
            ExcludeClipRect(dc.Get(), children[i].left, children[i].top, children[i].right, children[i].bottom);
        BitBlt(dc.Get(), 0, 0, W, H, p.image.Dc(), 0, 0, SRCCOPY);
    }
    if (!w.composite) return;
    HDC composite = w.composite.Dc();
    const POINT at{p.look.place.left, p.look.place.top};
    // A clean repaint finds the picture in the window's image already, unless something drawn
    // since went over its place. A combo with a child showing holds the child's pixels there.
    if (!count && w.composite.Holds(at.x, at.y, p.image)) return;
    for (int i = 0; i < count; ++i)
        ExcludeClipRect(composite, at.x + children[i].left, at.y + children[i].top, at.x + children[i].right,
                        at.y + children[i].bottom);
    BitBlt(composite, at.x, at.y, W, H, p.image.Dc(), 0, 0, SRCCOPY);
    if (count) SelectClipRgn(composite, nullptr);
}

ControlEntry* EntryOf(SkinWindow& w, const ComboRecord& r) {
    if (r.listIndex < 1 || r.listIndex > static_cast<int>(w.comboBoxes.size())) return nullptr;
    ControlEntry& e = w.comboBoxes[static_cast<size_t>(r.listIndex - 1)];
    return e.handle == r.handle ? &e : nullptr;
}

// The picture drawn for `look`, or the older one made again for it.
ComboRecord::Picture* PictureFor(HWND combo, ComboRecord& r, ControlEntry& entry, ComboRecord::Look&& look) {
    if (entry.backgroundStale) {
        r.pictures.Forget();
        entry.backgroundStale = false;
    }
    return r.pictures.For(std::move(look),
                          [combo](BackBuffer& image, const ComboRecord::Look& l) { Render(combo, image, l); });
}

} // namespace

ComboRecord::~ComboRecord() {
    if (strayChildBrush) DeleteObject(strayChildBrush);
}

bool ComboRecord::Look::operator==(const Look& o) const {
    return hot == o.hot && focused == o.focused && EqualRect(&place, &o.place) && style == o.style &&
           textColor == o.textColor && veil == o.veil && text == o.text;
}

void PaintCombo(HWND combo, std::optional<bool> hot, std::optional<bool> focused) {
    auto* r = ControlRecordAs<ComboRecord>(combo);
    SkinWindow* w = r ? RecordAt(r->windowIndex) : nullptr;
    // A hidden combo must not enter the window's image.
    if (!w || !IsWindowVisible(combo)) return;
    ControlEntry* entry = EntryOf(*w, *r);
    if (!entry) return;
    ComboRecord::Look look;
    GetClientRect(combo, &look.place);
    if (look.place.right < 1 || look.place.bottom < 1) return;
    MapWindowPoints(combo, w->window, reinterpret_cast<POINT*>(&look.place), 2);
    look.hot = hot.value_or(r->hot);
    look.focused = focused.value_or(r->focused);
    look.style = GetWindowLongW(combo, GWL_STYLE) & 3;
    look.textColor = r->textColor;
    look.veil = Engine().globals.controlTransparency ? Engine().globals.controlAlpha : 255;
    if (HasTextField(look.style)) {
        if (!r->textKnown) {
            r->text = WindowText(combo);
            r->textKnown = true;
        }
        look.text = r->text;
    }
    if (const ComboRecord::Picture* p = PictureFor(combo, *r, *entry, std::move(look))) Show(combo, *w, *r, *p);
}

HBRUSH ComboChildColorBrush(HWND combo, HWND child, HDC dc) {
    // The edit field asks at every paint, every keystroke: a skinned edit box keeps its veiled
    // background and the brush made from it while they still hold.
    const EditRecord* field = EditRecordOf(child);
    if (field && field->backColor == 0 && field->backOpacity == 0) {
        HBRUSH kept = EditColorBrush(child, dc);
        SetTextColor(dc, field->textColor);
        return kept;
    }
    SetTextColor(dc, ControlTextColor(child));
    SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = ChildBackgroundBrush(child);
    if (ControlRecordOf(child)) {
        // A skinned child keeps its brush where its own procedure deletes it when it goes.
        if (auto old = static_cast<HBRUSH>(RemovePropW(child, kPropBrush))) DeleteObject(old);
        if (auto old = static_cast<HBITMAP>(RemovePropW(child, kPropBrushBitmap))) DeleteObject(old);
        if (brush) SetPropW(child, kPropBrush, brush);
    } else if (auto* r = ControlRecordAs<ComboRecord>(combo)) {
        if (r->strayChildBrush) DeleteObject(r->strayChildBrush);
        r->strayChildBrush = brush;
    }
    return brush ? brush : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

} // namespace moban::skin
