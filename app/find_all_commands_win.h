#pragma once
// The main window's command 全书查找替换 and its items after the Parts' items of 菜单 (the
// book of the open chapter) and 列表删除 (the book under the tree's selection).
#include <windows.h>

#include "app/main_window_win.h"
#include "booksearch/find_all_window_win.h"

namespace moban {

enum FindAllMenuId : int {
    kMenu全书查找替换 = 2301,
    kMenu列表全书查找替换,
};

void AddFindAllMenuItems(HMENU mainMenu, HMENU listMenu);
// False when id is none of these commands.
bool OnFindAllMenuCommand(MainWindow& w, int id);

// Opens the window over the book of `item` (the whole library when it is in no book).
void OpenFindAllForItem(MainWindow& w, int item);
// What the window uses of the main window: its editor, tree and library, found again by
// the window handle at each call, so a window outliving the main one does nothing.
FindAllAccess FindAllAccessOf(MainWindow& w, int item);

} // namespace moban
