/*
 * Builds and runs the research window. OpenResearchWindow registers the class and creates a
 * ResearchWindow object tied to the HWND. Its WM_CREATE builds the child controls, an embedded
 * browser through WebBrowserHost (or a static notice when none can be created) and the history
 * list, then lays them out and navigates to the starting address. The browser's events come back
 * through the exported OnResearch functions, which find the object again by HWND and class name,
 * so any other window is ignored. Addresses reach the browser only through Navigate, which logs
 * each one; Enter in the address box, a history double-click and a page's new-window request all
 * end there.
 */
#include "tools/research_window_win.h"

#include <algorithm>
#include <memory>

#include "services/tool_window_win.h"
#include "services/label_win.h"
#include "base/codepage.h"
#include "services/app_messages_win.h"
#include "services/gdi_win.h"
#include "services/subclass_win.h"
#include "services/window_class_win.h"
#include "services/window_text_win.h"
#include "skin/skin_api_win.h"
#include "tools/research_history.h"
#include "tools/research_layout.h"
#include "tools/web_browser_host_win.h"

namespace moban {

namespace {

// Also the test in WindowOf: only windows of this class are treated as a ResearchWindow.
constexpr wchar_t kClassName[] = L"MobanResearchWindow";
// Clock refresh period; OnCreate sets the first text directly, so the label is not blank for the
// first second.
constexpr UINT kClockPeriodMs = 1000;
// Delay between a history double-click and the navigation it triggers; see On列表框1DoubleClicked.
constexpr UINT kHistoryPickDelayMs = 100;
// Identifies this subclass on the address box so WM_NCDESTROY removes exactly this one.
constexpr UINT_PTR kAddressSubclassId = 0x52455341;

// Per-window state handed to CreateObjectWindow and found again with WindowObject. Every placement
// reads the rectangles in controls, so they must be updated before PlaceControls runs.
struct ResearchWindow {
    HWND hwnd = nullptr;
    std::wstring initialAddress;
    FontOwner font;
    HWND 透明标签1 = nullptr;
    HWND 编辑框1 = nullptr;
    HWND 按钮1 = nullptr;
    HWND 列表框1 = nullptr;
    HWND 透明标签2 = nullptr;
    HWND 透明标签3 = nullptr;
    HWND notice = nullptr;
    // Null when WebBrowserHost::Create failed; notice then takes its place, and every use checks
    // for null.
    std::unique_ptr<WebBrowserHost> 超文本浏览框1;
    ResearchControls controls = InitialResearchControls();
    std::vector<GbkString> history = InitialHistory();
    // Each address passed to Navigate, oldest first, whether or not a browser exists.
    std::vector<std::wstring> navigations;
    bool opened = false; // the opening layout is done; later sizes are size changes
    // Client size of the last layout; a WM_SIZE reporting this same size is dropped.
    SIZE laidOutSize{};

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnCreate();
    void OnSize(int width, int height);
    void OnCommand(int id, int code);
    void OnTimer(UINT_PTR id);
    void On按钮1Clicked();
    void On列表框1DoubleClicked();
    void OnHistoryPickDue();
    void Navigate(const std::wstring& address);
    void PlaceControls();
    void ShowHistory();
    void SetHistoryHeight(int height);
    HWND Control(DWORD exStyle, const wchar_t* cls, const char* textUtf8, DWORD style, const ControlRect& r, int id);
};

// Returns null for a null handle or for a window of another class, so the exported handlers can be
// given any HWND.
ResearchWindow* WindowOf(HWND hwnd) {
    wchar_t cls[64];
    if (!hwnd || !GetClassNameW(hwnd, cls, 64) || wcscmp(cls, kClassName) != 0) return nullptr;
    return WindowObject<ResearchWindow>(hwnd);
}

bool IsWebAddress(const std::wstring& text) {
    return text.rfind(L"http://", 0) == 0 || text.rfind(L"https://", 0) == 0;
}

// Null controls are skipped; notice is null whenever the browser exists.
void Place(HWND control, const ControlRect& r) {
    if (control) MoveWindow(control, r.x, r.y, r.width, r.height, TRUE);
}

// Enter in the address box navigates; every other key is the box's own.
LRESULT CALLBACK AddressBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    // ref is the ResearchWindow pointer given to AddSubclass in OnCreate.
    auto* w = reinterpret_cast<ResearchWindow*>(ref);
    if (msg == WM_KEYDOWN && wp == VK_RETURN) {
        // The box's current text goes to Navigate; returning 0 keeps the key from the edit
        // control.
        w->Navigate(WindowText(hwnd));
        return 0;
    }
    if (msg == WM_CHAR && wp == L'\r') return 0; // no beep for the Enter already handled
    // The subclass is removed as the box goes away, and the message still passes on to the next
    // procedure.
    if (msg == WM_NCDESTROY) RemoveSubclass(hwnd, AddressBoxProc, kAddressSubclassId);
    return CallNextSubclass(hwnd, msg, wp, lp);
}

// Builds the notice shown where there is no browser: a fixed message, plus, for a non-empty
// address, a blank line and the labelled address; an empty address gives the message alone.
std::wstring NoticeText(const std::wstring& address) {
    std::wstring text = Utf8ToWide("本机没有可用的网页浏览组件，无法在这里显示网页。");
    if (!address.empty()) text += Utf8ToWide("\r\n\r\n地址：") + address;
    return text;
}

// Creates a visible child with id as its control id and the UTF-8 text converted to UTF-16, then
// sets the shared font on it; the font must already exist, so OnCreate makes it first.
HWND ResearchWindow::Control(DWORD exStyle, const wchar_t* cls, const char* textUtf8, DWORD style, const ControlRect& r,
                             int id) {
    HWND h =
        CreateWindowExW(exStyle, cls, Utf8ToWide(textUtf8).c_str(), WS_CHILD | WS_VISIBLE | style, r.x, r.y, r.width,
                        r.height, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    return h;
}

void ResearchWindow::OnCreate() {
    // A negative height asks GDI for a 12-pixel character height instead of a cell height.
    font.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    const ResearchControls& c = controls;
    透明标签1 = Control(WS_EX_TRANSPARENT, L"Static", "地址：", SS_LEFT, c.addressLabel, kIdResearch透明标签1);
    编辑框1 = Control(WS_EX_CLIENTEDGE, L"Edit", "http://", ES_AUTOHSCROLL | WS_TABSTOP, c.address, kIdResearch编辑框1);
    // From here, Enter in this box reaches Navigate through AddressBoxProc.
    AddSubclass(编辑框1, AddressBoxProc, kAddressSubclassId, reinterpret_cast<DWORD_PTR>(this));
    按钮1 = Control(0, L"Button", "记录", BS_PUSHBUTTON | WS_TABSTOP, c.historyButton, kIdResearch按钮1);
    透明标签2 = Control(WS_EX_TRANSPARENT, L"Static", "", SS_LEFT, c.status, kIdResearch透明标签2);
    透明标签3 = Control(WS_EX_TRANSPARENT, L"Static", "", SS_LEFT, c.clock, kIdResearch透明标签3);

    // The callbacks capture the HWND, not this; each one looks the object up again through
    // WindowOf when it fires.
    WebBrowserEvents events;
    HWND self = hwnd;
    events.loadingStarted = [self] { OnResearchLoadingStarted(self); };
    events.documentComplete = [self](const std::wstring& address) { OnResearchDocumentComplete(self, address); };
    events.newWindowRequested = [self] {
        ResearchWindow* w = WindowOf(self);
        // The status line text at the moment of the request is offered as the link's target; it is
        // empty once the browser is gone.
        return OnResearchNewWindowRequested(self, w && w->超文本浏览框1 ? w->超文本浏览框1->StatusText() : L"");
    };
    const ControlRect& b = c.browser;
    超文本浏览框1 = WebBrowserHost::Create(hwnd, RECT{b.x, b.y, b.x + b.width, b.y + b.height}, std::move(events));
    // Without a browser, a plain static of the browser's rectangle stands in; WM_CTLCOLORSTATIC
    // paints it in the window colour.
    if (!超文本浏览框1) notice = Control(0, L"Static", "", SS_LEFT, c.browser, kIdResearchNotice);
    // Last, so the opened history lies over the page.
    列表框1 = Control(WS_EX_CLIENTEDGE, L"ListBox", "", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, c.history,
                      kIdResearch列表框1);
    ShowHistory();

    ApplySkin(hwnd);
    SetTimer(hwnd, kResearchClockTimer, kClockPeriodMs, nullptr);
    RECT client;
    GetClientRect(hwnd, &client);
    // The opening layout uses kOpeningClockOffset; later size changes go through LayoutAfterResize
    // instead.
    controls = Layout(controls, client.right, client.bottom, kOpeningClockOffset);
    // The button follows the right edge from the start: at its first place the widened
    // address box would run under it.
    controls.historyButton.x = LayoutAfterResize(controls, client.right, client.bottom).historyButton.x;
    // Recorded so OnSize ignores a WM_SIZE of this same size.
    laidOutSize = {client.right, client.bottom};
    PlaceControls();
    OnResearchClockTick(hwnd);
    // Last, once every control is in place, so the first page loads into a browser already at its
    // final size.
    Navigate(initialAddress);
}

// Moves each control to its rectangle in controls; the address label keeps its creation place. The
// browser takes a corner RECT, while notice takes the same ControlRect.
void ResearchWindow::PlaceControls() {
    Place(编辑框1, controls.address);
    Place(按钮1, controls.historyButton);
    Place(列表框1, controls.history);
    Place(透明标签2, controls.status);
    Place(透明标签3, controls.clock);
    const ControlRect& b = controls.browser;
    if (超文本浏览框1) 超文本浏览框1->SetRect(RECT{b.x, b.y, b.x + b.width, b.y + b.height});
    Place(notice, b);
}

void ResearchWindow::OnSize(int width, int height) {
    // Nothing happens until OpenResearchWindow sets opened, so the WM_SIZE messages sent while the
    // window is created and shown leave the opening layout alone.
    if (!opened || (width == laidOutSize.cx && height == laidOutSize.cy)) return;
    laidOutSize = {width, height};
    // Each size change is derived from the current rectangles, not the opening ones.
    controls = LayoutAfterResize(controls, width, height);
    PlaceControls();
}

void ResearchWindow::Navigate(const std::wstring& address) {
    // Logged first, so a request is recorded for ResearchNavigations even with no browser.
    navigations.push_back(address);
    if (超文本浏览框1) 超文本浏览框1->Navigate(address);
    else if (notice) SetWindowTextW(notice, NoticeText(address).c_str());
}

void ResearchWindow::ShowHistory() {
    // Redraw is off while the list is refilled, so it is painted once after the invalidate and not
    // once per added string.
    SendMessageW(列表框1, WM_SETREDRAW, FALSE, 0);
    SendMessageW(列表框1, LB_RESETCONTENT, 0, 0);
    for (const GbkString& item : history)
        SendMessageW(列表框1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GbkToWide(item).c_str()));
    SendMessageW(列表框1, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(列表框1, nullptr, TRUE);
}

// Changes only the height, keeping the position, and raises the list to the top of the sibling
// order so it covers the page; a height of 0 closes it.
void ResearchWindow::SetHistoryHeight(int height) {
    controls.history.height = height;
    // A list box fits its height to whole items unless told otherwise; the steps must be exact.
    SetWindowPos(列表框1, HWND_TOP, 0, 0, controls.history.width, height, SWP_NOMOVE | SWP_NOACTIVATE);
}

void ResearchWindow::On按钮1Clicked() {
    // Opens the history in steps: each height is applied and painted at once with UpdateWindow, so
    // the steps show as an animation within this one handler.
    for (int height : HistoryOpeningHeights(controls.history.height)) {
        SetHistoryHeight(height);
        UpdateWindow(列表框1);
    }
}

void ResearchWindow::On列表框1DoubleClicked() {
    // LB_ERR (-1) when nothing is selected; the bounds check also covers a list that is out of
    // step with history.
    const LRESULT index = SendMessageW(列表框1, LB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<std::size_t>(index) >= history.size()) return;
    SetWindowTextW(编辑框1, GbkToWide(history[static_cast<std::size_t>(index)]).c_str());
    SetHistoryHeight(0);
    // The navigation waits for the list's own mouse messages to finish; the window keeps
    // answering meanwhile.
    SetTimer(hwnd, kResearchHistoryTimer, kHistoryPickDelayMs, nullptr);
}

void ResearchWindow::OnHistoryPickDue() {
    // One-shot: the timer is killed on its first tick.
    KillTimer(hwnd, kResearchHistoryTimer);
    SetFocus(编辑框1);
    // The synthetic Enter goes through AddressBoxProc, so a picked item navigates exactly as a
    // typed address does, from the box's text.
    SendMessageW(编辑框1, WM_KEYDOWN, VK_RETURN, 0);
}

void ResearchWindow::OnCommand(int id, int code) {
    if (id == kIdResearch按钮1 && code == BN_CLICKED) On按钮1Clicked();
    else if (id == kIdResearch列表框1 && code == LBN_DBLCLK) On列表框1DoubleClicked();
}

void ResearchWindow::OnTimer(UINT_PTR id) {
    if (id == kResearchClockTimer) OnResearchClockTick(hwnd);
    else if (id == kResearchHistoryTimer) OnHistoryPickDue();
}

LRESULT ResearchWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_SIZE:
        // Minimizing is not a new size to lay out; LOWORD and HIWORD carry the client width and
        // height.
        if (wp != SIZE_MINIMIZED) OnSize(LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_COMMAND: OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_TIMER: OnTimer(wp); return 0;
    case WM_PARENTNOTIFY:
        // A press anywhere in the page's windows closes the history; the open history lies
        // over the page, and a press in it is the author picking an item.
        if (LOWORD(wp) == WM_LBUTTONDOWN) {
            // The casts through short keep negative coordinates negative; the point and the
            // rectangles share this window's client coordinates.
            const POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            auto inside = [&pt](const ControlRect& r) {
                // Half-open: with x 10 and width 100, x 109 is inside and x 110 is not.
                return pt.x >= r.x && pt.x < r.x + r.width && pt.y >= r.y && pt.y < r.y + r.height;
            };
            if (inside(controls.browser) && !inside(controls.history)) OnResearchBrowserPressed(hwnd);
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        // The notice gets the system window colour as its background; a brush from
        // GetSysColorBrush is shared and is not freed.
        if (reinterpret_cast<HWND>(lp) == notice) {
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        // Every other static, the transparent labels among them, is coloured by the skin.
        return SkinTransparentLabelColors(dc, reinterpret_cast<HWND>(lp));
    }
    case WM_DESTROY:
        KillTimer(hwnd, kResearchClockTimer);
        KillTimer(hwnd, kResearchHistoryTimer);
        // The control must let go of this window while it still exists.
        超文本浏览框1.reset();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

std::wstring DefaultResearchAddress() { return Utf8ToWide(MOBAN_RESEARCH_URL); }

HWND OpenResearchWindow(HWND owner, const std::wstring& initialAddress) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassInfo classInfo;
    classInfo.name = kClassName;
    classInfo.background = GetSysColorBrush(COLOR_BTNFACE);
    // A failed registration returns null before any object is made.
    if (!RegisterObjectWindowClass<ResearchWindow>(instance, classInfo)) return nullptr;
    auto window = std::make_unique<ResearchWindow>();
    // Set before creation, since WM_CREATE runs inside CreateObjectWindow and OnCreate navigates
    // to this address.
    window->initialAddress = initialAddress;
    const auto [x, y] = PlaceOverOwner(owner, kResearchWindowWidth, kResearchWindowHeight);
    HWND hwnd = CreateObjectWindow(std::move(window), 0, kClassName, Utf8ToWide("搜索").c_str(),
                                   WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, kResearchWindowWidth,
                                   kResearchWindowHeight, owner, nullptr, instance);
    if (!hwnd) return nullptr;
    ShowWindow(hwnd, SW_SHOW);
    // Only from here on are size changes laid out; see OnSize.
    if (ResearchWindow* w = WindowOf(hwnd)) w->opened = true;
    return hwnd;
}

void OnResearchLoadingStarted(HWND window) {
    if (ResearchWindow* w = WindowOf(window)) SetTransparentLabelText(w->透明标签2, GbkToWide(StatusLoading()));
}

void OnResearchDocumentComplete(HWND window, const std::wstring& address) {
    ResearchWindow* w = WindowOf(window);
    if (!w) return;
    SetTransparentLabelText(w->透明标签2, GbkToWide(StatusLoaded()));
    // A page with frames completes once per frame; the page's own address is the browser's.
    std::wstring current = w->超文本浏览框1 ? w->超文本浏览框1->LocationUrl() : std::wstring();
    // Falls back to the event's own address when the browser reports none.
    if (current.empty()) current = address;
    SetWindowTextW(w->编辑框1, current.c_str());
    const std::size_t before = w->history.size();
    // The history is kept as GBK; the list is refilled only when AddToHistory changed its count.
    AddToHistory(w->history, WideToGbk(current));
    if (w->history.size() != before) w->ShowHistory();
}

bool OnResearchNewWindowRequested(HWND window, const std::wstring& statusText) {
    // The page's link goes to this browser instead; only a web address from the status
    // line is followed, never a script.
    if (ResearchWindow* w = WindowOf(window); w && IsWebAddress(statusText)) w->Navigate(statusText);
    // Always true, which the browser host turns into cancelling the page's new window.
    return true;
}

void OnResearchBrowserPressed(HWND window) {
    if (ResearchWindow* w = WindowOf(window)) w->SetHistoryHeight(0);
}

void OnResearchClockTick(HWND window) {
    ResearchWindow* w = WindowOf(window);
    if (!w) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const GbkString text = ClockText({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
    SetTransparentLabelText(w->透明标签3, GbkToWide(text));
}

bool ResearchHasBrowser(HWND window) {
    ResearchWindow* w = WindowOf(window);
    return w && w->超文本浏览框1;
}

std::vector<std::wstring> ResearchNavigations(HWND window) {
    ResearchWindow* w = WindowOf(window);
    // A copy of the log; empty for any other window.
    return w ? w->navigations : std::vector<std::wstring>{};
}

} // namespace moban
