#pragma once
// A small OLE container for the system's WebBrowser control, shared by the windows that show pages.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace moban {

// Events of the page, delivered on the GUI thread. Any of them may be left empty.
struct WebBrowserEvents {
    std::function<void(const std::wstring& text)> statusTextChanged;
    std::function<void(const std::wstring& title)> titleChanged;
    std::function<void()> loadingStarted;
    // May come more than once per page: a page with frames completes in parts.
    std::function<void(const std::wstring& address)> documentComplete;
    // The page asks for a window of its own; return true to refuse it.
    std::function<bool()> newWindowRequested;
};

class WebBrowserHost {
public:
    // Creates the control as a child of `parent` at `rect` (client coordinates of parent). Null when the
    // control cannot be created, e.g. on a system without an HTML engine: the caller shows a notice instead.
    // Destroy the host before its parent window is destroyed (WM_DESTROY at the latest).
    static std::unique_ptr<WebBrowserHost> Create(HWND parent, const RECT& rect, WebBrowserEvents events);
    ~WebBrowserHost();
    WebBrowserHost(const WebBrowserHost&) = delete;
    WebBrowserHost& operator=(const WebBrowserHost&) = delete;

    bool Navigate(std::wstring_view address);
    void SetRect(const RECT& rect);
    std::wstring LocationUrl() const;
    std::wstring StatusText() const;
    // The control's own window (a child of parent).
    HWND window() const { return window_; }
    // Lets the page handle its keys (Tab, Enter, Ctrl+C ...); call from the message loop before
    // TranslateMessage. True when the page consumed the message.
    bool PreTranslateMessage(MSG& msg);
    // The same for whichever open page the message is meant for; the program's message loop calls it.
    static bool PreTranslateForAnyHost(MSG& msg);

private:
    static std::vector<WebBrowserHost*>& LiveHosts();
    WebBrowserHost() = default;
    struct Interfaces;
    std::unique_ptr<Interfaces> com_;
    HWND window_ = nullptr;
    bool oleStarted_ = false;
};

} // namespace moban
