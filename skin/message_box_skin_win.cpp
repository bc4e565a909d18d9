#include "skin/message_box_skin_win.h"

#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "services/app_messages_win.h"
#include "services/message_box_win.h"
#include "services/subclass_win.h"
#include "services/window_text_win.h"
#include "skin/controls/buttons_win.h"
#include "skin/controls/control_families_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/glow_text_win.h"
#include "skin/controls/statics_win.h"
#include "skin/skin_engine_win.h"

namespace moban {

namespace {

// One hook per thread: a box shown by another thread has its own.
thread_local HHOOK t_hook = nullptr;
// The thread that runs the skin engine; boxes of other threads are never dressed, since
// the engine's tables belong to this thread alone.
std::atomic<DWORD> g_skinThread{0};

LRESULT CALLBACK MessageBoxHookProc(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) {
        auto box = reinterpret_cast<HWND>(wp);
        wchar_t name[16] = {};
        GetClassNameW(box, name, 16);
        if (wcscmp(name, L"#32770") == 0 && !GetPropW(box, skin::kPropProc)) skin::SkinMessageBox(box);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

} // namespace

void InstallMessageBoxHook() {
    if (GetCurrentThreadId() != g_skinThread.load()) return;
    // A hook left by a box that never opened goes first: only one is ever held.
    RemoveMessageBoxHook();
    t_hook = SetWindowsHookExW(WH_CBT, MessageBoxHookProc, nullptr, GetCurrentThreadId());
}

void RemoveMessageBoxHook() {
    if (t_hook) UnhookWindowsHookEx(t_hook);
    t_hook = nullptr;
}

bool MessageBoxHookInstalled() { return t_hook != nullptr; }

void ConnectMessageBoxSkin() {
    g_skinThread = GetCurrentThreadId();
    SetSkinnedMessageBoxHooks(InstallMessageBoxHook, RemoveMessageBoxHook);
}

} // namespace moban

namespace moban::skin {

namespace {

constexpr int kFadeSteps = 10;
constexpr COLORREF kFadeKey = 0xFF00FF;

Gdiplus::Color White(int opacity) { return Gdiplus::Color(static_cast<BYTE>(opacity), 255, 255, 255); }
Gdiplus::Color Black(int opacity) { return Gdiplus::Color(static_cast<BYTE>(opacity), 0, 0, 0); }

SIZE WindowSize(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

void SetRoundRegion(HWND box) {
    SIZE s = WindowSize(box);
    // The system owns the region from here on.
    SetWindowRgn(box, CreateRoundRectRgn(0, 0, s.cx + 1, s.cy + 1, 5, 5), TRUE);
}

void LayoutCloseButton(SkinWindow& w) {
    const int W = WindowSize(w.window).cx;
    w.buttonStrip = {W - kBoxCloseStripOffset, 0, kBoxCloseStripOffset, kStripHeight};
    for (CaptionButton& b : w.captionButtons)
        b.rect = {float(W - kBoxCloseStripOffset), 2, float(kBoxCloseStripOffset), float(kStripHeight)};
}

// The buttons end 12 pixels from the right edge, 5 apart, 33 above the bottom edge, in the
// order they are found; each keeps its size.
void ArrangeButtons(HWND box) {
    std::vector<std::pair<HWND, RECT>> buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_wcsicmp(ClassNameOf(child).c_str(), L"Button") != 0) continue;
        RECT r;
        GetWindowRect(child, &r);
        buttons.push_back({child, r});
    }
    if (buttons.empty()) return;
    const SIZE box_ = WindowSize(box);
    int total = 0;
    for (auto& b : buttons)
        total += b.second.right - b.second.left;
    total += 5 * static_cast<int>(buttons.size() - 1);
    int x = box_.cx - total - 12;
    for (auto& [button, r] : buttons) {
        const int width = r.right - r.left, height = r.bottom - r.top;
        SetWindowPos(button, nullptr, x, box_.cy - height - 33, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += width + 5;
    }
}

// The frame of the system becomes client area: the skin paints the whole window, and the
// controls' painters, which work in client coordinates, then meet the box's own picture.
void DropSystemFrame(HWND box) {
    RECT wr;
    GetWindowRect(box, &wr);
    // Where the client area starts inside the window, read before the frame goes.
    POINT shift = {0, 0};
    ClientToScreen(box, &shift);
    shift.x -= wr.left;
    shift.y -= wr.top;
    LONG style = GetWindowLongW(box, GWL_STYLE);
    style &= ~(WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME);
    SetWindowLongW(box, GWL_STYLE, style | WS_POPUP);
    SetWindowLongW(box, GWL_EXSTYLE,
                   GetWindowLongW(box, GWL_EXSTYLE) & ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
    SetWindowPos(box, nullptr, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The children keep their places on screen.
    if (!shift.x && !shift.y) return;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(child, nullptr, r.left + shift.x, r.top + shift.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The button row stands 33 pixels above the bottom edge wherever the system put it: a box
// laid out tighter than that grows downwards so the row stays clear of the texts.
int HeightForButtonRow(HWND box, int height) {
    int textBottom = 0, buttonHeight = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
        if (_wcsicmp(ClassNameOf(child).c_str(), L"Button") == 0)
            buttonHeight = std::max(buttonHeight, static_cast<int>(r.bottom - r.top));
        else textBottom = std::max(textBottom, static_cast<int>(r.bottom));
    }
    if (!buttonHeight) return height;
    return std::max(height, textBottom + 8 + buttonHeight + 33);
}

// --- Painting ---------------------------------------------------------------------------

void PaintBackground(Gdiplus::Graphics& g, HWND box, int W, int H) {
    SkinEngine& e = Engine();
    COLORREF color = e.globals.backgroundColor.value_or(GetSysColor(COLOR_BTNFACE));
    Gdiplus::Bitmap* picture = e.backgroundDecoded.get();
    // The owner the program gave the box, else the window the system made it owned by.
    HWND owner = MessageBoxOwner();
    if (!owner) owner = GetWindow(box, GW_OWNER);
    if (SkinWindow* o = RecordAt(FindOwnerSkinWindow(owner)); o && o->window != box) {
        if (o->fillColor >= 0) color = static_cast<COLORREF>(o->fillColor);
        if (o->ownPictureDecoded) picture = o->ownPictureDecoded.get();
    }
    g.Clear(Gdiplus::Color(ArgbFromColorref(color)));
    if (picture)
        g.DrawImage(picture, 0, 0, static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()));
    Gdiplus::SolidBrush veil(Gdiplus::Color(ArgbFromColorref(color, 150))), light(White(50));
    g.FillRectangle(&veil, 0, 0, W, H);
    g.FillRectangle(&light, 0, 0, W, H);
}

void PaintCaptionGloss(Gdiplus::Graphics& g, int W, int H) {
    Gdiplus::LinearGradientBrush upper(Gdiplus::PointF(0, 0), Gdiplus::PointF(0, 31), White(60), White(150));
    g.FillRectangle(&upper, 0, 0, W, 31);
    Gdiplus::LinearGradientBrush lower(Gdiplus::PointF(0, 1), Gdiplus::PointF(0, 30), White(150), White(225));
    g.FillRectangle(&lower, 0, 1, W, 29);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::GraphicsPath outer, inner;
    AddRoundRect(outer, 0, 0, float(W - 1), float(H - 1), 6);
    AddRoundRect(inner, 1, 1, float(W - 3), float(H - 3), 5);
    Gdiplus::Pen dark(Black(60)), bright(White(200)), line(White(150));
    g.DrawPath(&dark, &outer);
    g.DrawPath(&bright, &inner);
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    g.DrawLine(&line, 2, 31, W - 3, 31);
}

void PaintTitle(Gdiplus::Graphics& g, SkinWindow& w, int W) {
    HaloTextStyle style;
    style.textColor = 0;
    style.glowColor = 0xFFFFFF;
    style.blur = 4;
    style.face = L"黑体";
    style.size = 12;
    style.vertical = Gdiplus::StringAlignmentCenter;
    const int left = 8;
    DrawHaloText(g, WindowText(w.window), Gdiplus::Rect(left, -3, std::max(1, w.buttonStrip.x - left), 30), style);
}

// The stock bitmap a fresh memory DC holds: what the composite DC held before the skin's own.
HGDIOBJ StockBitmap() {
    MemoryDc probe(nullptr);
    return probe ? GetCurrentObject(probe.Get(), OBJ_BITMAP) : nullptr;
}

void RenderBox(SkinWindow& w) {
    HWND box = w.window;
    const SIZE s = WindowSize(box);
    const int W = s.cx, H = s.cy;
    if (W <= 0 || H <= 0 || !w.composite.EnsureDib(W, H)) return;
    SetPropW(box, kPropBoxOldBitmap, StockBitmap());
    SetPropW(box, kPropBoxBitmap, w.composite.Bitmap());
    memset(w.composite.Bits(), 0, static_cast<size_t>(W) * H * 4);
    w.frameValid.assign(w.frameValid.size(), false);
    {
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(w.composite);
        Gdiplus::Graphics g(surface.get());
        Gdiplus::GraphicsPath shape;
        AddRoundRect(shape, 0, 0, float(W - 1), float(H - 1), 6);
        g.SetClip(&shape);
        PaintBackground(g, box, W, H);
        PaintCaptionGloss(g, W, H);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        PaintTitle(g, w, W);
    }
    if (w.captionSnapshot.EnsureDib(W, w.captionHeight))
        BitBlt(w.captionSnapshot.Dc(), 0, 0, W, w.captionHeight, w.composite.Dc(), 0, 0, SRCCOPY);
    if (w.messageBox) DrawCaptionButton(w, 1, false, false, w.messageBox->closeHot ? 240 : 0);
    if (w.backgroundSnapshot.EnsureDib(W, H))
        BitBlt(w.backgroundSnapshot.Dc(), 0, 0, W, H, w.composite.Dc(), 0, 0, SRCCOPY);
    SetPropW(box, kPropBackgroundSnapshot, w.backgroundSnapshot.Dc());
}

void PaintBox(SkinWindow& w) {
    PaintDc paint(w.window);
    RenderBox(w);
    if (!w.composite) return;
    ChildlessDc dc(w.window, paint.Get());
    BitBlt(dc.Get(), 0, 0, w.composite.Width(), w.composite.Height(), w.composite.Dc(), 0, 0, SRCCOPY);
    w.dirty = 0;
}

// --- Fade-in and the closing shrink -----------------------------------------------------

// The fade runs on the box's own timer: it stops with the box, so nothing ever touches a
// window that is gone, and every box fades on its own.
// The box was restyled while it was being activated and was not yet on screen: a system
// that puts the keyboard on a window only when the focus moves (Wine without a window
// manager) left it nowhere, and Esc or Enter went unheard until a click. Moving the focus
// through the box once it shows gives the keyboard to it.
void ReclaimKeyboard(HWND box) {
    if (GetForegroundWindow() != box) return;
    HWND focus = GetFocus();
    if (focus != box) SetFocus(box);
    if (focus && focus != box && IsChild(box, focus)) SetFocus(focus);
}

void FadeStep(HWND box, MessageBoxState& state) {
    ++state.fadeStep;
    SetLayeredWindowAttributes(box, kFadeKey, static_cast<BYTE>(24 * state.fadeStep), LWA_COLORKEY | LWA_ALPHA);
    if (state.fadeStep == 1) ReclaimKeyboard(box);
    if (state.fadeStep >= kFadeSteps) {
        KillTimer(box, kMessageBoxFadeTimer);
        return;
    }
    SetTimer(box, kMessageBoxFadeTimer, static_cast<UINT>(50 - 5 * (state.fadeStep + 1)), nullptr);
}

void StartFade(HWND box, MessageBoxState& state) {
    if (!SetTimer(box, kMessageBoxFadeTimer, 45, nullptr)) {
        // Without a timer the box is shown at once rather than not at all.
        state.fadeStep = kFadeSteps;
        SetLayeredWindowAttributes(box, kFadeKey, 24 * kFadeSteps, LWA_COLORKEY | LWA_ALPHA);
        ReclaimKeyboard(box);
    }
}

// The box shrinks towards its centre and fades out as it goes: played on a picture of it in
// a window of its own, so the box itself is never left shrunk or transparent.
void PlayShrinkAndFade(HWND box) {
    RECT r;
    GetWindowRect(box, &r);
    int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    if (w < 10 || h < 10) return;
    BackBuffer shot;
    if (!shot.EnsureDib(w, h)) return;
    {
        WindowDc source(box, true);
        if (!source) return;
        BitBlt(shot.Dc(), 0, 0, w, h, source.Get(), 0, 0, SRCCOPY);
    }
    auto* pixels = static_cast<DWORD*>(shot.Bits());
    for (int i = 0; i < w * h; ++i)
        pixels[i] |= 0xFF000000; // opaque for the per-pixel blend
    HWND stage =
        CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                        L"Static", L"", WS_POPUP, x, y, w, h, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!stage) return;
    const int dx = w / 10, dy = h / 10;
    int opacity = 255;
    BackBuffer frame;
    for (int i = 1; i <= 10; ++i) {
        x += dx / 2;
        y += dy / 2;
        w -= dx;
        h -= dy;
        opacity -= 25;
        if (w < 1 || h < 1 || !frame.EnsureDib(w, h)) break;
        SetStretchBltMode(frame.Dc(), HALFTONE);
        StretchBlt(frame.Dc(), 0, 0, w, h, shot.Dc(), 0, 0, shot.Width(), shot.Height(), SRCCOPY);
        POINT at = {x, y}, origin = {0, 0};
        SIZE size = {w, h};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(opacity), AC_SRC_ALPHA};
        UpdateLayeredWindow(stage, nullptr, &at, &size, frame.Dc(), &origin, 0, &blend, ULW_ALPHA);
        if (i == 1) ShowWindow(stage, SW_SHOWNOACTIVATE);
        Sleep(static_cast<DWORD>(20 - i));
    }
    DestroyWindow(stage);
}

// --- The box's window procedure ------------------------------------------------------------

void LayOutBox(SkinWindow& w) {
    HWND box = w.window;
    DropSystemFrame(box);
    RECT wr;
    GetWindowRect(box, &wr);
    MoveWindow(box, wr.left, wr.top, wr.right - wr.left + 10, HeightForButtonRow(box, wr.bottom - wr.top), FALSE);
    SetRoundRegion(box);
    RECT client;
    GetClientRect(box, &client);
    w.designSize = {client.right, client.bottom};
    ArrangeButtons(box);
    LayoutCloseButton(w);
    InstallControlFamilies(w, box);
    InstallStatics(w, box, 9, 14);
    ShadowOptions shadow;
    shadow.depth = 15;
    shadow.opacity = 20;
    AttachShadow(box, shadow);
    w.dirty = 1;
    InvalidateRect(box, nullptr, FALSE);
}

LRESULT HitTest(HWND box, SkinWindow& w, LPARAM lp) {
    const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    RECT r;
    GetWindowRect(box, &r);
    if (x > r.left + w.buttonStrip.x && x < r.right - 5 && r.top + 3 < y && y <= r.top + 20) return HTCLOSE;
    if (y > r.top + kBoxCaptionHeight) return HTCLIENT;
    return HTCAPTION;
}

void SetCloseHot(SkinWindow& w, MessageBoxState& state, bool hot) {
    if (state.closeHot == (hot ? 1 : 0)) return;
    state.closeHot = hot ? 1 : 0;
    DrawCaptionButton(w, 1, false, true, hot ? 240 : 0);
}

void Release(HWND box) {
    KillTimer(box, kMessageBoxFadeTimer);
    // The record goes, and the box's procedure with it.
    ReleaseSkinWindow(box);
    RemovePropW(box, kPropBoxOldBitmap);
    RemovePropW(box, kPropBoxBitmap);
}

void OnSize(SkinWindow& w) {
    SetRoundRegion(w.window);
    LayoutCloseButton(w);
    w.dirty = 1;
}

void OnPaint(SkinWindow& w, MessageBoxState& state) {
    PaintBox(w);
    if (!state.fadeStarted) {
        state.fadeStarted = true;
        StartFade(w.window, state);
    }
}

void OnShowWindow(SkinWindow& w, MessageBoxState& state, bool show) {
    if (show && w.shadow && !w.maximized) {
        ShowShadow(w, true);
        MoveShadow(w, false);
    }
    // The fade does not wait for a paint that may never come right (a face the system
    // lacks, a failed picture): a box left at opacity 0 would be an invisible question.
    if (show && !state.fadeStarted) {
        state.fadeStarted = true;
        StartFade(w.window, state);
    }
}

void OnWindowPosChanging(SkinWindow& w, const MessageBoxState& state, const WINDOWPOS& pos) {
    HWND hwnd = w.window;
    // The answer hides the box: it leaves with the closing shrink, its shadow first.
    if ((pos.flags & SWP_HIDEWINDOW) && IsWindowVisible(hwnd) && state.fadeStarted) {
        ShowShadow(w, false);
        PlayShrinkAndFade(hwnd);
        return;
    }
    MoveShadowWith(w, hwnd, pos);
}

// The region handle belongs to the system unless it is a real one handed over.
LRESULT OnNcPaint(WPARAM wp) {
    if (wp > 1) DeleteObject(reinterpret_cast<HRGN>(wp));
    return 0;
}

// True when the mouse is over the close button (the message is answered then).
bool OnNcMouseMove(SkinWindow& w, MessageBoxState& state, WPARAM wp) {
    if (wp != HTCLOSE) {
        SetCloseHot(w, state, false);
        return false;
    }
    if (!state.trackingLeave) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE | TME_NONCLIENT, w.window, 0};
        state.trackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    SetCloseHot(w, state, true);
    return true;
}

void OnNcMouseLeave(SkinWindow& w, MessageBoxState& state) {
    state.trackingLeave = false;
    SetCloseHot(w, state, false);
}

// True when the press is the close button's: it acts on the release.
bool OnNcButtonDown(HWND box, MessageBoxState& state, WPARAM wp) {
    if (wp == HTCLOSE) return true;
    if (wp == HTCAPTION) {
        GetWindowRect(box, &state.dragRect);
        state.dragging = 1;
    }
    return false;
}

bool OnNcButtonUp(HWND box, MessageBoxState& state, WPARAM wp) {
    state.dragging = 0;
    if (wp != HTCLOSE) return false;
    SendMessageW(box, WM_CLOSE, 0, 0);
    return true;
}

LRESULT CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    // The box's one record rides with the subclass.
    auto* w = reinterpret_cast<SkinWindow*>(ref);
    if (!w || !w->messageBox) return CallNextSubclass(hwnd, msg, wp, lp);
    MessageBoxState& state = *w->messageBox;
    switch (msg) {
    case WM_SIZE: OnSize(*w); break;
    case WM_ACTIVATE: RemoveMessageBoxHook(); break;
    case kMessageBoxLayoutMessage: LayOutBox(*w); return 0;
    case WM_PAINT: OnPaint(*w, state); break; // the dialog's own paint finds nothing left to draw
    case WM_TIMER:
        if (wp != kMessageBoxFadeTimer) break;
        FadeStep(hwnd, state);
        return 0;
    case WM_SHOWWINDOW: OnShowWindow(*w, state, wp != 0); break;
    case WM_DRAWITEM:
        if (lp) PaintOwnerDrawnButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        break;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(*w, state, *reinterpret_cast<const WINDOWPOS*>(lp)); break;
    case WM_NCHITTEST: return HitTest(hwnd, *w, lp);
    case WM_NCPAINT: return OnNcPaint(wp);
    case WM_NCACTIVATE: return 1;
    case WM_NCMOUSEMOVE:
        if (OnNcMouseMove(*w, state, wp)) return 0;
        break;
    case WM_NCMOUSELEAVE: OnNcMouseLeave(*w, state); break;
    case WM_NCLBUTTONDOWN:
        if (OnNcButtonDown(hwnd, state, wp)) return 0;
        break;
    case WM_NCLBUTTONUP:
        if (OnNcButtonUp(hwnd, state, wp)) return 0;
        break;
    case WM_EXITSIZEMOVE: state.dragging = 0; break;
    case WM_CHANGEUISTATE:
        if (LOWORD(wp) == UIS_INITIALIZE) return 0;
        break;
    case WM_NCDESTROY: Release(hwnd); break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

// What makes a box look as it does beside the program's windows: a low caption with the
// close button alone, its title in a smaller regular face, dragged by its caption only.
SkinOptions BoxOptions() {
    SkinOptions o;
    o.captionHeight = kBoxCaptionHeight;
    o.framed = 1;
    o.resizable = 0;
    o.helpButton = 0;
    o.menuButton = 0;
    o.showTitle = 1;
    o.captionBand = 0;
    o.dragAnywhere = 0;
    o.titleSize = 13.0f;
    o.titleBold = 0;
    return o;
}

} // namespace

void SkinMessageBox(HWND box) {
    if (!box || !IsWindow(box) || FindSkinWindow(box)) return;
    if (!Engine().globals.initialised) return;
    SetWindowLongW(box, GWL_EXSTYLE, GetWindowLongW(box, GWL_EXSTYLE) | WS_EX_LAYERED);
    // Unseen until its first paint starts the fade.
    SetLayeredWindowAttributes(box, kFadeKey, 0, LWA_COLORKEY | LWA_ALPHA);
    SkinWindow* w = ApplySkinWithProcedure(box, BoxOptions(), MessageBoxProc);
    if (!w) return;
    w->messageBox.emplace();
    LayoutCloseButton(*w);
    // Some systems activate the box before they have laid out its texts and buttons: the
    // box is shaped once that is done. A posted message comes before the first paint.
    if (!PostMessageW(box, kMessageBoxLayoutMessage, 0, 0)) LayOutBox(*w);
}

const MessageBoxState* MessageBoxStateOf(HWND box) {
    SkinWindow* w = RecordOf(box);
    return w && w->messageBox ? &*w->messageBox : nullptr;
}

} // namespace moban::skin
