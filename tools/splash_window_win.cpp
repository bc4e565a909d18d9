#include "tools/splash_window_win.h"

#include <memory>

#include "services/resource_ids.h"
#include "skin/resources_win.h"
#include "services/app_messages_win.h"
#include "services/gdi_win.h"
#include "services/window_class_win.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanSplashWindow";
constexpr int kWidth = 950;
constexpr int kHeight = 593;
constexpr UINT_PTR k时钟1 = kSplashFadeTimer;
constexpr UINT k时钟1Period = 10;
constexpr int kOpacityStep = 5;
constexpr int kOpaque = 255;
// The pause after the fade is a timer of its own, so the message loop keeps running through it.
constexpr UINT_PTR kPauseTimer = kSplashPauseTimer;
constexpr UINT kPauseMs = 500;
// Shown while the picture cannot be decoded: the splash's paper tone.
constexpr COLORREF kFallbackColor = RGB(0xE6, 0xDE, 0xCC);

struct SplashWindow {
    HWND hwnd = nullptr;
    int opacity = 0;
    std::function<void()> showMain;
    BitmapHandle picture;

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
};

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
    PostMessageW(s.hwnd, kSplashDismissMessage, 0, 0);
}

void OnPaint(SplashWindow& s) {
    PaintDc paint(s.hwnd);
    MemoryDc memory(s.picture ? MemoryDc(paint.Get()) : MemoryDc());
    if (memory) {
        Selection picture(memory.Get(), s.picture.get());
        BitBlt(paint.Get(), 0, 0, kWidth, kHeight, memory.Get(), 0, 0, SRCCOPY);
    } else {
        SetDCBrushColor(paint.Get(), kFallbackColor);
        FillRect(paint.Get(), &paint.Dirty(), static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }
}

LRESULT SplashWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(*this); return 0;
    case WM_TIMER:
        if (wp == k时钟1) On时钟1Tick(*this);
        else if (wp == kPauseTimer) OnPauseOver(*this);
        return 0;
    case WM_PAINT: OnPaint(*this); return 0;
    case WM_ERASEBKGND: return 1;
    // Alt+F4 on the splash would leave the program running with no window at all.
    case WM_CLOSE: return 0;
    case kSplashDismissMessage: DestroyWindow(hwnd); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

HWND ShowSplash(HINSTANCE instance, std::function<void()> showMain) {
    WindowClassInfo classInfo{kClassName};
    classInfo.icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    RegisterObjectWindowClass<SplashWindow>(instance, classInfo);
    // Centred on the work area of the primary screen.
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int x = work.left + (work.right - work.left - kWidth) / 2;
    int y = work.top + (work.bottom - work.top - kHeight) / 2;
    HWND hwnd = CreateObjectWindow(std::make_unique<SplashWindow>(), WS_EX_LAYERED, kClassName, L"青灯墨伴", WS_POPUP,
                                   x, y, kWidth, kHeight, nullptr, nullptr, instance);
    if (!hwnd) {
        // A start without the splash is still a start.
        if (showMain) showMain();
        return nullptr;
    }
    // No tick can run before the message loop does, so the handover is in place in time.
    WindowObject<SplashWindow>(hwnd)->showMain = std::move(showMain);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return hwnd;
}

} // namespace moban
