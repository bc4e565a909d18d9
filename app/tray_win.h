#pragma once
// The tray icon, the close question and the exit command.
#include "app/main_window_win.h"

namespace moban {

void AddTrayIcon(MainWindow& w);
void RemoveTrayIcon(MainWindow& w);
// The tooltip: the program's name and today's writing.
void SetTrayTip(MainWindow& w, const std::wstring& tip);
// kind: the mouse message the tray icon reported (WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_CONTEXTMENU).
void OnTrayEvent(MainWindow& w, UINT mouseMessage);
// Asked before the window closes: false keeps it (hidden to the tray).
bool OnCloseQuery(MainWindow& w);
void ShowFromTray(MainWindow& w);
// "退出": saves, removes the tray icon and ends the program without a question.
void ExitProgram(MainWindow& w);

} // namespace moban
