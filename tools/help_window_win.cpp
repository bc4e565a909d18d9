/*
 * Shows the help document in a top-level window hosting a web browser control, or a static notice
 * with the file's path when the control cannot be made or cannot navigate. OpenHelp checks that
 * the file exists, registers the class and hands the HelpWindow state to CreateObjectWindow.
 * WM_CREATE then builds either the browser or the notice, and WM_SIZE keeps whichever one exists
 * fitted to the client area. WM_DESTROY drops the browser before the window goes.
 */
#include "tools/help_window_win.h"

#include <algorithm>
#include <memory>
#include <string>

#include "services/tool_window_win.h"
#include "services/resource_ids.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/settings_paths.h"
#include "services/gdi_win.h"
#include "services/message_box_win.h"
#include "services/window_class_win.h"
#include "tools/web_browser_host_win.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanHelpWindow";
constexpr int kWidth = 783;
constexpr int kHeight = 561;
constexpr RECT k超文本浏览框1 = {0, 0, 784, 560};
constexpr int kNoticeMargin = 24;

struct HelpWindow {
    HWND hwnd = nullptr;
    GbkString document;
    std::unique_ptr<WebBrowserHost> 超文本浏览框1;
    HWND notice = nullptr;
    FontOwner noticeFont;

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
};

// The fixed explanation is followed by the document's path, converted from GBK for display.
std::wstring NoticeText(const GbkString& document) {
    return Utf8ToWide("本机没有可用的网页浏览组件，无法在这里显示帮助。\r\n\r\n请用浏览器打开帮助文件：\r\n") +
           GbkToWide(document);
}

// The notice fills the client area inset by kNoticeMargin on every side; a client area 700 wide
// gives a notice 652 wide.
void ShowNotice(HelpWindow& w) {
    RECT client;
    GetClientRect(w.hwnd, &client);
    w.notice =
        CreateWindowExW(0, L"STATIC", NoticeText(w.document).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, kNoticeMargin,
                        kNoticeMargin, client.right - 2 * kNoticeMargin, client.bottom - 2 * kNoticeMargin, w.hwnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHelpNoticeId)), nullptr, nullptr);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // The message font is applied only when the system metrics can be read; otherwise the static
    // keeps its default font. noticeFont holds the font for as long as the window state lives.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        w.noticeFont.Reset(CreateFontIndirectW(&metrics.lfMessageFont));
        SendMessageW(w.notice, WM_SETFONT, reinterpret_cast<WPARAM>(w.noticeFont.Get()), FALSE);
    }
}

void OnCreate(HelpWindow& w) {
    w.超文本浏览框1 = WebBrowserHost::Create(w.hwnd, k超文本浏览框1, {});
    // A browser that was created but failed to navigate is reset before the notice replaces it, so
    // at most one of the two exists.
    if (!w.超文本浏览框1 || !w.超文本浏览框1->Navigate(GbkToWide(w.document))) {
        w.超文本浏览框1.reset();
        ShowNotice(w);
    }
}

void OnSize(HelpWindow& w, int width, int height) {
    // The browser keeps its own 784 x 560 until the author resizes the window.
    if (w.超文本浏览框1 && width > 0 && height > 0) w.超文本浏览框1->SetRect({0, 0, width, height});
    // The notice is moved whatever the size, using the same margins as when it was created.
    if (w.notice)
        MoveWindow(w.notice, kNoticeMargin, kNoticeMargin, width - 2 * kNoticeMargin, height - 2 * kNoticeMargin, TRUE);
}

void OnDestroy(HelpWindow& w) {
    // The control must let go of this window while it still exists.
    w.超文本浏览框1.reset();
}

LRESULT HelpWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(*this); return 0;
    case WM_SIZE: OnSize(*this, LOWORD(lp), HIWORD(lp)); return 0;
    case WM_CTLCOLORSTATIC:
        // Only the notice gets the window colour, matching the class background; other statics
        // fall through to the default handling.
        if (reinterpret_cast<HWND>(lp) == notice) {
            SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_DESTROY: OnDestroy(*this); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

HWND OpenHelp(HWND owner, const GbkString& run) {
    GbkString document = HelpDocumentFile(run);
    // A missing file is reported and no window is made.
    if (!FileExists(document)) {
        ShowSkinnedMessageBox(owner, "帮助文件不存在！", MB_OK, "提示", true);
        return nullptr;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassInfo classInfo{kClassName};
    classInfo.icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    classInfo.background = GetSysColorBrush(COLOR_WINDOW);
    // If registration fails, this returns nullptr without any message.
    if (!RegisterObjectWindowClass<HelpWindow>(instance, classInfo)) return nullptr;
    auto state = std::make_unique<HelpWindow>();
    state->document = document;
    // Over the middle of the window that asked for help.
    const auto [x, y] = PlaceOverOwner(owner, kWidth, kHeight);
    HWND hwnd = CreateObjectWindow(std::move(state), 0, kClassName, L"", WS_OVERLAPPEDWINDOW, x, y, kWidth, kHeight,
                                   owner, nullptr, instance);
    if (!hwnd) return nullptr;
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

} // namespace moban
