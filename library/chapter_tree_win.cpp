/*
 * Keeps the tree control in step with the library model. treeItems holds the control's handle for
 * each model index in pre-order, so looking up an item by index is direct and looking up an index
 * by handle is a linear search. Inserts and removals in the model are mirrored by applying the
 * same index range to treeItems and to the control. A subclass on the tree handles dropped files,
 * delayed removals and selection by the right button, and OnChapterTreeNotify routes the tree's
 * WM_NOTIFY messages.
 */
#include "library/chapter_tree_win.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/ini.h"
#include "base/settings_paths.h"
#include "library/library_commands_win.h"
#include "library/library_paths.h"
#include "services/app_messages_win.h"
#include "services/file_drop_win.h"
#include "services/subclass_win.h"

namespace moban {

namespace {

constexpr UINT_PTR kTreeSubclassId = 0x54524545;

// Appends the text as the last child of parent, or at the root when parent is null. The GBK text
// is widened because the control is used through its wide messages.
HTREEITEM InsertText(HWND tree, HTREEITEM parent, HTREEITEM after, GbkView text) {
    std::wstring wide = GbkToWide(text);
    TVINSERTSTRUCTW ins = {};
    ins.hParent = parent ? parent : TVI_ROOT;
    ins.hInsertAfter = after ? after : TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = wide.data();
    return TreeView_InsertItem(tree, &ins);
}

// ref is the ChapterTreeView registered in the constructor, so the view must outlive the subclass.
// Copying is deleted so that no copy can leave this pointer pointing at the wrong object.
LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto& t = *reinterpret_cast<ChapterTreeView*>(ref);
    switch (msg) {
    case WM_DROPFILES:
        OnFilesDropped(reinterpret_cast<HDROP>(wp), [&](const GbkString& path) { OnChapterTreeFileDropped(t, path); });
        return 0;
    // Carries out a removal that RemoveChapterTreeItems posted while a label edit was ending; the
    // handle arrives in lp.
    case kRemoveItemLaterMessage: TreeView_DeleteItem(hwnd, reinterpret_cast<HTREEITEM>(lp)); return 0;
    case WM_RBUTTONDOWN: {
        // The right button selects the item under it first, so the menu acts on that item.
        TVHITTESTINFO hit = {{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}};
        if (HTREEITEM item = TreeView_HitTest(hwnd, &hit)) TreeView_SelectItem(hwnd, item);
        SetFocus(hwnd);
        break; // the control's own handling reports the release as NM_RCLICK
    }
    // The subclass is removed before the last message is passed on, because the window is going
    // away.
    case WM_NCDESTROY: RemoveSubclass(hwnd, TreeProc, kTreeSubclassId); break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

// Returning TRUE to TVN_BEGINLABELEDIT cancels the edit, so a label opens only while namingNewItem
// is set.
LRESULT OnBeginLabelEdit(ChapterTreeView& t) {
    // Only a new book or chapter is named here; existing items keep their names.
    return t.namingNewItem ? FALSE : TRUE;
}

} // namespace

ChapterTreeView::ChapterTreeView(const ChapterTreeControls& controls, GbkString run_, LibraryTree& library_,
                                 ChapterTreeCallbacks callbacks_)
    : ChapterTreeControls(controls), run(std::move(run_)), library(library_), callbacks(std::move(callbacks_)) {
    AddSubclass(树型框1, TreeProc, kTreeSubclassId, reinterpret_cast<DWORD_PTR>(this));
    AttachTreeSearchBox(*this);
}

// Redraw is off while the old items are deleted and treeItems is emptied. InsertChapterTreeItems
// then adds the whole model as one range starting at 0, switching redraw itself.
void FillChapterTree(ChapterTreeView& t) {
    HWND tree = t.树型框1;
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    TreeView_DeleteAllItems(tree);
    t.treeItems.clear();
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    InsertChapterTreeItems(t, {0, t.library.Count()});
}

HTREEITEM ChapterTreeItemAt(ChapterTreeView& t, int index) {
    if (index < 0 || index >= static_cast<int>(t.treeItems.size())) return nullptr;
    return t.treeItems[static_cast<std::size_t>(index)];
}

int ChapterTreeIndexOf(ChapterTreeView& t, HTREEITEM item) {
    if (!item) return kNoItem;
    auto it = std::find(t.treeItems.begin(), t.treeItems.end(), item);
    return it == t.treeItems.end() ? kNoItem : static_cast<int>(it - t.treeItems.begin());
}

int SelectedChapterTreeItem(ChapterTreeView& t) { return ChapterTreeIndexOf(t, TreeView_GetSelection(t.树型框1)); }

void SelectChapterTreeItem(ChapterTreeView& t, int index) {
    if (HTREEITEM item = ChapterTreeItemAt(t, index)) TreeView_SelectItem(t.树型框1, item);
}

void InsertChapterTreeItem(ChapterTreeView& t, int index) { InsertChapterTreeItems(t, {index, 1}); }

// The model must already hold the range in pre-order, so a parent inside the range comes before
// its children and its handle is already in handles. Example: added {5, 3}, a book at 5 with
// chapters 6 and 7. The book goes under the handle of its own parent, both chapters go under
// handles[0], and the three handles are inserted into treeItems at position 5.
void InsertChapterTreeItems(ChapterTreeView& t, ItemRange added) {
    if (added.count <= 0) return;
    std::vector<HTREEITEM> handles(static_cast<std::size_t>(added.count));
    SendMessageW(t.树型框1, WM_SETREDRAW, FALSE, 0);
    for (int k = 0; k < added.count; ++k) {
        int index = added.first + k;
        int parent = t.library.Parent(index);
        // A parent before the range, or kNoItem for a top-level item, is looked up in treeItems.
        // An index out of range gives nullptr, which InsertText places at the root.
        HTREEITEM parentItem = parent >= added.first ? handles[static_cast<std::size_t>(parent - added.first)]
                                                     : ChapterTreeItemAt(t, parent);
        handles[static_cast<std::size_t>(k)] = InsertText(t.树型框1, parentItem, nullptr, t.library.Text(index));
    }
    t.treeItems.insert(t.treeItems.begin() + added.first, handles.begin(), handles.end());
    SendMessageW(t.树型框1, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(t.树型框1, nullptr, TRUE);
}

// The range is taken to be an item together with all its descendants. Every index in the range is
// erased from treeItems, but only the first handle is deleted from the control, and that handle is
// read before the erase.
void RemoveChapterTreeItems(ChapterTreeView& t, ItemRange removed, bool afterThisMessage) {
    HTREEITEM item = ChapterTreeItemAt(t, removed.first);
    if (!item || removed.count <= 0) return;
    t.treeItems.erase(t.treeItems.begin() + removed.first, t.treeItems.begin() + removed.first + removed.count);
    // The control drops the item's children with it. Deleting an item while its label
    // edit is ending is unsafe: then the removal is posted.
    if (afterThisMessage) PostMessageW(t.树型框1, kRemoveItemLaterMessage, 0, reinterpret_cast<LPARAM>(item));
    else TreeView_DeleteItem(t.树型框1, item);
}

void On树型框1DoubleClicked(ChapterTreeView& t) {
    int selected = SelectedChapterTreeItem(t);
    if (OpensAsChapter(t.library, selected) && t.callbacks.openChapter) t.callbacks.openChapter(selected);
    // The selected index is saved even when it is kNoItem or is not a chapter.
    IniWriteInt(ColorIniPath(t.run), Gbk("树形框位置"), Gbk("位置"), selected);
}

LRESULT OnChapterTreeNotify(ChapterTreeView& t, NMHDR* header) {
    if (header->hwndFrom != t.树型框1) return 0;
    switch (header->code) {
    case NM_DBLCLK: On树型框1DoubleClicked(t); return 0;
    // Enter opens the chosen chapter as a double click does: the keyboard alone reaches it.
    case NM_RETURN: On树型框1DoubleClicked(t); return TRUE;
    case TVN_BEGINLABELEDITW: return OnBeginLabelEdit(t);
    case TVN_ENDLABELEDITW: return On树型框1LabelEdited(t, reinterpret_cast<NMTVDISPINFOW*>(header));
    // Returning nonzero stops the control's own right-click handling; the menu then acts on the
    // item WM_RBUTTONDOWN selected.
    case NM_RCLICK:
        if (t.callbacks.popUpMenu) t.callbacks.popUpMenu();
        return TRUE;
    }
    return 0;
}

} // namespace moban
