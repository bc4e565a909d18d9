#pragma once
// The main window's command "检查" (word lists) and its item after the Parts' items of 菜单.
#include <windows.h>

#include "app/main_window_win.h"
#include "wordlists/word_check_window_win.h"

namespace moban {

enum WordCheckMenuId : int {
    kMenu检查 = 2401, // apart from the book commands (2101 on), 写作统计 (2201) and 全书查找替换 (2301 on)
};

void AddWordCheckMenuItems(HMENU mainMenu);
// False when id is none of these commands.
bool OnWordCheckMenuCommand(MainWindow& w, int id);

// What the window "检查" uses of the editor and the library.
WordCheckAccess WordCheckAccessOf(MainWindow& w);

} // namespace moban
