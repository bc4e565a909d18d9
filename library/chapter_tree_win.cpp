#include "library/chapter_tree_win.h"

#include <vector>

#include "app/main_menus_win.h"
#include "app/main_window_ids_win.h"
#include "app/settings_paths.h"
#include "base/codepage.h"
#include "base/ini.h"
#include "editor/chapter_editor_win.h"
#include "library/library_commands_win.h"
#include "library/library_paths.h"

namespace moban {

namespace {

constexpr UINT_PTR kTreeSubclassId = 0x54524545;
// Deleting an item while its label edit is ending is unsafe: the removal is posted.
constexpr UINT kRemoveItemLaterMessage = WM_APP + 44;

// Pre-order successor of an item in the control, collapsed children included.
HTREEITEM NextPreOrder(HWND tree, HTREEITEM item) {
    if (HTREEITEM child = TreeView_GetChild(tree, item)) return child;
    while (item) {
        if (HTREEITEM sibling = TreeView_GetNextSibling(tree, item)) return sibling;
        item = TreeView_GetParent(tree, item);
    }
    return nullptr;
}

int IndexOfItem(HWND tree, HTREEITEM target) {
    int index = 0;
    for (HTREEITEM it = TreeView_GetRoot(tree); it; it = NextPreOrder(tree, it), ++index)
        if (it == target) return index;
    return kNoItem;
}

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
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, TreeProc, kTreeSubclassId); break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT OnBeginLabelEdit(MainWindow& w) {
    // Only a new book or chapter is named here; existing items keep their names.
    return w.state.namingNewItem ? FALSE : TRUE;
}

} // namespace

void FillChapterTree(MainWindow& w) {
    HWND tree = w.树型框1;
    SetWindowSubclass(tree, TreeProc, kTreeSubclassId, 0);
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    TreeView_DeleteAllItems(tree);
    std::vector<HTREEITEM> handles(static_cast<std::size_t>(w.library.Count()));
    for (int i = 0; i < w.library.Count(); ++i) {
        int parent = w.library.Parent(i);
        handles[i] = InsertText(tree, parent >= 0 ? handles[parent] : nullptr, nullptr, w.library.Text(i));
    }
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tree, nullptr, TRUE);
}

HTREEITEM ChapterTreeItemAt(MainWindow& w, int index) {
    if (index < 0) return nullptr;
    HTREEITEM it = TreeView_GetRoot(w.树型框1);
    for (int i = 0; it && i < index; ++i) it = NextPreOrder(w.树型框1, it);
    return it;
}

int ChapterTreeIndexOf(MainWindow& w, HTREEITEM item) { return item ? IndexOfItem(w.树型框1, item) : kNoItem; }

void RemoveChapterTreeItemLater(MainWindow& w, HTREEITEM item) {
    PostMessageW(w.树型框1, kRemoveItemLaterMessage, 0, reinterpret_cast<LPARAM>(item));
}

int SelectedChapterTreeItem(MainWindow& w) {
    HTREEITEM selected = TreeView_GetSelection(w.树型框1);
    return selected ? IndexOfItem(w.树型框1, selected) : kNoItem;
}

void SelectChapterTreeItem(MainWindow& w, int index) {
    if (HTREEITEM item = ChapterTreeItemAt(w, index)) TreeView_SelectItem(w.树型框1, item);
}

void InsertChapterTreeItem(MainWindow& w, int index) {
    int parent = w.library.Parent(index);
    HTREEITEM parentItem = parent >= 0 ? ChapterTreeItemAt(w, parent) : nullptr;
    InsertText(w.树型框1, parentItem, nullptr, w.library.Text(index));
}

void RemoveChapterTreeItem(MainWindow& w, int index) {
    if (HTREEITEM item = ChapterTreeItemAt(w, index)) TreeView_DeleteItem(w.树型框1, item);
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
