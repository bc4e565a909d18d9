#pragma once
// The library commands of the tree view (the menu 列表删除 offers them), naming new items, import by folder browser
// and by drop, and the search box under the tree.
#include <windows.h>
#include <commctrl.h>

#include "base/gbk.h"
#include "library/chapter_tree_win.h"

namespace moban {

void On新建书籍(ChapterTreeView& w);
void On新建章节(ChapterTreeView& w);
void On读入文件(ChapterTreeView& w);
void On删除(ChapterTreeView& w);
void On删除源文件(ChapterTreeView& w);
void On打开文本位置(ChapterTreeView& w);
// The end of label editing of a new item; the result accepts (TRUE) or rejects the text.
LRESULT On树型框1LabelEdited(ChapterTreeView& w, NMTVDISPINFOW* info);
void OnChapterTreeFileDropped(ChapterTreeView& w, const GbkString& path);
// Imports a folder or a text file path (the folder browser's choice or a drop).
void ImportIntoLibrary(ChapterTreeView& w, const GbkString& path);
void On编辑框查找树形框Enter(ChapterTreeView& w);

// Subclasses the search box so Enter searches.
void AttachTreeSearchBox(ChapterTreeView& w);

// The folder the author picks in the system's folder browser ("" when cancelled).
// Tests put a chosen folder here instead of showing the browser.
void SetFolderChoiceForTests(const GbkString* folder);

} // namespace moban
