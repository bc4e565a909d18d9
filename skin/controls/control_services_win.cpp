/*
 * Keeps one record per skinned control in a process-wide map by handle and stacks two subclass
 * layers on each control: the shared layer, added first, and the family's procedure, added after
 * it, both given the record as reference data. Registration enters the control in its window's
 * family list and sets its window properties. At WM_NCDESTROY the shared layer clears the list
 * entry, ends fades, drops the brush and properties, passes the message on, and only then frees
 * the record. The rest serves the painters: composing a control's background, making pattern
 * brushes, copying finished pictures into the window's composite image, and running the
 * timer-driven hover fade.
 */
#include "skin/controls/control_services_win.h"

#include <algorithm>
#include <unordered_map>

#include "services/subclass_win.h"
#include "skin/controls/control_record_win.h"

namespace moban::skin {

namespace {

// Both layers of a control are added under this one id and told apart by their procedures.
constexpr UINT_PTR kControlSubclassId = 0x534B4354;

// Records of the skinned controls, by handle. Every message of a control runs on the UI
// thread, so no lock is taken.
std::unordered_map<HWND, std::unique_ptr<SkinnedControl>>& Records() {
    // The map owns the records, so erasing an entry deletes its record and runs the destructor.
    static std::unordered_map<HWND, std::unique_ptr<SkinnedControl>> records;
    return records;
}

// The oldest layer of every skinned control: it keeps the containers informed and frees the
// record once the family's procedure above it has seen WM_NCDESTROY.
LRESULT CALLBACK SharedControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    switch (msg) {
    // A control about to move or resize makes its parent container's kept background stale.
    case WM_WINDOWPOSCHANGING: MarkContainerDirty(hwnd); break;
    // Child create and destroy notices keep HasChildren's answer current without a walk of the
    // window's children.
    case WM_PARENTNOTIFY: reinterpret_cast<SkinnedControl*>(ref)->NoteChildNotice(wp); break;
    case WM_NCDESTROY: {
        auto* record = reinterpret_cast<SkinnedControl*>(ref);
        // The window may already be released, in which case RecordAt gives null and no list is
        // touched. Entries are nulled rather than erased, so the 1-based listIndex of every other
        // control stays valid.
        if (SkinWindow* w = RecordAt(record->windowIndex)) {
            std::vector<ControlEntry>& list = FamilyList(*w, record->family);
            for (ControlEntry& e : list)
                if (e.record == record) e.record = nullptr;
        }
        // A fade still drawing into the control ends with it.
        CancelFadesOf(hwnd);
        // With the handle still a window, this deletes the kept pair and removes the Kj_dxjb /
        // Kj_wtjb properties.
        record->KeepBrush(nullptr, nullptr);
        for (const wchar_t* name : {kPropFuId, kPropLbId, kPropProc, kPropTextColor, kPropDisabledTextColor,
                                    kPropToolbarFuId, kPropToolbarLbId})
            RemovePropW(hwnd, name);
        // The layer takes itself off and passes the message down before the record is erased,
        // because the call below may still reach code that reads the record.
        RemoveSubclass(hwnd, SharedControlProc, kControlSubclassId);
        const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
        // Deleting the record here also destroys its scroll covers, in the destructor.
        Records().erase(hwnd);
        return result;
    }
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

// Id of the layer that outlives nothing but the brush of a child without a record.
constexpr UINT_PTR kBrushKeeperId = 0x534B424B;

// A child no family took keeps its colour reply's brush in its properties; this layer
// deletes it when the child goes, which may be long before its window's release.
LRESULT CALLBACK BrushKeeperProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_NCDESTROY) {
        // The child has no record, so this takes the property branch: the kept brush and picture
        // are deleted and their properties removed.
        KeepControlBrush(hwnd, nullptr, nullptr);
        RemoveSubclass(hwnd, BrushKeeperProc, kBrushKeeperId);
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

// One running fade. It takes ten ticks, counted by step. ownsDestination marks a DC taken with
// GetDC that must be released, and keepSource leaves the source DC to the caller.
struct FadeRecord {
    bool layered = false;
    bool keepSource = false;
    int step = 0;
    UINT_PTR timer = 0;
    HWND window = nullptr;
    HDC destination = nullptr;
    bool ownsDestination = false;
    int x = 0, y = 0, width = 0, height = 0;
    HDC source = nullptr;
    int sourceX = 0, sourceY = 0;
};

std::vector<FadeRecord>& Fades() {
    static std::vector<FadeRecord> fades;
    return fades;
}

void EndFade(FadeRecord& f) {
    // The timer was set with no window, so it is killed by its id alone.
    KillTimer(nullptr, f.timer);
    if (f.ownsDestination && f.window && !f.layered) ReleaseDC(f.window, f.destination);
    // The source is a memory DC with its own bitmap selected: both go.
    if (!f.keepSource && f.source) {
        // Deleting the DC first leaves its bitmap free to be deleted; the stock bitmap of a DC
        // that never had its own is not deleted (DeleteObject refuses stock objects).
        HGDIOBJ bitmap = GetCurrentObject(f.source, OBJ_BITMAP);
        DeleteDC(f.source);
        if (bitmap) DeleteObject(bitmap);
    }
}

// Timers without a window get a fresh id from SetTimer, and FadeTick finds its fade by that id.
void CALLBACK FadeTimerProc(HWND, UINT, UINT_PTR timer, DWORD) { FadeTick(timer); }

} // namespace

// RichEdits falls out of the switch to the last return, as would any value not listed.
std::vector<ControlEntry>& FamilyList(SkinWindow& w, ControlFamily family) {
    switch (family) {
    case ControlFamily::Buttons: return w.buttons;
    case ControlFamily::Edits: return w.edits;
    case ControlFamily::ListControls: return w.listControls;
    case ControlFamily::Trackbars: return w.trackbars;
    case ControlFamily::ProgressBars: return w.progressBars;
    case ControlFamily::ComboBoxes: return w.comboBoxes;
    case ControlFamily::UpDowns: return w.upDowns;
    case ControlFamily::Headers: return w.headers;
    case ControlFamily::ToolbarItems: return w.toolbarItems;
    case ControlFamily::Statics: return w.statics;
    case ControlFamily::RichEdits: break;
    }
    return w.richEdits;
}

SkinnedControl::~SkinnedControl() {
    // The properties went at WM_NCDESTROY: only the objects are left to delete.
    handle = nullptr;
    KeepBrush(nullptr, nullptr);
    if (covers) DestroyCoverWindows(*covers);
}

// Returns null once the control's entry is gone from its list, which happens when its WM_NCDESTROY
// has nulled it.
SkinWindow* WindowOf(const SkinnedControl& control) {
    SkinWindow* w = RecordAt(control.windowIndex);
    if (!w) return nullptr;
    // The index is kept up to date as windows come and go; the entry proves it is this window.
    std::vector<ControlEntry>& list = FamilyList(*w, control.family);
    const size_t at = static_cast<size_t>(control.listIndex);
    // The fast check: listIndex 3 looks at list[2]. The scan below is the fallback when the
    // control is no longer at that place.
    if (at >= 1 && at <= list.size() && list[at - 1].record == &control) return w;
    for (const ControlEntry& e : list)
        if (e.record == &control) return w;
    return nullptr;
}

// With a record, the pair lives there. Otherwise it lives in the child's properties, guarded by
// the brush-keeper layer.
void KeepControlBrush(HWND control, HBRUSH brush, HBITMAP picture) {
    if (SkinnedControl* record = ControlRecordOf(control)) {
        record->KeepBrush(brush, picture);
        return;
    }
    // An old object equal to the new one is not deleted, so keeping the same brush again leaves it
    // alive.
    if (auto old = static_cast<HBRUSH>(RemovePropW(control, kPropBrush)); old && old != brush) DeleteObject(old);
    if (auto old = static_cast<HBITMAP>(RemovePropW(control, kPropBrushBitmap)); old && old != picture)
        DeleteObject(old);
    if (brush) SetPropW(control, kPropBrush, brush);
    if (picture) SetPropW(control, kPropBrushBitmap, picture);
    // The layer is added whenever something is kept, so it can delete that object when the child
    // goes. With both objects null, nothing is kept and no layer is added.
    if (brush || picture) AddSubclass(control, BrushKeeperProc, kBrushKeeperId, 0);
}

COLORREF ControlTextColor(HWND control, bool disabled) {
    // A record's cached colours avoid reading window properties.
    if (const SkinnedControl* r = ControlRecordOf(control)) return disabled ? r->disabledTextColor : r->textColor;
    return GetPropValue<COLORREF>(control, disabled ? kPropDisabledTextColor : kPropTextColor);
}

COLORREF ControlTextColorNow(HWND control) { return ControlTextColor(control, !IsWindowEnabled(control)); }

void ReleaseControlBrush(HWND control) {
    // A null or destroyed handle is left alone.
    if (control && IsWindow(control)) KeepControlBrush(control, nullptr, nullptr);
}

void SkinnedControl::KeepBrush(HBRUSH brush, HBITMAP picture) {
    // The same pair again (a button's colour reply at every paint) is published already: each
    // setting of a property is a round trip to the window server under Wine.
    if (published_ && brush == brush_ && picture == picture_) return;
    // An object that is also the new one is kept, not deleted.
    if (brush_ && brush_ != brush) DeleteObject(brush_);
    if (picture_ && picture_ != picture) DeleteObject(picture_);
    brush_ = brush;
    picture_ = picture;
    published_ = false;
    if (!handle || !IsWindow(handle)) return;
    published_ = true;
    if (brush) SetPropW(handle, kPropBrush, brush);
    else RemovePropW(handle, kPropBrush);
    if (picture) SetPropW(handle, kPropBrushBitmap, picture);
    else RemovePropW(handle, kPropBrushBitmap);
}

// When the control's window index names no skinned window, the place keeps at (0,0) and background
// -1.
PlaceInImage PlaceInImageOf(const SkinnedControl& control) {
    PlaceInImage place;
    if (SkinWindow* w = RecordAt(control.windowIndex)) {
        MapWindowPoints(control.handle, w->window, &place.at, 1);
        place.background = static_cast<long>(w->backgroundGeneration);
    }
    return place;
}

// Holds compares the composite image at the control's place with the picture. When they match, the
// copy is skipped. Without a composite the picture is always committed.
void CommitUnlessHeld(const SkinnedControl& control, const BackBuffer& picture, bool tabIndex) {
    SkinWindow* w = RecordAt(control.windowIndex);
    if (w && w->composite) {
        POINT at{0, 0};
        MapWindowPoints(control.handle, w->window, &at, 1);
        if (w->composite.Holds(at.x, at.y, picture)) return;
    }
    CommitToWindowCache(control.handle, picture.Dc(), tabIndex);
}

// Paints, hit tests and queries. Every other message counts as one that may change the control.
bool OnlyAsksOrDraws(UINT msg) {
    switch (msg) {
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_GETFONT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETDLGCODE:
    case WM_GETOBJECT: return true;
    }
    return false;
}

// The first call walks the children, and so does the first call after a child's destroy notice. A
// null handle gives false.
bool SkinnedControl::HasChildren() {
    if (!childrenKnown_) {
        hasChildren_ = handle && GetWindow(handle, GW_CHILD) != nullptr;
        childrenKnown_ = true;
    }
    return hasChildren_;
}

void SkinnedControl::NoteChildNotice(WPARAM wp) {
    // A create notice proves a child exists without asking.
    if (LOWORD(wp) == WM_CREATE) hasChildren_ = childrenKnown_ = true;
    // The child going is still there while its notice comes: asked again once it is gone.
    if (LOWORD(wp) == WM_DESTROY) childrenKnown_ = false;
}

SkinnedControl* ControlRecordOf(HWND control) {
    auto it = Records().find(control);
    return it == Records().end() ? nullptr : it->second.get();
}

size_t LiveControlRecords() { return Records().size(); }

SkinnedControl* RegisterControlRecord(HWND control, ControlFamily family, ChainedProc proc,
                                      std::unique_ptr<SkinnedControl> record, int windowIndex) {
    // 0 means the owning skinned window is found through the control's parents.
    if (!windowIndex) windowIndex = FindOwnerSkinWindow(control);
    SkinWindow* w = RecordAt(windowIndex);
    if (!w || !control) return nullptr;
    std::vector<ControlEntry>& list = FamilyList(*w, family);
    for (ControlEntry& e : list)
        if (e.handle == control && e.record) return e.record;
    if (!record) record = std::make_unique<SkinnedControl>();
    // A control can be in one family only: a record of another family goes with its layers.
    if (Records().count(control)) return nullptr;
    ControlEntry entry;
    entry.handle = control;
    entry.oldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    entry.record = record.get();
    list.push_back(entry);
    // The size after the push is the 1-based place, so a third entry gets 3. Rich edits keep 0.
    const int index = static_cast<int>(list.size());
    record->handle = control;
    record->family = family;
    record->windowIndex = windowIndex;
    record->listIndex = family == ControlFamily::RichEdits ? 0 : index;
    record->oldProc = entry.oldProc;
    const bool toolbar = family == ControlFamily::ToolbarItems;
    // Toolbar items have their window and list indexes written under their own pair of property
    // names.
    SetPropValue(control, toolbar ? kPropToolbarFuId : kPropFuId, windowIndex);
    SetPropValue(control, toolbar ? kPropToolbarLbId : kPropLbId, record->listIndex);
    SetPropW(control, kPropProc, reinterpret_cast<HANDLE>(entry.oldProc));
    // These defaults match the record's member defaults, so properties and cache agree until a
    // setter changes both.
    SetPropValue(control, kPropTextColor, 0);
    SetPropValue(control, kPropDisabledTextColor, RGB(96, 96, 96));
    SkinnedControl* kept = record.get();
    Records()[control] = std::move(record);
    const auto ref = reinterpret_cast<DWORD_PTR>(kept);
    // The shared layer goes on first, then the family's procedure, with the same record as
    // reference data.
    AddSubclass(control, SharedControlProc, kControlSubclassId, ref);
    if (proc) AddSubclass(control, proc, kControlSubclassId, ref);
    return kept;
}

int RegisterSkinnedControl(HWND control, ControlFamily family, ChainedProc proc) {
    SkinnedControl* record = RegisterControlRecord(control, family, proc, nullptr);
    // Null also covers a control registered in another family. The scan below then finds nothing
    // and 0 is returned.
    if (!record) {
        // Already registered in this family before records existed for it: keep its index.
        if (SkinWindow* w = RecordAt(FindOwnerSkinWindow(control))) {
            std::vector<ControlEntry>& list = FamilyList(*w, family);
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].handle == control) return static_cast<int>(i) + 1;
        }
        return 0;
    }
    // A rich edit's 0 stays 0, and any other family's 0 is reported as 1.
    return record->listIndex ? record->listIndex : (family == ControlFamily::RichEdits ? 0 : 1);
}

// Family procedures pass their messages on through here; the shared layer below does the work.
LRESULT ControlSubclassDefault(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return CallNextSubclass(hwnd, msg, wp, lp);
}

// The 1-based place of a registered container in the window's customWindows, or 0 when it is not
// one.
int ContainerIndexOf(const SkinWindow& w, HWND control) {
    for (size_t i = 0; i < w.customWindows.size(); ++i)
        if (w.customWindows[i].handle == control) return static_cast<int>(i) + 1;
    return 0;
}

// Scans every skinned window in the engine's order and takes the first match. *windowIndex gets
// that window's 1-based place in the table.
ContainerEntry* FindContainerEntry(HWND container, int* windowIndex) {
    if (!container) return nullptr;
    auto& table = Engine().skinWindows;
    for (size_t i = 0; i < table.size(); ++i)
        if (int entry = ContainerIndexOf(*table[i], container)) {
            if (windowIndex) *windowIndex = static_cast<int>(i) + 1;
            return &table[i]->customWindows[static_cast<size_t>(entry - 1)];
        }
    return nullptr;
}

void MarkContainerDirty(HWND control) {
    // Only the direct parent is checked. When it is not a container of its skinned window, nothing
    // is marked.
    HWND parent = GetParent(control);
    SkinWindow* w = RecordAt(FindOwnerSkinWindow(parent));
    if (!w) return;
    if (int i = ContainerIndexOf(*w, parent)) w->customWindows[static_cast<size_t>(i - 1)].backgroundStale = true;
}

void AddRoundRectInt(Gdiplus::GraphicsPath& path, int x, int y, int w, int h, int d) {
    // The diameter is clamped to 1..100, so 0 draws with 1 and 150 with 100. The bottom-right arc
    // is one pixel wider and is drawn one pixel further in.
    d = std::clamp(d, 1, 100);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d - 1, y + h - d - 1, d + 1, d + 1, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.AddArc(x, y, d, d, 180, 90);
    path.AddLine(x + d, y, x + w - d / 2, y);
    path.CloseFigure();
}

// The clip keeps only the inner half of each stroke. Pens of widths 1..count overlap at the edge,
// so the colour builds up most there and fades inward. A count of 0 draws nothing.
void InnerGlow(Gdiplus::Graphics& g, Gdiplus::GraphicsPath& path, int count, COLORREF color, int opacity) {
    g.SetClip(&path);
    for (int width = 1; width <= count; ++width) {
        Gdiplus::Pen pen(Gdiplus::Color(ArgbFromColorref(color, opacity)), float(width));
        g.DrawPath(&pen, &path);
    }
    g.ResetClip();
}

void ComposeControlBackground(HWND control, BackBuffer& out, int inset, bool shaped, int radius, bool plain) {
    RECT client;
    GetClientRect(control, &client);
    if (!out.EnsureDib(client.right, client.bottom)) return;
    // Width × Height × 4 bytes of zero: transparent black wherever nothing below is drawn.
    memset(out.Bits(), 0, static_cast<size_t>(out.Width()) * out.Height() * 4);
    SkinWindow* w = nullptr;
    int container = 0;
    // Each level is tried as a skinned window itself, then through FindSkinWindow, until one is
    // found.
    for (HWND h = control; h && !w; h = GetParent(h)) {
        w = RecordOf(h);
        if (!w) w = RecordAt(FindSkinWindow(h));
    }
    if (!w) return;
    // The nearest registered container between the control and its window, or 0.
    for (HWND h = control; h && h != w->window && !container; h = GetParent(h))
        container = ContainerIndexOf(*w, h);
    if (!w->backgroundSnapshot) return;
    // The control's client area in the window's client coordinates.
    POINT origin = {0, 0};
    MapWindowPoints(control, w->window, &origin, 1);
    BitBlt(out.Dc(), 0, 0, out.Width(), out.Height(), w->backgroundSnapshot.Dc(), origin.x, origin.y, SRCCOPY);
    if (!container) return;
    const ContainerEntry& c = w->customWindows[static_cast<size_t>(container - 1)];
    // A panelColor of 0 adds no panel, leaving only the window snapshot.
    if (!c.panelColor) return;
    std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(out);
    Gdiplus::Graphics g(surface.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    RECT cr;
    GetClientRect(c.handle, &cr);
    POINT at = {0, 0};
    MapWindowPoints(c.handle, control, &at, 1);
    Gdiplus::GraphicsPath panel;
    // A container button's panel starts 5 pixels down and is 6 shorter. A tab's panel is its page
    // area.
    if (!c.tab && ClassNameOf(c.handle) == L"Button") {
        AddRoundRect(panel, float(at.x), float(at.y + 5), float(cr.right), float(cr.bottom - 6), 5);
    } else if (c.tab) {
        RECT page = cr;
        TabCtrl_AdjustRect(c.handle, FALSE, &page);
        AddRoundRect(panel, float(at.x + page.left), float(at.y + page.top), float(page.right - page.left),
                     float(page.bottom - page.top), 5);
    } else if (shaped && !plain) {
        AddRoundRect(panel, float(at.x + inset), float(at.y + inset), float(cr.right - 2 * inset),
                     float(cr.bottom - 2 * inset), float(radius));
    } else {
        panel.AddRectangle(Gdiplus::RectF(float(at.x), float(at.y), float(cr.right), float(cr.bottom)));
    }
    g.SetClip(&panel);
    Gdiplus::SolidBrush fill(Gdiplus::Color(ArgbFromColorref(c.panelColor, c.opacity)));
    g.FillPath(&fill, &panel);
}

HBRUSH PatternBrushOfPixels(const void* bits, int w, int h) {
    // The pixels are packed straight after a header, and the negative height marks them top-down.
    // For w 2 and h 3, 24 bytes of pixels follow the 40-byte header. The copy lets the caller's
    // pixels go.
    if (!bits || w <= 0 || h <= 0) return nullptr;
    const size_t pixels = static_cast<size_t>(w) * h * 4;
    std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + pixels);
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(packed.data());
    info->biSize = sizeof(BITMAPINFOHEADER);
    info->biWidth = w;
    info->biHeight = -h;
    info->biPlanes = 1;
    info->biBitCount = 32;
    info->biCompression = BI_RGB;
    memcpy(packed.data() + sizeof(BITMAPINFOHEADER), bits, pixels);
    return CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
}

HBRUSH PatternBrushOf(const BackBuffer& picture) {
    if (!picture) return nullptr;
    return PatternBrushOfPixels(picture.Bits(), picture.Width(), picture.Height());
}

namespace {

// The skinned window whose image holds `control`: a control's record or a container's entry
// knows it without reading Hw_FuID (a round trip to the window server under Wine); a skinned
// window is its own; other children go by their properties.
int ImageOwnerIndex(HWND control, bool toolbar) {
    // A record counts only when its toolbar-ness matches the request, so a toolbar item's record
    // is not used for a plain commit.
    if (const SkinnedControl* r = ControlRecordOf(control))
        if ((r->family == ControlFamily::ToolbarItems) == toolbar && r->windowIndex) return r->windowIndex;
    if (int container = 0; !toolbar && FindContainerEntry(control, &container)) return container;
    if (int window = FindSkinWindow(control)) return window;
    int index = GetPropValue<int>(control, toolbar ? kPropToolbarFuId : kPropFuId);
    if (!index) index = GetPropValue<int>(control, kPropLbId);
    return index;
}

} // namespace

void CommitPartToWindowCache(HWND control, HDC picture, const RECT& part) {
    CommitPartToWindowCache(RecordAt(ImageOwnerIndex(control, false)), control, picture, part);
}

// The part is first clipped to the client area; when that leaves nothing, nothing is copied. The
// copy goes to the same place in the composite image.
void CommitPartToWindowCache(SkinWindow* w, HWND control, HDC picture, const RECT& part) {
    if (!w || !w->composite) return;
    RECT client;
    GetClientRect(control, &client);
    RECT r;
    if (!IntersectRect(&r, &client, &part)) return;
    POINT at{r.left, r.top};
    MapWindowPoints(control, w->window, &at, 1);
    BitBlt(w->composite.Dc(), at.x, at.y, r.right - r.left, r.bottom - r.top, picture, r.left, r.top, SRCCOPY);
}

void CommitToWindowCache(HWND control, HDC picture, bool tabIndex, bool wholeWindow) {
    SkinWindow* w = RecordAt(ImageOwnerIndex(control, tabIndex));
    if (!w || !w->composite) return;
    HDC composite = w->composite.Dc();
    RECT rc;
    // wholeWindow includes the non-client frame and maps from screen coordinates. Otherwise the
    // client area maps from the control's own coordinates.
    if (wholeWindow) {
        GetWindowRect(control, &rc);
        MapWindowPoints(nullptr, w->window, reinterpret_cast<POINT*>(&rc), 2);
    } else {
        GetClientRect(control, &rc);
        MapWindowPoints(control, w->window, reinterpret_cast<POINT*>(&rc), 2);
    }
    // Visible, non-transparent children are cut out of the clip so their own pixels in the image
    // stay. The clip is reset after the copy.
    for (HWND child = GetWindow(control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child) || IsTransparentEx(child)) continue;
        RECT cr;
        GetWindowRect(child, &cr);
        MapWindowPoints(nullptr, w->window, reinterpret_cast<POINT*>(&cr), 2);
        ExcludeClipRect(composite, cr.left, cr.top, cr.right, cr.bottom);
    }
    BitBlt(composite, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, picture, 0, 0, SRCCOPY);
    SelectClipRgn(composite, nullptr);
}

void StartFadeIn(HWND window, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                 HDC destination, bool layered, bool keepSource) {
    // Cancelling every running fade first keeps at most one in the list.
    CancelFades();
    FadeRecord f;
    f.layered = layered;
    f.keepSource = keepSource;
    f.window = window;
    // Without a destination the window's DC is taken and released when the fade ends.
    f.destination = destination ? destination : GetDC(window);
    f.ownsDestination = destination == nullptr;
    f.x = x;
    f.y = y;
    f.width = width;
    f.height = height;
    f.source = source;
    f.sourceX = sourceX;
    f.sourceY = sourceY;
    f.timer = SetTimer(nullptr, 0, 20, FadeTimerProc);
    // When no timer can be set, the fade ends at once, freeing the source unless keepSource.
    if (!f.timer) {
        EndFade(f);
        return;
    }
    Fades().push_back(f);
}

void FadeTick(UINT_PTR timer) {
    auto& fades = Fades();
    // An id with no fade, as after a cancel, does nothing.
    auto it = std::find_if(fades.begin(), fades.end(), [timer](const FadeRecord& f) { return f.timer == timer; });
    if (it == fades.end()) return;
    FadeRecord& f = *it;
    // A window destroyed before the last tick ends its fade there.
    if (f.window && !IsWindow(f.window)) {
        // The record is copied before erase invalidates it. The DC of a window already gone is not
        // released.
        FadeRecord done = f;
        fades.erase(it);
        done.ownsDestination = false;
        EndFade(done);
        return;
    }
    ++f.step;
    // Only the constant alpha is used: step 1 gives 25 and step 10 gives 250, and the source's
    // per-pixel alpha is ignored.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(f.step * 25), 0};
    AlphaBlend(f.destination, f.x, f.y, f.width, f.height, f.source, f.sourceX, f.sourceY, f.width, f.height, blend);
    if (f.step >= 10) {
        FadeRecord done = f;
        fades.erase(it);
        EndFade(done);
    }
}

void CancelFades() {
    // Detaching the list first leaves Fades() empty while each fade is ended.
    std::vector<FadeRecord> fades;
    fades.swap(Fades());
    for (FadeRecord& f : fades)
        EndFade(f);
}

void CancelFadesOf(HWND window) {
    auto& fades = Fades();
    for (auto it = fades.begin(); it != fades.end();) {
        if (it->window == window) {
            FadeRecord done = *it;
            // erase returns the next element, so the walk continues without skipping.
            it = fades.erase(it);
            EndFade(done);
        } else {
            ++it;
        }
    }
}

size_t RunningFades() { return Fades().size(); }

// The last fade started, or 0 when none runs.
UINT_PTR CurrentFadeTimer() { return Fades().empty() ? 0 : Fades().back().timer; }

std::wstring ClassNameOf(HWND window) {
    wchar_t name[256] = {};
    // A null window gives an empty name without asking.
    if (!window) return {};
    GetClassNameW(window, name, 256);
    return name;
}

// These read the window's own style bits only, whatever its parents' state.
bool HasVScroll(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0; }
bool HasHScroll(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_HSCROLL) != 0; }
bool IsVisibleStyle(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }
bool IsTransparentEx(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; }

} // namespace moban::skin
