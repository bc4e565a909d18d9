/*
 * Keeps a popup strip of four buttons docked under the card window. Creation builds the buttons,
 * skins the strip, gives it the author's background, docks it and starts a timer that docks it
 * again every half second, so it follows the card window when that window moves. The first button
 * opens the template editor. The other three pour the character, prop or backup template into the
 * card window through ApplyTemplate. The stored card window handle is the only link, and each
 * click or tick looks it up again.
 */
#include "cards/template_bar_win.h"

#include <memory>
#include <string>

#include "services/resource_ids.h"
#include "skin/resources_win.h"
#include "base/settings_paths.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "cards/card_window_win.h"
#include "cards/template_editor_win.h"
#include "services/app_messages_win.h"
#include "services/window_class_win.h"
#include "skin/skin_api_win.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanTemplateBar";
constexpr int kWidth = 714;
constexpr int kHeight = 39;
constexpr UINT kDockPeriodMs = 500;
// These are values of key a1 in section a of the colour file, compared as text.
constexpr int kPlainColourBackground = 1;
constexpr int kDroppedPictureBackground = 2;

HWND MakeButton(TemplateBar& bar, Utf8View text, int x, int id) {
    HWND h = CreateWindowExW(0, L"Button", Utf8ToWide(text).c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 8, 152,
                             24, bar.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(bar.font.Get()), FALSE);
    return h;
}

// The bar carries the background the author chose, as a picture of its own: with a
// plain colour it has none.
void SetOwnBackground(TemplateBar& bar) {
    GbkString kind = IniReadString(ColorIniPath(bar.run), "a", "a1", "");
    if (kind == std::to_string(kPlainColourBackground)) return;
    // A value of 2 reads the dropped picture, and an unreadable file gives empty bytes. Any other
    // value, a missing key included, uses the built-in picture.
    std::string picture = kind == std::to_string(kDroppedPictureBackground)
                              ? ReadFileBytes(BackgroundPictureFile(bar.run)).value_or(std::string())
                              : LoadResourceBytes(IDR_BACKGROUND_JPG);
    SetWindowBackground(bar.hwnd, picture, 0);
}

void OnCreate(TemplateBar& bar) {
    bar.按钮1 = MakeButton(bar, "编辑格式", 16, kIdBar按钮1);
    bar.按钮2 = MakeButton(bar, "人物格式", 189, kIdBar按钮2);
    bar.按钮3 = MakeButton(bar, "道具格式", 362, kIdBar按钮3);
    bar.按钮4 = MakeButton(bar, "信息格式", 536, kIdBar按钮4);
    SkinOptions skin;
    skin.captionHeight = 25;
    skin.framed = 0;
    skin.resizable = 0;
    skin.helpButton = 0;
    skin.menuButton = 0;
    skin.showTitle = 0;
    skin.captionBand = 0;
    ApplySkin(bar.hwnd, skin);
    SetOwnBackground(bar);
    // Docked at once rather than half a second later, so it never shows elsewhere.
    DockTemplateBar(bar);
    SetTimer(bar.hwnd, kTemplateBarDockTimer, kDockPeriodMs, nullptr);
}

void Apply(TemplateBar& bar, CardKind kind) {
    // Does nothing when the handle no longer maps to a card window record.
    if (CardWindow* card = CardWindowFromHwnd(bar.cardWindow)) ApplyTemplate(*card, kind);
}

void OnCommand(TemplateBar& bar, int id, int code) {
    if (code != BN_CLICKED) return;
    switch (id) {
    case kIdBar按钮1: OpenTemplateEditor(bar.run); return;
    case kIdBar按钮2: Apply(bar, CardKind::Character); return;
    case kIdBar按钮3: Apply(bar, CardKind::Prop); return;
    case kIdBar按钮4: Apply(bar, CardKind::Backup); return;
    }
}

} // namespace

LRESULT TemplateBar::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(*this); return 0;
    case WM_COMMAND: OnCommand(*this, LOWORD(wp), HIWORD(wp)); return 0;
    case WM_TIMER:
        if (wp == kTemplateBarDockTimer) DockTemplateBar(*this);
        return 0;
    // Stops the docking timer together with the window.
    case WM_DESTROY: KillTimer(hwnd, kTemplateBarDockTimer); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Lines up the left edges and puts the bar's top on the card window's bottom: a card window at
// (100, 50)-(814, 600) puts the bar at (100, 600). The bar stays where it is when the card
// window's rectangle cannot be read. The move is skipped when the bar is already in place, since
// the timer calls this twice a second.
void DockTemplateBar(TemplateBar& bar) {
    RECT card;
    if (!GetWindowRect(bar.cardWindow, &card)) return;
    RECT now;
    GetWindowRect(bar.hwnd, &now);
    if (now.left == card.left && now.top == card.bottom) return;
    // Only moves the bar: the size stays 714 by 39, the z-order is kept and focus stays where it
    // is.
    SetWindowPos(bar.hwnd, nullptr, card.left, card.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND OpenTemplateBar(HWND cardWindow, GbkView run) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterObjectWindowClass<TemplateBar>(instance, {kClassName})) return nullptr;
    auto record = std::make_unique<TemplateBar>();
    record->cardWindow = cardWindow;
    record->run = GbkString(run);
    record->font.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    // An owned tool popup without WS_VISIBLE, so it stays off the taskbar and hidden until shown.
    // It starts at (0, 0) until WM_CREATE docks it.
    return CreateObjectWindow(std::move(record), WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, kWidth, kHeight,
                              cardWindow, nullptr, instance);
}

TemplateBar* TemplateBarFromHwnd(HWND hwnd) {
    wchar_t name[64] = {};
    // Checks the class first, so the handle of any other window is never read as a TemplateBar.
    if (!hwnd || !GetClassNameW(hwnd, name, 64) || std::wstring_view(name) != kClassName) return nullptr;
    return WindowObject<TemplateBar>(hwnd);
}

} // namespace moban
