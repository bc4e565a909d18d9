/*
 * Opens a standalone window with a multiline box and a 确定 button for writing a card template.
 * Pressing 确定 stores the box's text, converted to GBK, as the template of whichever kind the open
 * card window's tab shows at that moment, then closes the editor. If no card window is open or the
 * store fails, a message explains why and the text stays in the box. Each call opens a new editor,
 * centred over the card window when one is open.
 */
#include "cards/template_editor_win.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/codepage.h"
#include "cards/card_template.h"
#include "cards/card_window_win.h"
#include "services/message_box_win.h"
#include "services/window_class_win.h"
#include "services/window_text_win.h"
#include "skin/skin_api_win.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanTemplateEditor";
constexpr int kWidth = 357;
constexpr int kHeight = 280;

constexpr char kNoCardWindow[] = "信息窗口已经关闭，无法知道这个格式属于人物、道具还是备注，格式没有保存。"
                                 "请打开信息窗口，选好类别后再按“确定”。";
constexpr char kTemplateNotWritten[] = "格式配置文件无法写入，格式没有保存。";

HWND MakeControl(TemplateEditor& e, DWORD exStyle, const wchar_t* cls, Utf8View text, DWORD style, int x, int y,
                 int width, int height, int id) {
    HWND h = CreateWindowExW(exStyle, cls, Utf8ToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                             e.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(e.font.Get()), FALSE);
    return h;
}

void OnCreate(TemplateEditor& e) {
    e.编辑框1 = MakeControl(e, WS_EX_CLIENTEDGE, L"Edit", "",
                            ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP, 8, 32, 320, 192,
                            kIdEditor编辑框1);
    // Raises the box's text limit far above the edit control's default, so long templates are not
    // cut off.
    SendMessageW(e.编辑框1, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    e.按钮1 = MakeControl(e, 0, L"Button", "确定", BS_PUSHBUTTON | WS_TABSTOP, 248, 232, 80, 32, kIdEditor按钮1);
    // Skinned with the one-argument ApplySkin rather than the custom options the template bar
    // passes.
    ApplySkin(e.hwnd);
}

// The kind is the one the card window shows now, not when the editor opened. With no
// card window the kind cannot be known: nothing is stored and the text stays in the
// box, so the author can open the card window and press "确定" again.
void On按钮1Clicked(TemplateEditor& e) {
    CardWindow* card = CardWindowFromHwnd(OpenedCardWindow());
    if (!card) {
        ShowSkinnedMessageBox(e.hwnd, kNoCardWindow);
        return;
    }
    // A failed store leaves the editor open with the text intact.
    if (!StoreTemplateForTab(e.run, CardTabIndex(CurrentCardKind(*card)), WideToGbk(WindowText(e.编辑框1)))) {
        ShowSkinnedMessageBox(e.hwnd, kTemplateNotWritten);
        return;
    }
    // Posted so the window closes after this click handler returns; WM_CLOSE falls through to
    // DefWindowProcW.
    PostMessageW(e.hwnd, WM_CLOSE, 0, 0);
}

} // namespace

LRESULT TemplateEditor::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(*this); return 0;
    case WM_COMMAND:
        // Only a click on 确定 does anything.
        if (LOWORD(wp) == kIdEditor按钮1 && HIWORD(wp) == BN_CLICKED) On按钮1Clicked(*this);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND OpenTemplateEditor(GbkView run) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterObjectWindowClass<TemplateEditor>(instance, {kClassName, 0, LoadIconW(instance, MAKEINTRESOURCEW(1))}))
        return nullptr;
    auto record = std::make_unique<TemplateEditor>();
    record->run = GbkString(run);
    record->font.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    // Over the card window it was asked from, though it belongs to no window.
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    RECT card;
    if (HWND cardWindow = OpenedCardWindow(); cardWindow && GetWindowRect(cardWindow, &card)) {
        // Centred on the card window and clamped at 0. A card window at left 100 and 714 wide
        // gives x = 100 + (714 - 357) / 2 = 278, while one at left 0 and 300 wide would give -28
        // and so 0.
        x = std::max(0L, card.left + (card.right - card.left - kWidth) / 2);
        y = std::max(0L, card.top + (card.bottom - card.top - kHeight) / 2);
    }
    // With no owner, the editor does not follow the card window and is not closed with it.
    HWND hwnd = CreateObjectWindow(std::move(record), 0, kClassName, L"", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, x, y,
                                   kWidth, kHeight, nullptr, nullptr, instance);
    // The style lacks WS_VISIBLE, so the window is shown here.
    if (hwnd) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

TemplateEditor* TemplateEditorFromHwnd(HWND hwnd) {
    wchar_t name[64] = {};
    // Checks the class before the cast, as the template bar does.
    if (!hwnd || !GetClassNameW(hwnd, name, 64) || std::wstring_view(name) != kClassName) return nullptr;
    return WindowObject<TemplateEditor>(hwnd);
}

} // namespace moban
