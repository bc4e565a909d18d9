/*
 * Carries out the tree's commands on the library model and mirrors each change into the tree
 * control. A new book or chapter is named by opening a label edit with namingNewItem set. When
 * that edit ends, FinishNaming either keeps the name, corrects the label, or removes the item
 * again. Imports come from the folder browser or from a dropped path, and the search box,
 * subclassed for Enter, selects the item found by name.
 */
#include "library/library_commands_win.h"

#include <shlobj.h>

#include "base/codepage.h"
#include "library/chapter_tree_win.h"
#include "library/import.h"
#include "library/library_ops.h"
#include "services/message_box_win.h"
#include "services/subclass_win.h"
#include "services/window_text_win.h"

namespace moban {

namespace {

constexpr UINT_PTR kSearchSubclassId = 0x53524348;
// When set, ChooseFolder returns this path instead of showing the browser.
const GbkString* g_folderChoice = nullptr;

GbkString ChooseFolder(ChapterTreeView& w) {
    if (g_folderChoice) return *g_folderChoice;
    std::wstring title = Utf8ToWide("请选择文件夹");
    BROWSEINFOW bi = {};
    bi.hwndOwner = w.window;
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    // A cancelled browser gives an empty path, which ImportPath treats as nothing to import.
    if (!pidl) return "";
    wchar_t path[MAX_PATH * 4] = {};
    BOOL ok = SHGetPathFromIDListW(pidl, path);
    CoTaskMemFree(pidl);
    return ok ? WideToGbk(path) : GbkString();
}

LRESULT CALLBACK SearchBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto& w = *reinterpret_cast<ChapterTreeView*>(ref);
    switch (msg) {
    case WM_KEYDOWN:
        if (wp == VK_RETURN) {
            On编辑框查找树形框Enter(w);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wp == '\r') return 0; // no beep for the Enter already handled
        break;
    // Enter is the box's own; Tab goes on to the next control.
    case WM_GETDLGCODE: return CallNextSubclass(hwnd, msg, wp, lp) | (wp == VK_RETURN ? DLGC_WANTALLKEYS : 0);
    case WM_NCDESTROY: RemoveSubclass(hwnd, SearchBoxProc, kSearchSubclassId); break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

} // namespace

void SetFolderChoiceForTests(const GbkString* folder) { g_folderChoice = folder; }

void On新建书籍(ChapterTreeView& w) {
    // The flag is set before TreeView_EditLabel because the control sends TVN_BEGINLABELEDIT
    // during that call, and OnBeginLabelEdit refuses the edit without the flag.
    w.namingNewItem = true;
    AddedItem added = NewBook(w.library);
    InsertChapterTreeItem(w, added.index);
    HTREEITEM item = ChapterTreeItemAt(w, added.index);
    TreeView_SelectItem(w.树型框1, item);
    // The tree is given the focus before the label edit is opened on it.
    SetFocus(w.树型框1);
    TreeView_EditLabel(w.树型框1, item);
}

void On新建章节(ChapterTreeView& w) {
    AddedItem added = NewChapter(w.library, SelectedChapterTreeItem(w));
    // Nothing selected: nothing is being named, so label editing stays refused.
    if (added.index == kNoItem) return;
    w.namingNewItem = true;
    InsertChapterTreeItem(w, added.index);
    // The parent is expanded so the new chapter is visible while it is being named.
    TreeView_Expand(w.树型框1, ChapterTreeItemAt(w, added.parent), TVE_EXPAND);
    SetFocus(w.树型框1);
    TreeView_EditLabel(w.树型框1, ChapterTreeItemAt(w, added.index));
}

LRESULT On树型框1LabelEdited(ChapterTreeView& w, NMTVDISPINFOW* info) {
    // Edits not started by a new-item command keep their old text. The flag is cleared before any
    // outcome, so the next edit is refused until a command sets it again.
    if (!w.namingNewItem) return FALSE;
    w.namingNewItem = false;
    int index = ChapterTreeIndexOf(w, info->item.hItem);
    if (index == kNoItem) return FALSE;
    // A cancelled edit keeps the item's current text, the placeholder.
    GbkString typed = info->item.pszText ? WideToGbk(info->item.pszText) : w.library.Text(index);
    NamingResult result = FinishNaming(w.library, w.run, index, typed);
    if (result.outcome == NamingOutcome::Named) {
        // TRUE lets the control keep the typed text as the label.
        if (w.library.Text(index) == typed) return TRUE;
        // The name was trimmed: the label shows what is stored, not what was typed.
        std::wstring shown = GbkToWide(w.library.Text(index));
        TVITEMW item = {};
        item.mask = TVIF_TEXT;
        item.hItem = info->item.hItem;
        item.pszText = shown.data();
        TreeView_SetItem(w.树型框1, &item);
        // FALSE stops the control from writing the typed text over the label just set.
        return FALSE;
    }
    // Any other outcome removes the new item again. The removal is posted because this code runs
    // inside the control's end-of-edit notification. Only Refused and Failed show their message.
    RemoveChapterTreeItems(w, result.removed, true);
    if (result.outcome == NamingOutcome::Refused || result.outcome == NamingOutcome::Failed)
        ShowSkinnedMessageBox(w.window, result.message, MB_OK, "提示", true);
    return FALSE;
}

void On读入文件(ChapterTreeView& w) { ImportIntoLibrary(w, ChooseFolder(w)); }

void ImportIntoLibrary(ChapterTreeView& w, const GbkString& path) {
    // The wait cursor is shown for the whole import, which lists the folder's files.
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ImportResult result = ImportPath(w.library, path, SelectedChapterTreeItem(w));
    InsertChapterTreeItems(w, result.added);
    SetCursor(old);
}

void OnChapterTreeFileDropped(ChapterTreeView& w, const GbkString& path) { ImportIntoLibrary(w, path); }

void On删除(ChapterTreeView& w) {
    int selected = SelectedChapterTreeItem(w);
    if (selected == kNoItem) return;
    if (ShowPlainMessageBox("确定删除？", MB_OKCANCEL) != IDOK) return;
    // Remove returns the range it took out of the model, and the control mirrors that range.
    RemoveChapterTreeItems(w, w.library.Remove(selected));
}

void On删除源文件(ChapterTreeView& w) {
    int selected = SelectedChapterTreeItem(w);
    if (selected == kNoItem) return;
    if (ShowPlainMessageBox("是否删除源文件？", MB_OKCANCEL) != IDOK) return;
    RemoveChapterTreeItems(w, DeleteItemFiles(w.library, w.run, selected).removed);
}

void On打开文本位置(ChapterTreeView& w) {
    int selected = SelectedChapterTreeItem(w);
    if (selected == kNoItem) return;
    GbkString line = ExplorerCommandLine(w.library.Path(selected));
    if (line.empty()) return;
    // CreateProcessW may write into its command line, so it is given the string's own modifiable
    // buffer.
    std::wstring command = GbkToWide(line);
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    // Started without waiting: the file browser lives on its own.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

void On编辑框查找树形框Enter(ChapterTreeView& w) {
    // A result that is not found carries the message shown to the user instead.
    SearchResult found = FindByName(w.library, WideToGbk(WindowText(w.编辑框查找树形框)));
    if (found.index == kNoItem) {
        ShowSkinnedMessageBox(w.window, found.message, MB_OK, "提示", true);
        return;
    }
    SetFocus(w.树型框1);
    SelectChapterTreeItem(w, found.index);
}

void AttachTreeSearchBox(ChapterTreeView& w) {
    // The view must stay at this address for as long as the box is subclassed.
    AddSubclass(w.编辑框查找树形框, SearchBoxProc, kSearchSubclassId, reinterpret_cast<DWORD_PTR>(&w));
}

} // namespace moban
