#pragma once
// The main window's pop-up menus 菜单, 列表删除 and 托盘菜单.
#include "app/main_window_win.h"

namespace moban {

void CreateMainMenus(MainWindow& w);
void DestroyMainMenus(MainWindow& w);
void PopUpMainMenu(MainWindow& w);
void PopUpListMenu(MainWindow& w);
void PopUpTrayMenu(MainWindow& w);
void OnMenuCommand(MainWindow& w, int id);
void On按钮4Clicked(MainWindow& w);

} // namespace moban
