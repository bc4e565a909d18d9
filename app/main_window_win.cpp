#include "app/main_window_win.h"

#include "app/app_texts.h"
#include "base/codepage.h"

namespace moban {

namespace {

constexpr wchar_t kMainWindowClass[] = L"MoBanMainWindow";
constexpr int kMainLeft = 50;
constexpr int kMainTop = 50;
constexpr int kMainWidth = 998;
constexpr int kMainHeight = 623;

struct MainWindow {
    HWND hwnd = nullptr;
};

MainWindow* FromHwnd(HWND hwnd) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

void OnDestroy(MainWindow*) { PostQuitMessage(0); }

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    MainWindow* self = FromHwnd(hwnd);
    switch (msg) {
    case WM_DESTROY: OnDestroy(self); return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete self;
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {sizeof wc};
    if (GetClassInfoExW(instance, kMainWindowClass, &wc)) return true;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassExW(&wc) != 0;
}

} // namespace

HWND CreateMainWindow(HINSTANCE instance) {
    if (!RegisterMainWindowClass(instance)) return nullptr;
    auto* self = new MainWindow;
    std::wstring caption = Utf8ToWide(kMainCaption);
    HWND hwnd = CreateWindowExW(0, kMainWindowClass, caption.c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, kMainLeft,
                                kMainTop, kMainWidth, kMainHeight, nullptr, nullptr, instance, self);
    if (!hwnd) delete self;
    return hwnd;
}

} // namespace moban
