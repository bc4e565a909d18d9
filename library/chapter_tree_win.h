#pragma once
// The chapter tree control 树型框1: it shows the library model's texts; the model also
// holds each item's path (the hidden path tree), so both stay in step by construction.
#include <windows.h>
#include <commctrl.h>

#include "app/main_window_win.h"
#include "services/app_messages_win.h"

namespace moban {

// Rebuilds the control from the model, and subclasses it for drops (once).
void FillChapterTree(MainWindow& w);
// Item index (pre-order) of the selected item; -1 when nothing is selected.
int SelectedChapterTreeItem(MainWindow& w);
// Selects the item at index (nothing for an index that names no item); selecting never opens a chapter.
void SelectChapterTreeItem(MainWindow& w, int index);
HTREEITEM ChapterTreeItemAt(MainWindow& w, int index);
int ChapterTreeIndexOf(MainWindow& w, HTREEITEM item);

LRESULT OnChapterTreeNotify(MainWindow& w, NMHDR* header);
void On树型框1DoubleClicked(MainWindow& w);

// Mirror a model change into the control.
void InsertChapterTreeItem(MainWindow& w, int index);
// The items of a range just added to the model (a book with its chapters), in order.
void InsertChapterTreeItems(MainWindow& w, ItemRange added);
// The items of a range just removed from the model; afterThisMessage when the control
// is in the middle of a notification about the item (its label edit ending).
void RemoveChapterTreeItems(MainWindow& w, ItemRange removed, bool afterThisMessage = false);


} // namespace moban
