#include "tools/splash_window_win.h"

#include <memory>

#include "app/resource_ids.h"
#include "app/resources_win.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanSplashWindow";
constexpr int kWidth = 950;
constexpr int kHeight = 593;
constexpr UINT_PTR k时钟1 = 1;
constexpr UINT k时钟1Period = 10;
constexpr int kOpacityStep = 5;
constexpr int kOpaque = 255;
// The pause after the fade is a timer of its own, so the message loop keeps running through it.
constexpr UINT_PTR kPauseTimer = 2;
constexpr UINT kPauseMs = 500;
constexpr UINT kMsgDismiss = WM_APP + 1;
// Shown while the picture cannot be decoded: the splash's paper tone.
constexpr COLORREF kFallbackColor = RGB(0xE6, 0xDE, 0xCC);

struct SplashWindow {
    HWND hwnd = nullptr;
    int opacity = 0;
    std::function<void()> showMain;
    BitmapHandle picture;
};

SplashWindow* StateOf(HWND hwnd) {
    return reinterpret_cast<SplashWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void ApplyOpacity(SplashWindow& s) {
    SetWindowLongPtrW(s.hwnd, GWL_EXSTYLE, WS_EX_LAYERED);
    SetLayeredWindowAttributes(s.hwnd, 0, static_cast<BYTE>(s.opacity), LWA_ALPHA);
}

void OnCreate(SplashWindow& s) {
    s.picture = DecodePictureToHBitmap(LoadResourceBytes(IDR_SPLASH_JPG));
    s.opacity = 0;
    ApplyOpacity(s);
    SetTimer(s.hwnd, k时钟1, k时钟1Period, nullptr);
}

void On时钟1Tick(SplashWindow& s) {
    s.opacity += kOpacityStep;
    ApplyOpacity(s);
    if (s.opacity < kOpaque) return;
    KillTimer(s.hwnd, k时钟1);
    SetTimer(s.hwnd, kPauseTimer, kPauseMs, nullptr);
}

void OnPauseOver(SplashWindow& s) {
    KillTimer(s.hwnd, kPauseTimer);
    std::function<void()> showMain = std::move(s.showMain);
    if (showMain) showMain();
    // Destroyed from a posted message, after this handler has returned.
    PostMessageW(s.hwnd, kMsgDismiss, 0, 0);
}

void OnPaint(SplashWindow& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(s.hwnd, &ps);
    HDC memory = s.picture ? CreateCompatibleDC(dc) : nullptr;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, s.picture.get());
        BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    } else {
        HBRUSH brush = CreateSolidBrush(kFallbackColor);
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
    }
    EndPaint(s.hwnd, &ps);
}

LRESULT CALLBACK SplashProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        // The window takes the state over from ShowSplash and frees it at WM_NCDESTROY.
        auto* owner = static_cast<std::unique_ptr<SplashWindow>*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SplashWindow* s = owner->release();
        s->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
    }
    SplashWindow* s = StateOf(hwnd);
    if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        OnCreate(*s);
        return 0;
    case WM_TIMER:
        if (wp == k时钟1)
            On时钟1Tick(*s);
        else if (wp == kPauseTimer)
            OnPauseOver(*s);
        return 0;
    case WM_PAINT:
        OnPaint(*s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    // Alt+F4 on the splash would leave the program running with no window at all.
    case WM_CLOSE:
        return 0;
    case kMsgDismiss:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete s;
        return DefWindowProcW(hwnd, msg, wp, lp);
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void RegisterSplashClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(instance, kClassName, &wc)) return;
    wc.lpfnWndProc = SplashProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
}

} // namespace

HWND ShowSplash(HINSTANCE instance, std::function<void()> showMain) {
    RegisterSplashClass(instance);
    // Centred on the work area of the primary screen.
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int x = work.left + (work.right - work.left - kWidth) / 2;
    int y = work.top + (work.bottom - work.top - kHeight) / 2;
    auto state = std::make_unique<SplashWindow>();
    HWND hwnd = CreateWindowExW(WS_EX_LAYERED, kClassName, L"青灯墨伴", WS_POPUP, x, y, kWidth, kHeight, nullptr,
                                nullptr, instance, &state);
    if (!hwnd) {
        // A start without the splash is still a start.
        if (showMain) showMain();
        return nullptr;
    }
    // No tick can run before the message loop does, so the handover is in place in time.
    StateOf(hwnd)->showMain = std::move(showMain);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return hwnd;
}

} // namespace moban
