#pragma once
// The chapter tree view: the tree control 树型框1 showing the library model's texts (the
// model also holds each item's path, the hidden path tree, so both stay in step by
// construction), the control's items kept in step with the model, the naming of new
// items and the search box under the tree.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <vector>

#include "base/gbk.h"
#include "library/library_tree.h"

namespace moban {

// The controls the tree view works with, made by the window that holds them.
struct ChapterTreeControls {
    HWND window = nullptr;           // holds the tree: owner of its messages and dialogs
    HWND 树型框1 = nullptr;          // the tree control
    HWND 编辑框查找树形框 = nullptr; // the search box under it
};

struct ChapterTreeCallbacks {
    std::function<void(int item)> openChapter; // a chapter item was double-clicked
    std::function<void()> popUpMenu;           // the right button released over the tree
};

struct ChapterTreeView : ChapterTreeControls {
    ChapterTreeView(const ChapterTreeControls& controls, GbkString run, LibraryTree& library,
                    ChapterTreeCallbacks callbacks);
    ChapterTreeView(const ChapterTreeView&) = delete;
    ChapterTreeView& operator=(const ChapterTreeView&) = delete;

    GbkString run; // the program's folder
    LibraryTree& library;
    ChapterTreeCallbacks callbacks;
    // The control's item at each item index, kept in step with the model: asking the
    // control to walk its items costs a message per item.
    std::vector<HTREEITEM> treeItems;
    bool namingNewItem = false; // a new book or chapter is being named
};

// Rebuilds the control from the model.
void FillChapterTree(ChapterTreeView& t);
// Item index (pre-order) of the selected item; -1 when nothing is selected.
int SelectedChapterTreeItem(ChapterTreeView& t);
// Selects the item at index (nothing for an index that names no item); selecting never opens a chapter.
void SelectChapterTreeItem(ChapterTreeView& t, int index);
HTREEITEM ChapterTreeItemAt(ChapterTreeView& t, int index);
int ChapterTreeIndexOf(ChapterTreeView& t, HTREEITEM item);

// The window's WM_NOTIFY; 0 for a notification from any other control.
LRESULT OnChapterTreeNotify(ChapterTreeView& t, NMHDR* header);
void On树型框1DoubleClicked(ChapterTreeView& t);

// Mirror a model change into the control.
void InsertChapterTreeItem(ChapterTreeView& t, int index);
// The items of a range just added to the model (a book with its chapters), in order.
void InsertChapterTreeItems(ChapterTreeView& t, ItemRange added);
// The items of a range just removed from the model; afterThisMessage when the control
// is in the middle of a notification about the item (its label edit ending).
void RemoveChapterTreeItems(ChapterTreeView& t, ItemRange removed, bool afterThisMessage = false);

} // namespace moban
