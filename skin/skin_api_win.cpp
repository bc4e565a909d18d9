#include "skin/skin_api_win.h"

#include <gdiplus.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <map>
#include <memory>

#include "services/subclass_win.h"

namespace moban {

namespace {

struct SkinnedWindow {
    SkinOptions options;
    std::function<void()> menuHandler;
    std::string ownPicture;
    std::optional<int> ownPictureMode;
};

struct SkinEngine {
    SkinGlobalState globals;
    std::map<HWND, SkinnedWindow> windows;
    std::map<HWND, bool> containers; // value: registered as a tab control
    ULONG_PTR gdiplusToken = 0;
    std::unique_ptr<Gdiplus::Bitmap> decodedPicture;
    // The picture scaled to the last size asked for: scaling is done once per size and
    // background, every paint after that only copies the part it needs.
    HBITMAP scaled = nullptr;
    SIZE scaledSize = {0, 0};
};

SkinEngine& Engine() {
    static SkinEngine engine;
    return engine;
}

std::unique_ptr<Gdiplus::Bitmap> DecodePicture(const std::string& bytes) {
    if (bytes.empty() || !Engine().gdiplusToken) return nullptr;
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    if (!stream) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) bitmap.reset();
    return bitmap;
}

BOOL CALLBACK RepaintThreadWindow(HWND hwnd, LPARAM) {
    if (IsWindowVisible(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}

constexpr UINT_PTR kSkinSubclassId = 0x534B494E;
constexpr int kCaptionHeight = 25;
constexpr int kCaptionButton = 22;

// Caption buttons, right to left: close, minimise; the menu button sits at the left.
enum class CaptionPart { None, Close, Minimize, Menu };

CaptionPart CaptionPartAt(HWND hwnd, POINT client) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (client.y < 2 || client.y >= 2 + kCaptionButton) return CaptionPart::None;
    if (client.x >= rc.right - 4 - kCaptionButton && client.x < rc.right - 4) return CaptionPart::Close;
    if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_MINIMIZEBOX) && client.x >= rc.right - 4 - 2 * kCaptionButton &&
        client.x < rc.right - 4 - kCaptionButton)
        return CaptionPart::Minimize;
    auto it = Engine().windows.find(hwnd);
    bool menu = it != Engine().windows.end() && it->second.options.menuButton.value_or(0) && it->second.menuHandler;
    if (menu && client.x >= 4 && client.x < 4 + kCaptionButton) return CaptionPart::Menu;
    return CaptionPart::None;
}

void PaintCaption(HWND hwnd, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT band = {0, 0, rc.right, kCaptionHeight};
    HBRUSH brush = CreateSolidBrush(Engine().globals.themeColor);
    FillRect(dc, &band, brush);
    DeleteObject(brush);
    wchar_t title[256];
    GetWindowTextW(hwnd, title, 256);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT text = {4 + kCaptionButton + 6, 0, rc.right - 3 * kCaptionButton, kCaptionHeight};
    DrawTextW(dc, title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    RECT close = {rc.right - 4 - kCaptionButton, 2, rc.right - 4, 2 + kCaptionButton};
    DrawTextW(dc, L"×", 1, &close, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_MINIMIZEBOX) {
        RECT min = {close.left - kCaptionButton, 2, close.left, 2 + kCaptionButton};
        DrawTextW(dc, L"－", 1, &min, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    RECT menu = {4, 2, 4 + kCaptionButton, 2 + kCaptionButton};
    auto it = Engine().windows.find(hwnd);
    if (it != Engine().windows.end() && it->second.options.menuButton.value_or(0))
        DrawTextW(dc, L"≡", 1, &menu, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SelectObject(dc, old);
    DeleteObject(font);
}

bool IsFramed(HWND hwnd) {
    auto it = Engine().windows.find(hwnd);
    return it != Engine().windows.end() && it->second.options.framed.value_or(1);
}

LRESULT CALLBACK SkinnedWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HDC dc = reinterpret_cast<HDC>(wp);
        PaintSkinBackground(dc, rc);
        if (IsFramed(hwnd)) PaintCaption(hwnd, dc);
        return 1;
    }
    case WM_SETTEXT: {
        LRESULT r = CallNextSubclass(hwnd, msg, wp, lp);
        RECT band;
        GetClientRect(hwnd, &band);
        band.bottom = kCaptionHeight;
        InvalidateRect(hwnd, &band, TRUE);
        return r;
    }
    case WM_NCHITTEST: {
        LRESULT hit = CallNextSubclass(hwnd, msg, wp, lp);
        if (hit != HTCLIENT || !IsFramed(hwnd)) return hit;
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(hwnd, &pt);
        if (pt.y < kCaptionHeight && CaptionPartAt(hwnd, pt) == CaptionPart::None) return HTCAPTION;
        return hit;
    }
    case WM_LBUTTONUP: {
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        switch (IsFramed(hwnd) ? CaptionPartAt(hwnd, pt) : CaptionPart::None) {
        case CaptionPart::Close: PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); return 0;
        case CaptionPart::Minimize: PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0); return 0;
        case CaptionPart::Menu: InvokeMenuButton(hwnd); return 0;
        case CaptionPart::None: break;
        }
        break;
    }
    case WM_NCRBUTTONUP:
        // A right click on the caption opens the main menu too, as the menu button does.
        if (wp == HTCAPTION && InvokeMenuButton(hwnd)) return 0;
        break;
    case WM_NCDESTROY:
        Engine().windows.erase(hwnd);
        RemoveSubclass(hwnd, SkinnedWindowProc, kSkinSubclassId);
        break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

// The skinned frame is drawn inside the window: the system's caption and borders go,
// the window keeps its outer size.
void UseOwnFrame(HWND hwnd) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    style &= ~(WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN);
    style |= WS_POPUP;
    SetWindowLongW(hwnd, GWL_STYLE, style);
    SetWindowPos(hwnd, nullptr, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void DropScaledBackground() {
    SkinEngine& e = Engine();
    if (e.scaled) DeleteObject(e.scaled);
    e.scaled = nullptr;
    e.scaledSize = {0, 0};
}

} // namespace

void SkinInitGlobals() {
    SkinEngine& e = Engine();
    e.windows.clear();
    e.globals = SkinGlobalState{};
}

void SkinInit() {
    SkinEngine& e = Engine();
    if (!e.gdiplusToken) {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&e.gdiplusToken, &input, nullptr);
    }
    e.globals.initialised = true;
}

void SkinShutdown() {
    SkinEngine& e = Engine();
    e.decodedPicture.reset();
    DropScaledBackground();
    e.windows.clear();
    if (e.gdiplusToken) {
        Gdiplus::GdiplusShutdown(e.gdiplusToken);
        e.gdiplusToken = 0;
    }
    e.globals.initialised = false;
}

void SkinSetControlOptions(int enabled, std::optional<int> alpha, std::optional<int> trackbarOption) {
    SkinGlobalState& g = Engine().globals;
    g.skinControlsEnabled = enabled;
    g.controlAlpha = alpha.value_or(160);
    g.controlTransparency = alpha ? 1 : 0;
    g.trackbarStyle = trackbarOption.value_or(1);
}

void ApplySkin(HWND window, const SkinOptions& options) {
    SkinEngine& e = Engine();
    if (e.windows.count(window)) return;
    e.windows[window].options = options;
    AddSubclass(window, SkinnedWindowProc, kSkinSubclassId, 0);
    if (options.framed.value_or(1)) UseOwnFrame(window);
}

void SetMenuButtonHandler(HWND window, std::function<void()> routine) {
    auto it = Engine().windows.find(window);
    if (it != Engine().windows.end()) it->second.menuHandler = std::move(routine);
}

void ApplyBackground(const SkinBackground& bg) {
    SkinEngine& e = Engine();
    SkinGlobalState& g = e.globals;
    ++g.applyBackgroundCalls;
    if (!bg.theme || *bg.theme != -1) g.themeColor = bg.theme ? static_cast<COLORREF>(*bg.theme) : 0xDDCA22;
    bool hasPicture = (bg.picture && !bg.picture->empty()) || (bg.picturePath && !bg.picturePath->empty());
    if (!hasPicture && !bg.color) return;
    if (hasPicture) {
        g.backgroundPicture = bg.picture.value_or(std::string());
        g.backgroundColor = bg.color;
        g.backgroundMode = bg.mode.value_or(4);
        e.decodedPicture = DecodePicture(g.backgroundPicture);
        DropScaledBackground();
    } else {
        g.backgroundPicture.clear();
        g.backgroundColor = bg.color;
        e.decodedPicture.reset();
        DropScaledBackground();
    }
    if (bg.theme && *bg.theme == -1 && g.backgroundColor) g.themeColor = *g.backgroundColor;
    EnumThreadWindows(GetCurrentThreadId(), RepaintThreadWindow, 0);
}

const SkinGlobalState& SkinGlobals() { return Engine().globals; }

std::optional<SkinOptions> SkinOptionsOf(HWND window) {
    auto it = Engine().windows.find(window);
    if (it == Engine().windows.end()) return std::nullopt;
    return it->second.options;
}

int SetWindowBackground(HWND window, std::string_view picture, std::optional<int> mode) {
    auto it = Engine().windows.find(window);
    if (it == Engine().windows.end() || picture.empty()) return 0;
    it->second.ownPicture.assign(picture);
    it->second.ownPictureMode = mode;
    return 1;
}

std::string WindowBackgroundOf(HWND window) {
    auto it = Engine().windows.find(window);
    return it == Engine().windows.end() ? std::string() : it->second.ownPicture;
}

namespace {

void RegisterControl(HWND control, bool tab) {
    auto& containers = Engine().containers;
    std::erase_if(containers, [](const auto& entry) { return !IsWindow(entry.first); });
    containers.try_emplace(control, tab);
}

} // namespace

void RegisterContainer(HWND container, std::optional<COLORREF>, std::optional<int>, std::optional<int>) {
    RegisterControl(container, false);
}

void RegisterTabControl(HWND tab, std::optional<COLORREF>, COLORREF, int) { RegisterControl(tab, true); }

bool IsRegisteredContainer(HWND control) { return IsWindow(control) && Engine().containers.count(control) != 0; }

bool InvokeMenuButton(HWND window) {
    auto it = Engine().windows.find(window);
    if (it == Engine().windows.end() || !it->second.menuHandler) return false;
    // Copy: the routine may pop up a menu that re-enters the engine.
    std::function<void()> routine = it->second.menuHandler;
    routine();
    return true;
}

void PaintSkinBackground(HDC dc, const RECT& rc) {
    SkinEngine& e = Engine();
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return;
    if (e.decodedPicture && (!e.scaled || e.scaledSize.cx != width || e.scaledSize.cy != height)) {
        DropScaledBackground();
        HDC mem = CreateCompatibleDC(dc);
        e.scaled = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ old = SelectObject(mem, e.scaled);
        {
            Gdiplus::Graphics g(mem);
            g.DrawImage(e.decodedPicture.get(), Gdiplus::Rect(0, 0, width, height));
        }
        SelectObject(mem, old);
        DeleteDC(mem);
        e.scaledSize = {width, height};
    }
    // Only the part the DC can show is copied.
    RECT clip, part;
    if (GetClipBox(dc, &clip) == NULLREGION) return;
    if (!IntersectRect(&part, &clip, &rc)) return;
    if (!e.decodedPicture) {
        HBRUSH brush = CreateSolidBrush(e.globals.backgroundColor.value_or(RGB(0x40, 0x48, 0x50)));
        FillRect(dc, &part, brush);
        DeleteObject(brush);
        return;
    }
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, e.scaled);
    BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, mem, part.left - rc.left,
           part.top - rc.top, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

} // namespace moban
