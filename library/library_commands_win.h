#pragma once
// The library commands of the menu 列表删除, naming new items, import by folder browser
// and by drop, and the search box under the tree.
#include <windows.h>
#include <commctrl.h>

#include "app/main_window_win.h"

namespace moban {

void OnListMenuCommand(MainWindow& w, int id);
void On新建书籍(MainWindow& w);
void On新建章节(MainWindow& w);
void On读入文件(MainWindow& w);
void On删除(MainWindow& w);
void On删除源文件(MainWindow& w);
void On打开文本位置(MainWindow& w);
// The end of label editing of a new item; the result accepts (TRUE) or rejects the text.
LRESULT On树型框1LabelEdited(MainWindow& w, NMTVDISPINFOW* info);
void OnChapterTreeFileDropped(MainWindow& w, const GbkString& path);
// Imports a folder or a text file path (the folder browser's choice or a drop).
void ImportIntoLibrary(MainWindow& w, const GbkString& path);
void On编辑框查找树形框Enter(MainWindow& w);

// Subclasses the search box so Enter searches.
void AttachTreeSearchBox(MainWindow& w);

// The folder the author picks in the system's folder browser ("" when cancelled).
// Tests put a chosen folder here instead of showing the browser.
void SetFolderChoiceForTests(const GbkString* folder);

} // namespace moban
