#include "app/tray_win.h"

#include <shellapi.h>

#include "app/main_menus_win.h"
#include "app/main_window_ids_win.h"
#include "base/codepage.h"
#include "services/hotkey_win.h"
#include "services/message_box_win.h"

namespace moban {

namespace {

constexpr UINT kTrayIconId = 1;

NOTIFYICONDATAW TrayData(MainWindow& w) {
    NOTIFYICONDATAW nid = {};
    nid.cbSize = sizeof nid;
    nid.hWnd = w.hwnd;
    nid.uID = kTrayIconId;
    return nid;
}

} // namespace

void AddTrayIcon(MainWindow& w) {
    NOTIFYICONDATAW nid = TrayData(w);
    nid.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    nid.uCallbackMessage = kTrayMessage;
    nid.hIcon = LoadIconW(w.instance, MAKEINTRESOURCEW(1));
    if (!nid.hIcon) nid.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    std::wstring tip = Utf8ToWide("青灯墨伴");
    wcsncpy(nid.szTip, tip.c_str(), ARRAYSIZE(nid.szTip) - 1);
    Shell_NotifyIconW(NIM_ADD, &nid);
}

void SetTrayTip(MainWindow& w, const std::wstring& tip) {
    NOTIFYICONDATAW nid = TrayData(w);
    nid.uFlags = NIF_TIP;
    wcsncpy(nid.szTip, tip.c_str(), ARRAYSIZE(nid.szTip) - 1);
    Shell_NotifyIconW(NIM_MODIFY, &nid);
}

void RemoveTrayIcon(MainWindow& w) {
    NOTIFYICONDATAW nid = TrayData(w);
    Shell_NotifyIconW(NIM_DELETE, &nid);
}

void OnTrayEvent(MainWindow& w, UINT mouseMessage) {
    switch (mouseMessage) {
    case WM_LBUTTONDBLCLK: ShowFromTray(w); break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: PopUpTrayMenu(w); break;
    default: break; // a single left click does nothing
    }
}

namespace {

// The window is about to go with the author's text: save first, and when that fails
// let the author stay rather than lose what the boxes hold.
bool SavedOrAuthorAgrees(MainWindow& w) {
    if (SaveChapter(*w.editor)) return true;
    int answer =
        ShowSkinnedMessageBox(w.hwnd, "章节没有保存成功，现在退出会丢失未保存的文字。\r\n确定仍然退出，取消回到编辑",
                              MB_OKCANCEL | MB_ICONWARNING, "提示", true);
    return answer == kAnswerOk;
}

} // namespace

bool OnCloseQuery(MainWindow& w) {
    if (w.exiting) return true;
    int answer = ShowSkinnedMessageBox(w.hwnd, "是否缩小至托盘\r\n确定缩小，取消关闭", MB_OKCANCEL, "提示", true);
    if (answer == kAnswerOk) {
        ShowWindow(w.hwnd, SW_HIDE);
        return false;
    }
    return SavedOrAuthorAgrees(w);
}

void ShowFromTray(MainWindow& w) {
    ShowWindow(w.hwnd, SW_SHOW);
    SetForegroundWindow(w.hwnd);
}

void ExitProgram(MainWindow& w) {
    if (!SavedOrAuthorAgrees(w)) return;
    // The destroy handler saves the chapter and both trees again and removes the tray
    // icon. Closing is posted: this runs inside a menu command of the window itself.
    w.exiting = true;
    PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
}

} // namespace moban
