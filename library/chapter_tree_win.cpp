#include "library/chapter_tree_win.h"

#include <algorithm>
#include <vector>

#include "app/main_menus_win.h"
#include "app/main_window_ids_win.h"
#include "app/settings_paths.h"
#include "base/codepage.h"
#include "base/ini.h"
#include "editor/chapter_editor_win.h"
#include "library/library_commands_win.h"
#include "library/library_paths.h"
#include "services/subclass_win.h"

namespace moban {

namespace {

constexpr UINT_PTR kTreeSubclassId = 0x54524545;
HTREEITEM InsertText(HWND tree, HTREEITEM parent, HTREEITEM after, GbkView text) {
    std::wstring wide = GbkToWide(text);
    TVINSERTSTRUCTW ins = {};
    ins.hParent = parent ? parent : TVI_ROOT;
    ins.hInsertAfter = after ? after : TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = wide.data();
    return TreeView_InsertItem(tree, &ins);
}

LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    switch (msg) {
    case WM_DROPFILES: return SendMessageW(GetParent(hwnd), kChapterTreeDropMessage, wp, 0);
    case kRemoveItemLaterMessage: TreeView_DeleteItem(hwnd, reinterpret_cast<HTREEITEM>(lp)); return 0;
    case WM_RBUTTONDOWN: {
        // The right button selects the item under it first, so the menu acts on that item.
        TVHITTESTINFO hit = {{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}};
        if (HTREEITEM item = TreeView_HitTest(hwnd, &hit)) TreeView_SelectItem(hwnd, item);
        SetFocus(hwnd);
        break; // the control's own handling reports the release as NM_RCLICK
    }
    case WM_NCDESTROY: RemoveSubclass(hwnd, TreeProc, kTreeSubclassId); break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

LRESULT OnBeginLabelEdit(MainWindow& w) {
    // Only a new book or chapter is named here; existing items keep their names.
    return w.state.namingNewItem ? FALSE : TRUE;
}

} // namespace

void FillChapterTree(MainWindow& w) {
    HWND tree = w.树型框1;
    AddSubclass(tree, TreeProc, kTreeSubclassId, 0);
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    TreeView_DeleteAllItems(tree);
    w.treeItems.clear();
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    InsertChapterTreeItems(w, {0, w.library.Count()});
}

HTREEITEM ChapterTreeItemAt(MainWindow& w, int index) {
    if (index < 0 || index >= static_cast<int>(w.treeItems.size())) return nullptr;
    return w.treeItems[static_cast<std::size_t>(index)];
}

int ChapterTreeIndexOf(MainWindow& w, HTREEITEM item) {
    if (!item) return kNoItem;
    auto it = std::find(w.treeItems.begin(), w.treeItems.end(), item);
    return it == w.treeItems.end() ? kNoItem : static_cast<int>(it - w.treeItems.begin());
}

int SelectedChapterTreeItem(MainWindow& w) { return ChapterTreeIndexOf(w, TreeView_GetSelection(w.树型框1)); }

void SelectChapterTreeItem(MainWindow& w, int index) {
    if (HTREEITEM item = ChapterTreeItemAt(w, index)) TreeView_SelectItem(w.树型框1, item);
}

void InsertChapterTreeItem(MainWindow& w, int index) { InsertChapterTreeItems(w, {index, 1}); }

void InsertChapterTreeItems(MainWindow& w, ItemRange added) {
    if (added.count <= 0) return;
    std::vector<HTREEITEM> handles(static_cast<std::size_t>(added.count));
    SendMessageW(w.树型框1, WM_SETREDRAW, FALSE, 0);
    for (int k = 0; k < added.count; ++k) {
        int index = added.first + k;
        int parent = w.library.Parent(index);
        HTREEITEM parentItem = parent >= added.first ? handles[static_cast<std::size_t>(parent - added.first)]
                                                     : ChapterTreeItemAt(w, parent);
        handles[static_cast<std::size_t>(k)] = InsertText(w.树型框1, parentItem, nullptr, w.library.Text(index));
    }
    w.treeItems.insert(w.treeItems.begin() + added.first, handles.begin(), handles.end());
    SendMessageW(w.树型框1, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(w.树型框1, nullptr, TRUE);
}

void RemoveChapterTreeItems(MainWindow& w, ItemRange removed, bool afterThisMessage) {
    HTREEITEM item = ChapterTreeItemAt(w, removed.first);
    if (!item || removed.count <= 0) return;
    w.treeItems.erase(w.treeItems.begin() + removed.first, w.treeItems.begin() + removed.first + removed.count);
    // The control drops the item's children with it. Deleting an item while its label
    // edit is ending is unsafe: then the removal is posted.
    if (afterThisMessage) PostMessageW(w.树型框1, kRemoveItemLaterMessage, 0, reinterpret_cast<LPARAM>(item));
    else TreeView_DeleteItem(w.树型框1, item);
}

void On树型框1DoubleClicked(MainWindow& w) {
    int selected = SelectedChapterTreeItem(w);
    if (OpensAsChapter(w.library, selected)) OpenChapter(w, selected);
    IniWriteInt(ColorIniPath(w.run), Gbk("树形框位置"), Gbk("位置"), selected);
}

LRESULT OnChapterTreeNotify(MainWindow& w, NMHDR* header) {
    if (header->hwndFrom != w.树型框1) return 0;
    switch (header->code) {
    case NM_DBLCLK: On树型框1DoubleClicked(w); return 0;
    case TVN_BEGINLABELEDITW: return OnBeginLabelEdit(w);
    case TVN_ENDLABELEDITW: return On树型框1LabelEdited(w, reinterpret_cast<NMTVDISPINFOW*>(header));
    case NM_RCLICK: PopUpListMenu(w); return TRUE;
    }
    return 0;
}


} // namespace moban
