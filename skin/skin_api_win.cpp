/*
 * Keeps the engine's table of skinned-window records, with the calls that create, find and release
 * them. ApplySkin builds a record from the window's options and style, enters it in the table,
 * installs controls and containers, and subclasses the window last; ReleaseSkinWindow undoes this.
 * A record's 1-based position is also written into window properties and control records, so every
 * removal is followed by Renumber. Containers registered before their window is skinned wait in a
 * pending list until ApplySkin adopts them. SkinInit and SkinShutdown load and free the resources
 * all records share.
 */
#include "skin/skin_api_win.h"

#include <algorithm>

#include "skin/font_face_win.h"
#include "services/resource_ids.h"
#include "services/subclass_win.h"
#include "skin/controls/container_win.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/controls/tab_controls_win.h"
#include "skin/message_box_skin_win.h"
#include "skin/readable_color.h"
#include "skin/picture_win.h"
#include "skin/skin_engine_win.h"

namespace moban {

using namespace skin;

namespace skin {

// The one engine for the process, built on the first call; every function here works on this
// instance.
SkinEngine& Engine() {
    static SkinEngine engine;
    return engine;
}

// Positions are 1-based so that 0 can mean none. With three records, index 3 gives the third,
// while 0 or 4 give null.
SkinWindow* RecordAt(int index) {
    auto& table = Engine().skinWindows;
    if (index < 1 || index > static_cast<int>(table.size())) return nullptr;
    return table[static_cast<size_t>(index - 1)].get();
}

// Found in the table, not through Hw_lbID: reading a window property is a round trip to the
// window server under Wine, and the procedures look their window up at every message.
SkinWindow* RecordOf(HWND window) {
    // An unskinned window gets index 0 from FindSkinWindow and so null.
    if (!window) return nullptr;
    return RecordAt(FindSkinWindow(window));
}

// Compares addresses, so it finds only the table's own object; 0 when the record is not in the
// table.
int IndexOf(const SkinWindow& record) {
    auto& table = Engine().skinWindows;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].get() == &record) return static_cast<int>(i) + 1;
    return 0;
}

void InvokeCallback(const std::function<void()>& routine) {
    // A copy: the routine may re-enter the engine (a menu, a message box) and replace it.
    if (!routine) return;
    std::function<void()> call = routine;
    call();
}

// --- Tooltip ----------------------------------------------------------------------

void Tooltip::Create(HWND owner) {
    // Tools are keyed on the owner and an index, so the owner is kept for every later message.
    owner_ = owner;
    // Never a window the keyboard can land on: it only shows over its owner.
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                            nullptr, reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)), nullptr);
    // The tip waits 600 ms before it appears.
    if (hwnd_) SendMessageW(hwnd_, TTM_SETDELAYTIME, TTDT_INITIAL, 600);
}

// Adds the tool the first time and afterwards only updates its rectangle and text, so repeated
// calls for one index never duplicate it.
void Tooltip::SetTool(int index, const RECT& rect, const std::wstring& text) {
    if (!hwnd_) return;
    TOOLINFOW info = {sizeof info};
    // Mouse messages are relayed by the skinned window procedure: a subclassing tooltip
    // would put itself between the window and the procedure kept in Hw_hProc.
    info.uFlags = 0;
    info.hwnd = owner_;
    info.uId = static_cast<UINT_PTR>(index);
    info.rect = rect;
    info.lpszText = const_cast<wchar_t*>(text.c_str());
    TOOLINFOW probe = info;
    // The query only needs to know whether the tool exists; a null text pointer keeps it from
    // writing into the const string's buffer.
    probe.lpszText = nullptr;
    if (SendMessageW(hwnd_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&probe))) {
        SendMessageW(hwnd_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
        SendMessageW(hwnd_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    } else {
        SendMessageW(hwnd_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
}

void Tooltip::Relay(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (!hwnd_) return;
    // The time comes from the message being handled; pt is left zero.
    MSG m = {hwnd, msg, wp, lp, GetMessageTime(), {}};
    SendMessageW(hwnd_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

// 0 while the tooltip window does not exist.
int Tooltip::Count() const { return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, TTM_GETTOOLCOUNT, 0, 0)) : 0; }

void Tooltip::Remove(int index) {
    if (!hwnd_) return;
    TOOLINFOW info = {sizeof info};
    info.hwnd = owner_;
    info.uId = static_cast<UINT_PTR>(index);
    SendMessageW(hwnd_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

std::wstring Tooltip::Text(int index) const {
    if (!hwnd_) return {};
    // At most 80 characters, terminator included, come back, so a longer text is cut.
    wchar_t buffer[80] = {};
    TOOLINFOW info = {sizeof info};
    info.hwnd = owner_;
    info.uId = static_cast<UINT_PTR>(index);
    info.lpszText = buffer;
    SendMessageW(hwnd_, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
    return buffer;
}

void Tooltip::Destroy() {
    // The tooltip is an owned popup and may already have gone with its owner, hence the IsWindow
    // check.
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

// --- Release ----------------------------------------------------------------------

namespace {

// Rewrites every stored position after an erase. Removing record 2 of 4 moves records 3 and 4 to 2
// and 3, so their kPropLbId, their controls' windowIndex and kPropFuId, toolbar items'
// kPropToolbarFuId and containers' kPropFuId all take the new numbers. A container's kPropLbId is
// its place in customWindows and is left unchanged.
void Renumber() {
    auto& table = Engine().skinWindows;
    for (size_t i = 0; i < table.size(); ++i) {
        SkinWindow& w = *table[i];
        int j = static_cast<int>(i) + 1;
        SetPropValue(w.window, kPropLbId, j);
        for (auto* list : {&w.buttons, &w.edits, &w.listControls, &w.trackbars, &w.progressBars, &w.comboBoxes,
                           &w.upDowns, &w.headers, &w.statics, &w.richEdits})
            for (ControlEntry& e : *list) {
                if (e.record) e.record->windowIndex = j;
                // A control whose window is gone keeps its record's number but gets no property.
                if (e.handle && IsWindow(e.handle)) SetPropValue(e.handle, kPropFuId, j);
            }
        for (ControlEntry& e : w.toolbarItems) {
            if (e.record) e.record->windowIndex = j;
            if (e.handle && IsWindow(e.handle)) SetPropValue(e.handle, kPropToolbarFuId, j);
        }
        for (ContainerEntry& c : w.customWindows)
            if (c.handle && IsWindow(c.handle)) SetPropValue(c.handle, kPropFuId, j);
    }
}

// Frees what a record holds without touching the window's properties or subclass, so it also
// serves records whose window is already destroyed.
void DropRecordResources(SkinWindow& w) {
    // The fade timer uses the window handle as its id.
    KillTimer(w.window, reinterpret_cast<UINT_PTR>(w.window));
    w.fadeTimer = 0;
    CancelFadesOf(w.window);
    // Tools are removed by id, from the count down to 1.
    for (int i = w.tooltip.Count(); i >= 1; --i)
        w.tooltip.Remove(i);
    w.tooltip.Destroy();
    for (ControlEntry& e : w.edits)
        ReleaseControlBrush(e.handle);
    // The controls' records outlive the window's until their own WM_NCDESTROY: they belong
    // to no skinned window from here on.
    for (auto* list : {&w.buttons, &w.edits, &w.listControls, &w.trackbars, &w.progressBars, &w.comboBoxes, &w.upDowns,
                       &w.headers, &w.toolbarItems, &w.statics, &w.richEdits})
        for (ControlEntry& e : *list)
            if (e.record) e.record->windowIndex = 0;
    DestroyShadow(w);
    w.composite.Reset();
    w.captionSnapshot.Reset();
    w.stripSnapshot.Reset();
    w.backgroundSnapshot.Reset();
    // Bumped so anything holding the previous generation number no longer matches.
    ++w.backgroundGeneration;
    w.labelReplies.clear();
}

} // namespace

void ReleaseSkinWindow(HWND window) {
    // A window with no record is ignored, so a second call does nothing.
    SkinWindow* w = RecordOf(window);
    if (!w) return;
    DropRecordResources(*w);
    ReleaseControlBrushes(window, true);
    // Removed with the procedure it was installed with; a record without one falls back to
    // SkinnedWindowProc.
    RemoveSubclass(window, w->procedure ? w->procedure : SkinnedWindowProc, kSkinSubclassId);
    RemovePropW(window, kPropProc);
    RemovePropW(window, kPropLbId);
    RemovePropW(window, kPropBackgroundSnapshot);
    auto& table = Engine().skinWindows;
    // The erase destroys the record, so w must not be used after it. Renumber then closes the gap.
    table.erase(table.begin() + (IndexOf(*w) - 1));
    Renumber();
}

} // namespace skin

// --- Start and stop ---------------------------------------------------------------------

namespace {

// Always takes the last record, whose removal shifts no other. A destroyed window only has its
// resources dropped, as there is no window left to clean.
void ReleaseAllWindows() {
    auto& table = Engine().skinWindows;
    while (!table.empty()) {
        HWND window = table.back()->window;
        if (IsWindow(window)) {
            ReleaseSkinWindow(window);
        } else {
            DropRecordResources(*table.back());
            table.pop_back();
        }
    }
}

// Decodes straight from the resource memory without first copying it into a string; DecodePicture
// returns a bitmap with pixels of its own.
std::unique_ptr<Gdiplus::Bitmap> LoadPngResource(int id) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL handle = info ? LoadResource(module, info) : nullptr;
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) return nullptr;
    return DecodePicture(std::string_view(static_cast<const char*>(data), SizeofResource(module, info)));
}

// The strip's cells lie between one-pixel key-colour columns; the image list holds them
// side by side.
HIMAGELIST LoadControlImageStrip() {
    std::unique_ptr<Gdiplus::Bitmap> strip = LoadPngResource(IDR_SKIN_CONTROLS_PNG);
    if (!strip) return nullptr;
    const int cell = 21, height = 16;
    std::vector<int> starts;
    int x = 0;
    // Only row 0 is scanned. An opaque magenta pixel marks a divider column, and the next cell
    // starts one column after it.
    for (UINT col = 0; col < strip->GetWidth(); ++col) {
        Gdiplus::Color c;
        strip->GetPixel(static_cast<INT>(col), 0, &c);
        bool key = c.GetR() == 255 && c.GetG() == 0 && c.GetB() == 255 && c.GetA() == 255;
        if (key) {
            starts.push_back(x);
            x = static_cast<int>(col) + 1;
        }
    }
    // The last cell starts after the final divider. With dividers at columns 21 and 43, the starts
    // are 0, 22 and 44, which gives three cells.
    starts.push_back(x);
    // Each cell is cut to 21 x 16 pixels and placed at x = i * 21 in a bitmap as wide as all the
    // cells together.
    Gdiplus::Bitmap cells(cell * static_cast<int>(starts.size()), height, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&cells);
        for (size_t i = 0; i < starts.size(); ++i)
            g.DrawImage(strip.get(), Gdiplus::Rect(cell * static_cast<int>(i), 0, cell, height), starts[i], 0, cell,
                        height, Gdiplus::UnitPixel);
    }
    HBITMAP raw = nullptr;
    // A transparent background keeps the cells' alpha in the GDI bitmap.
    if (cells.GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &raw) != Gdiplus::Ok) return nullptr;
    BitmapOwner bitmap(raw);
    HIMAGELIST list = ImageList_Create(cell, height, ILC_COLOR32, static_cast<int>(starts.size()), 0);
    // The image list cuts the wide bitmap into 21-pixel images, one per cell. The bitmap itself is
    // freed when bitmap goes out of scope.
    if (list) ImageList_Add(list, bitmap.Get(), nullptr);
    return list;
}

HICON LoadAppIcon() {
    HMODULE module = GetModuleHandleW(nullptr);
    // Tries the executable's icon resources in this order and ends with the system's stock
    // application icon.
    if (HICON icon = LoadIconW(module, MAKEINTRESOURCEW(129))) return icon;
    if (HICON icon = LoadIconW(module, L"DEFAULT_ICON")) return icon;
    if (HICON icon = LoadIconW(module, MAKEINTRESOURCEW(IDI_APP))) return icon;
    return LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace

// Drops every record and pending list and resets the globals to their defaults. initialised is
// kept as it was, so whether SkinInit has run survives the reset; loaded pictures, cursors and the
// icon are kept too.
void SkinInitGlobals() {
    SkinEngine& e = Engine();
    ReleaseAllWindows();
    e.skinnedMenus.clear();
    e.dropListWindows.clear();
    e.pendingContainers.clear();
    CancelFades();
    bool initialised = e.globals.initialised;
    e.globals = SkinGlobalState{};
    e.globals.initialised = initialised;
    e.firstSizeSeen = false;
}

// Each shared resource loads only while its slot is empty, so a second call reloads nothing but
// still resets the global options below.
void SkinInit() {
    SkinEngine& e = Engine();
    EnsureGdiplus();
    if (!e.appIcon) e.appIcon = LoadAppIcon();
    e.globals.themeColor = kDefaultThemeColor;
    e.globals.frameBorder = kFrameBorder;
    e.globals.skinControlsEnabled = 1;
    // 160 matches the alpha SkinSetControlOptions uses when none is given.
    e.globals.controlAlpha = 160;
    e.globals.controlTransparency = 0;
    e.globals.trackbarStyle = 1;
    e.globals.listHoverTracking = 0;
    e.handCursor = LoadCursorW(nullptr, IDC_HAND);
    e.ibeamCursor = LoadCursorW(nullptr, IDC_IBEAM);
    e.sizeWeCursor = LoadCursorW(nullptr, IDC_SIZEWE);
    RegisterShadowClass();
    if (!e.controlImageStrip) e.controlImageStrip = LoadControlImageStrip();
    // The order must match the ButtonPicture indices: buttonPictures[i] receives pictures[i], and
    // AddCaptionButton reads the slots by those indices.
    static const int pictures[kPictureCount] = {IDR_SKIN_HELP_PNG,     IDR_SKIN_MENU_PNG,    IDR_SKIN_MINIMIZE_PNG,
                                                IDR_SKIN_MAXIMIZE_PNG, IDR_SKIN_RESTORE_PNG, IDR_SKIN_CLOSE_PNG};
    for (int i = 0; i < kPictureCount; ++i)
        if (!e.buttonPictures[i]) e.buttonPictures[i] = LoadPngResource(pictures[i]);
    if (!e.titleFamily) e.titleFamily = DrawableFamily(L"宋体");
    e.dropListWindows.clear();
    ConnectMessageBoxSkin();
    // Set last, once everything above is in place; ApplySkin reads it to decide whether to call
    // SkinInit.
    e.globals.initialised = true;
}

void SkinShutdown() {
    SkinEngine& e = Engine();
    // Windows are released first, while the pictures and strips they draw with still exist.
    ReleaseAllWindows();
    CancelFades();
    e.skinnedMenus.clear();
    if (e.menuBackground) DeleteObject(e.menuBackground);
    e.menuBackground = nullptr;
    e.dropListWindows.clear();
    e.pendingContainers.clear();
    if (e.controlImageStrip) ImageList_Destroy(e.controlImageStrip);
    e.controlImageStrip = nullptr;
    for (auto& picture : e.buttonPictures)
        picture.reset();
    e.backgroundDecoded.reset();
    e.placed.source = nullptr;
    e.placed.buffer.Reset();
    e.titleFamily.reset();
    // This clears initialised as well, so the next ApplySkin runs SkinInit again.
    e.globals = SkinGlobalState{};
    // Last, because GDI+ may stop only after every GDI+ bitmap above has been freed.
    StopGdiplus();
}

// A given alpha turns transparency on with that value. Without one, the alpha is 160 and
// transparency is off; the trackbar style defaults to 1.
void SkinSetControlOptions(int enabled, std::optional<int> alpha, std::optional<int> trackbarOption) {
    SkinGlobalState& g = Engine().globals;
    g.skinControlsEnabled = enabled;
    g.controlAlpha = alpha.value_or(160);
    g.controlTransparency = alpha ? 1 : 0;
    g.trackbarStyle = trackbarOption.value_or(1);
}

// --- Applying the skin ---------------------------------------------------------------------

namespace {

// Windows created with the system's caption and borders become borderless popups of the
// same outer size: the skin draws the frame inside the window.
void UseOwnFrame(HWND hwnd) {
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // Windows with neither a caption nor a sizing border are left alone.
    if (!(style & (WS_CAPTION | WS_THICKFRAME))) return;
    // The outer rectangle is read before the style change and applied again with SWP_FRAMECHANGED.
    // The window keeps its size on screen while its client area grows to cover it.
    RECT wr;
    GetWindowRect(hwnd, &wr);
    style &= ~(WS_CAPTION | WS_THICKFRAME);
    style |= WS_POPUP;
    SetWindowLongW(hwnd, GWL_STYLE, style);
    SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) & ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE));
    SetWindowPos(hwnd, nullptr, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void AddCaptionButton(SkinWindow& w, CaptionKind kind, const wchar_t* tooltip, ButtonPicture picture,
                      int picture2 = -1) {
    // Picture pointers are borrowed from the engine's buttonPictures, which live until
    // SkinShutdown frees them after releasing every window. picture2 gives maximise its restore
    // picture.
    CaptionButton b;
    b.kind = kind;
    b.width = CaptionButtonWidth(kind);
    b.height = kButtonHeight;
    b.picture = Engine().buttonPictures[picture].get();
    if (picture2 >= 0) b.picture2 = Engine().buttonPictures[static_cast<size_t>(picture2)].get();
    b.tooltip = tooltip;
    w.captionButtons.push_back(std::move(b));
}

void AdoptPendingContainers(SkinWindow& w) {
    // Called only after the record is in the table. Before that, IndexOf gives 0, which would
    // match every pending container with no skinned ancestor.
    auto& pending = Engine().pendingContainers;
    int index = IndexOf(w);
    // Dead windows are dropped. A container whose nearest skinned ancestor is this window moves to
    // customWindows, gets the window's index in kPropFuId and its own 1-based place in kPropLbId,
    // and then goes through InstallContainer.
    for (auto it = pending.begin(); it != pending.end();) {
        if (!IsWindow(it->handle)) {
            it = pending.erase(it);
        } else if (FindOwnerSkinWindow(it->handle) == index) {
            SetPropValue(it->handle, kPropFuId, index);
            w.customWindows.push_back(*it);
            const int entry = static_cast<int>(w.customWindows.size());
            SetPropValue(it->handle, kPropLbId, entry);
            it = pending.erase(it);
            InstallContainer(w, entry);
        } else {
            ++it;
        }
    }
}

} // namespace

namespace {

// The record of a window as its options describe it; the window's style decides the
// minimise and maximise buttons.
std::unique_ptr<SkinWindow> MakeRecord(HWND window, const SkinOptions& options, LONG style) {
    SkinEngine& e = Engine();
    RECT client;
    GetClientRect(window, &client);
    auto w = std::make_unique<SkinWindow>();
    w->window = window;
    w->options = options;
    // No caption is lower than kMinCaptionHeight, whatever the options ask.
    w->captionHeight = std::max(options.captionHeight.value_or(kMinCaptionHeight), kMinCaptionHeight);
    w->framed = options.framed.value_or(1) ? 1 : 0;
    w->resizable = options.resizable.value_or(1) ? 1 : 0;
    w->hasHelpButton = options.helpButton.value_or(0) ? 1 : 0;
    w->hasMenuButton = options.menuButton.value_or(0) ? 1 : 0;
    w->showTitle = options.showTitle.value_or(1) ? 1 : 0;
    w->captionBand = options.captionBand.value_or(0) ? 1 : 0;
    w->stripHeight = options.stripHeight.value_or(0);
    w->fillColor = options.fillColor.value_or(-1);
    w->fillAlpha = options.fillAlpha.value_or(255);
    // Only framed windows get a close button.
    w->hasCloseButton = w->framed && !options.noCloseButton.value_or(0) ? 1 : 0;
    w->noIcon = options.noIcon.value_or(0) ? 1 : 0;
    w->dragAnywhere = options.dragAnywhere.value_or(1) ? 1 : 0;
    w->titleSize = options.titleSize.value_or(w->titleSize);
    w->titleBold = options.titleBold.value_or(w->titleBold) ? 1 : 0;
    // style is the one the window had before ApplySkin changed it.
    w->hasMinButton = (style & WS_MINIMIZEBOX) ? 1 : 0;
    w->hasMaxButton = (style & WS_MAXIMIZEBOX) ? 1 : 0;
    w->maxTrack = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // In ApplySkin this is read after UseOwnFrame, so for a reframed window it is the whole outer
    // size.
    w->designSize = {client.right, client.bottom};
    w->ownPictureMode = options.pictureMode.value_or(e.globals.backgroundMode);

    // Buttons are added in their left-to-right order, and the strip's width is computed from the
    // kinds present.
    if (w->hasHelpButton) AddCaptionButton(*w, CaptionKind::Help, L"帮助", kPictureHelp);
    if (w->hasMenuButton) AddCaptionButton(*w, CaptionKind::Menu, L"主菜单", kPictureMenu);
    if (w->hasMinButton) AddCaptionButton(*w, CaptionKind::Minimize, L"最小化", kPictureMinimize);
    if (w->hasMaxButton) AddCaptionButton(*w, CaptionKind::Maximize, L"最大化", kPictureMaximize, kPictureRestore);
    if (w->hasCloseButton) AddCaptionButton(*w, CaptionKind::Close, L"关闭", kPictureClose);
    std::vector<CaptionKind> kinds;
    for (const CaptionButton& b : w->captionButtons)
        kinds.push_back(b.kind);
    int stripWidth = CaptionStripWidth(kinds);
    // The strip sits 5 pixels in from the right edge: a 400-pixel client with a 100-pixel strip
    // puts it at x 295.
    w->buttonStrip = {client.right - 3 - stripWidth - 2, 0, stripWidth, kStripHeight};
    return w;
}

// Enters the record in the window table under Hw_lbID.
SkinWindow& EnterRecord(std::unique_ptr<SkinWindow> w) {
    // Moving the unique_ptr into the vector keeps the record's address, so the returned reference
    // and the subclass's pointer stay valid when the table grows.
    SkinEngine& e = Engine();
    SkinWindow& record = *w;
    e.skinWindows.push_back(std::move(w));
    // The position is the new table size, 1-based.
    SetPropValue(record.window, kPropLbId, static_cast<int>(e.skinWindows.size()));
    return record;
}

// The window's procedure from here on, with the record as its reference data.
void Subclass(SkinWindow& record, ChainedProc procedure) {
    record.installed = 1;
    // The procedure in place before subclassing is kept both in the record and under kPropProc.
    record.oldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(record.window, GWLP_WNDPROC));
    SetPropW(record.window, kPropProc, reinterpret_cast<HANDLE>(record.oldProc));
    record.procedure = procedure;
    // The record's address travels as reference data and stays valid while the record is in the
    // table.
    AddSubclass(record.window, procedure, kSkinSubclassId, reinterpret_cast<DWORD_PTR>(&record));
    record.dirty = 1;
}

} // namespace

void ApplySkin(HWND window, const SkinOptions& options) {
    SkinEngine& e = Engine();
    // Null, destroyed and already skinned windows are ignored.
    if (!window || !IsWindow(window) || FindSkinWindow(window)) return;
    if (!e.globals.initialised) SkinInit();
    LONG style = GetWindowLongW(window, GWL_STYLE);
    // WS_CLIPCHILDREN is removed first, but MakeRecord still receives the original style.
    SetWindowLongW(window, GWL_STYLE, style & ~WS_CLIPCHILDREN);
    if (options.framed.value_or(1)) UseOwnFrame(window);

    e.globals.frameBorder = kFrameBorder;
    std::unique_ptr<SkinWindow> w = MakeRecord(window, options, style);
    // WS_SYSMENU is added after UseOwnFrame has made the window a popup.
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_SYSMENU);
    SkinWindow& record = EnterRecord(std::move(w));
    if (options.picture && !options.picture->empty())
        SetWindowBackground(window, *options.picture, options.pictureMode);

    if (record.framed) {
        record.tooltip.Create(window);
        LayoutCaptionButtons(record);
    }

    InstallControlFamilies(record, window);
    AdoptPendingContainers(record);

    // Subclassed last, so the new procedure only ever sees a finished record.
    Subclass(record, SkinnedWindowProc);
    // The whole window is repainted without erasing first.
    InvalidateRect(window, nullptr, FALSE);
}

// Unlike ApplySkin, it requires SkinInit to have run already and sets up no frame, controls,
// background or tooltip; the given procedure takes the place of SkinnedWindowProc.
SkinWindow* skin::ApplySkinWithProcedure(HWND window, const SkinOptions& options, ChainedProc procedure) {
    if (!window || !IsWindow(window) || FindSkinWindow(window) || !Engine().globals.initialised) return nullptr;
    SkinWindow& record = EnterRecord(MakeRecord(window, options, GetWindowLongW(window, GWL_STYLE)));
    Subclass(record, procedure);
    return &record;
}

void SetMenuButtonHandler(HWND window, std::function<void()> routine) {
    // Ignored for a window that has no record.
    if (SkinWindow* w = RecordOf(window)) w->menuHandler = std::move(routine);
}

void SetHelpButtonHandler(HWND window, std::function<void()> routine) {
    if (SkinWindow* w = RecordOf(window)) w->helpHandler = std::move(routine);
}

void SetCloseQuery(HWND window, std::function<int()> routine) {
    if (SkinWindow* w = RecordOf(window)) w->closeQuery = std::move(routine);
}

// A menu registered again keeps its position and only gets the new handler: a third new menu
// returns 3, and registering the first again returns 1.
int RegisterSkinnedMenu(HMENU menu, std::function<void(int)> routine) {
    auto& menus = Engine().skinnedMenus;
    for (size_t i = 0; i < menus.size(); ++i)
        if (menus[i].menu == menu) {
            menus[i].handler = std::move(routine);
            return static_cast<int>(i) + 1;
        }
    menus.push_back({menu, std::move(routine)});
    return static_cast<int>(menus.size());
}

// A linear search that returns the 1-based position, or 0 when the window is not found.
int FindSkinWindow(HWND window) {
    auto& table = Engine().skinWindows;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i]->window == window) return static_cast<int>(i) + 1;
    return 0;
}

int FindOwnerSkinWindow(HWND window) {
    // Starts at the window itself, so a skinned window is its own owner and the nearest skinned
    // ancestor wins.
    for (HWND h = window; h; h = GetParent(h))
        if (int index = FindSkinWindow(h)) return index;
    return 0;
}

const SkinGlobalState& SkinGlobals() { return Engine().globals; }

std::optional<SkinOptions> SkinOptionsOf(HWND window) {
    SkinWindow* w = RecordOf(window);
    if (!w) return std::nullopt;
    return w->options;
}

bool InvokeMenuButton(HWND window) {
    SkinWindow* w = RecordOf(window);
    // Returns false when there is no handler, so the caller can handle the button itself.
    if (!w || !w->menuHandler) return false;
    InvokeCallback(w->menuHandler);
    return true;
}

std::string WindowBackgroundOf(HWND window) {
    SkinWindow* w = RecordOf(window);
    return w ? w->ownPicture : std::string();
}

namespace {

void RegisterContainerEntry(ContainerEntry entry) {
    // The search starts at the parent, so a container that is itself skinned is not taken as its
    // own owner.
    int index = FindOwnerSkinWindow(GetParent(entry.handle));
    SkinWindow* w = RecordAt(index);
    auto same = [&](const ContainerEntry& c) { return c.handle == entry.handle; };
    if (w) {
        // A container already listed is not added twice.
        if (std::any_of(w->customWindows.begin(), w->customWindows.end(), same)) return;
        RECT rc;
        GetClientRect(entry.handle, &rc);
        // The container's client size at registration is recorded.
        entry.width = rc.right;
        entry.height = rc.bottom;
        w->customWindows.push_back(entry);
        SetPropValue(entry.handle, kPropFuId, index);
        SetPropValue(entry.handle, kPropLbId, static_cast<int>(w->customWindows.size()));
        InstallContainer(*w, static_cast<int>(w->customWindows.size()));
        return;
    }
    // With no skinned owner yet, it waits in the pending list, cleared of dead windows and free of
    // duplicates, until ApplySkin adopts it.
    auto& pending = Engine().pendingContainers;
    std::erase_if(pending, [](const ContainerEntry& c) { return !IsWindow(c.handle); });
    if (std::none_of(pending.begin(), pending.end(), same)) pending.push_back(entry);
}

} // namespace

void RegisterContainer(HWND container, std::optional<COLORREF> panelColor, std::optional<int> opacity,
                       std::optional<int> inset) {
    if (!container || !IsWindow(container)) return;
    ContainerEntry entry;
    entry.handle = container;
    // Defaults: panel colour 0, fully opaque at 255, no inset.
    entry.panelColor = panelColor.value_or(0);
    entry.opacity = opacity.value_or(255);
    entry.inset = inset.value_or(0);
    RegisterContainerEntry(entry);
}

void RegisterTabControl(HWND tab, std::optional<COLORREF> keyColor, COLORREF panelColor, int panelOpacity) {
    if (!tab || !IsWindow(tab)) return;
    // Without a page the tab procedure paints the control; with one the container does.
    if (!GetWindow(tab, GW_CHILD)) {
        InstallTabEntry(tab, keyColor);
        return;
    }
    ContainerEntry entry;
    entry.handle = tab;
    entry.tab = true;
    // Without a key colour, 0 is stored.
    entry.keyColor = keyColor.value_or(0);
    entry.panelColor = panelColor;
    entry.opacity = panelOpacity;
    RegisterContainerEntry(entry);
}

void SkinAddControl(HWND control) {
    if (!control || !IsWindow(control)) return;
    // Only Edit controls are handled here; controls of other classes are ignored.
    if (ClassNameOf(control) == L"Edit") InstallEdit(control);
}

void SetSkinTextColor(HWND control, COLORREF color) {
    if (!control || !IsWindow(control)) return;
    // Kept both as a property and in the control's record, if it has one.
    SetPropValue(control, kPropTextColor, color);
    if (SkinnedControl* r = ControlRecordOf(control)) r->textColor = color;
    if (SkinWindow* w = RecordOf(GetParent(control)))
        std::erase_if(w->labelReplies, [control](const KeptLabelReply& k) { return k.control == control; });
    InvalidateRect(control, nullptr, TRUE);
}

void SetSkinControlBackground(HWND control, COLORREF color, int opacity) {
    if (!control || !IsWindow(control)) return;
    // Kept as properties and in the record as well, so either lookup sees the new values.
    SetPropValue(control, kPropBackColor, color);
    SetPropValue(control, kPropBackOpacity, opacity);
    if (SkinnedControl* r = ControlRecordOf(control)) {
        r->backColor = color;
        r->backOpacity = opacity;
    }
    InvalidateRect(control, nullptr, TRUE);
}

COLORREF SkinTextColorOf(HWND control) { return ControlTextColor(control); }

LRESULT SkinTransparentLabelColors(HDC dc, HWND label) {
    SetBkMode(dc, TRANSPARENT);
    // The default ink is checked against the average of what lies behind the label. Over navy
    // (0,0,64) it reaches only about 1.2:1, so white is used instead.
    Rgb ink{0x22, 0x22, 0x22};
    BackBuffer behind;
    if (label) ComposeControlBackground(label, behind);
    if (behind && behind.Bits()) {
        const Rgb under = AverageBgra(static_cast<const std::uint8_t*>(behind.Bits()), behind.Width(), behind.Height(),
                                      behind.Width() * 4);
        ink = ReadableTextColor(ink, under);
    }
    SetTextColor(dc, RGB(ink.r, ink.g, ink.b));
    // A null brush leaves the composed background as it is, and TRANSPARENT mode draws the text
    // straight over it.
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

bool IsRegisteredContainer(HWND control) {
    if (!control || !IsWindow(control)) return false;
    // Containers listed by any skinned window count, and so do those still pending.
    for (auto& w : Engine().skinWindows)
        if (ContainerIndexOf(*w, control)) return true;
    for (const ContainerEntry& c : Engine().pendingContainers)
        if (c.handle == control) return true;
    return false;
}

void PaintSkinBackground(HWND control, HDC dc) {
    BackBuffer behind;
    ComposeControlBackground(control, behind);
    // Nothing is drawn when no background could be composed.
    if (behind) BitBlt(dc, 0, 0, behind.Width(), behind.Height(), behind.Dc(), 0, 0, SRCCOPY);
}

} // namespace moban
