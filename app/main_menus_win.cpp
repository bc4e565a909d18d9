#include "app/main_menus_win.h"

#include "app/book_commands_win.h"
#include "app/find_all_commands_win.h"
#include "app/main_window_ids_win.h"
#include "app/tray_win.h"
#include "app/word_check_commands_win.h"
#include "app/writing_today_win.h"
#include "base/codepage.h"
#include "base/files.h"
#include "library/library_commands_win.h"
#include "library/library_ops.h"
#include "library/library_paths.h"
#include "services/message_box_win.h"
#include "skin/controls/menu_items_win.h"
#include "tools/about_win.h"
#include "tools/help_window_win.h"
#include "versions/versions_window_win.h"

namespace moban {

namespace {

HMENU MakeMenu(std::initializer_list<std::pair<int, const char*>> items) {
    HMENU menu = CreatePopupMenu();
    for (const auto& [id, text] : items)
        AppendMenuW(menu, MF_STRING, id, Utf8ToWide(text).c_str());
    return menu;
}

void PopUpAtCursor(MainWindow& w, HMENU menu) {
    POINT pt;
    GetCursorPos(&pt);
    // The window must be in front, or the menu does not close when the author clicks elsewhere.
    SetForegroundWindow(w.hwnd);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, w.hwnd, nullptr);
    PostMessageW(w.hwnd, WM_NULL, 0, 0);
}

void On保存版本(MainWindow& w) {
    if (w.editor->chapterFilePath.empty()) {
        ShowSkinnedMessageBox(w.hwnd, "请先打开一个章节。", MB_OK, "提示", true);
        return;
    }
    SaveChapter(*w.editor);
    switch (KeepChapterVersion(*w.editor)) {
    case KeepOutcome::Kept: ShowSkinnedMessageBox(w.hwnd, "已保存本章的一个版本。", MB_OK, "提示", true); break;
    case KeepOutcome::Identical:
        ShowSkinnedMessageBox(w.hwnd, "本章与上一个版本相同，无需再存。", MB_OK, "提示", true);
        break;
    case KeepOutcome::Empty: ShowSkinnedMessageBox(w.hwnd, "本章是空的，没有保存版本。", MB_OK, "提示", true); break;
    case KeepOutcome::Failed: break; // the editor has told the author
    }
}

// A deleted chapter's version as a new chapter of the selected book (or the selected
// chapter's book), under a name no file of that book has yet.
std::string RestoreAsNewChapter(MainWindow& w, GbkView name, const std::string& bytes) {
    const int selected = SelectedChapterTreeItem(*w.tree);
    if (!w.library.IsItem(selected)) return "请先在左边选一本书。";
    AddedItem added = NewChapter(w.library, selected);
    if (added.index == kNoItem) return "请先在左边选一本书。";
    GbkString book = BookFolderName(w.library, added.parent);
    if (book.empty()) book = w.library.Text(added.parent);
    GbkString chosen;
    for (int n = 1; chosen.empty() || FileExists(ChapterFilePath(w.run, book, chosen)); ++n)
        chosen = GbkString(name) + Gbk("（恢复") + (n > 1 ? std::to_string(n) : std::string()) + Gbk("）");
    const NamingResult named = FinishNaming(w.library, w.run, added.index, chosen);
    if (named.outcome != NamingOutcome::Named) return named.message.empty() ? "无法新建章节。" : named.message;
    InsertChapterTreeItem(*w.tree, added.index);
    if (!WriteFileAtomic(w.library.Path(added.index), bytes)) return "新章节已建好，但正文没能写入。";
    SaveChapter(*w.editor); // the tree files, with the new chapter
    SelectChapterTreeItem(*w.tree, added.index);
    return "";
}

// What the versions window uses of the editor and the library. The chapter text is
// replaced through the selection, so Ctrl+Z in the chapter box takes a restore back.
VersionsAccess VersionsAccessOf(MainWindow& w) {
    HWND hwnd = w.hwnd;
    auto main = [hwnd] { return MainWindowFromHwnd(hwnd); };
    VersionsAccess a;
    a.run = w.run;
    a.box = [main]() -> HWND { return main() ? main()->editor->编辑框文本 : nullptr; };
    a.openChapter = [main] { return main() ? main()->editor->chapterFilePath : GbkString(); };
    a.setText = [main](std::wstring_view text) {
        MainWindow* m = main();
        if (!m || m->editor->loadingChapter) return;
        ChapterEditor& e = *m->editor;
        const std::wstring replacement(text);
        e.settingChapterText = true;
        SendMessageW(e.编辑框文本, EM_SETSEL, 0, -1);
        SendMessageW(e.编辑框文本, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replacement.c_str()));
        e.settingChapterText = false;
        // A restored version is no writing: the count follows it, the writing record does not.
        e.programText = true;
        On编辑框文本Changed(e);
        e.programText = false;
        ShowChapterStatus(e);
    };
    a.keepCurrent = [main] {
        if (MainWindow* m = main()) KeepChapterVersion(*m->editor);
    };
    a.libraryChapters = [main] {
        std::vector<GbkString> paths;
        if (MainWindow* m = main())
            for (int i = 0; i < m->library.Count(); ++i)
                paths.push_back(m->library.Path(i));
        return paths;
    };
    a.restoreAsNewChapter = [main](GbkView name, const std::string& bytes) -> std::string {
        MainWindow* m = main();
        return m ? RestoreAsNewChapter(*m, name, bytes) : std::string();
    };
    return a;
}

void On历史版本(MainWindow& w) { OpenVersionsWindow(w.hwnd, VersionsAccessOf(w)); }

// On a chapter other than the open one, that chapter is opened first: its versions are
// then the open chapter's, and a restore goes into its box.
void On章节历史版本(MainWindow& w) {
    const int item = SelectedChapterTreeItem(*w.tree);
    if (w.library.IsItem(item) && EndsWithWhole(AsciiLower(w.library.Path(item)), ".txt") &&
        w.library.Path(item) != w.editor->chapterFilePath)
        OpenChapter(*w.editor, item);
    On历史版本(w);
}

} // namespace

void CreateMainMenus(MainWindow& w) {
    w.菜单 = MakeMenu({{kMenu保存, "保存"},
                       {kMenu关于, "关于"},
                       {kMenu帮助, "帮助"},
                       {kMenu保存版本, "保存版本"},
                       {kMenu历史版本, "历史版本"}});
    AppendMenuW(w.菜单, MF_STRING, kMenu写作统计, Utf8ToWide("写作统计").c_str());
    w.列表删除 = MakeMenu({{kMenu新建书籍, "新建书籍"},
                           {kMenu新建章节, "新建章节"},
                           {kMenu读入文件, "读入文件"},
                           {kMenu删除, "删除"},
                           {kMenu删除源文件, "删除源文件"},
                           {kMenu打开文本位置, "打开文本位置"},
                           {kMenu章节历史版本, "历史版本"}});
    w.托盘菜单 = MakeMenu({{kMenu显示窗口, "显示窗口"}, {kMenu退出, "退出"}});
    AddBookMenuItems(w.菜单, w.列表删除);
    AddWordCheckMenuItems(w.菜单);
    AddFindAllMenuItems(w.菜单, w.列表删除);
    // Drawn by the skin, so no system-drawn menu opens over the skinned window.
    for (HMENU m : {w.菜单, w.列表删除, w.托盘菜单})
        skin::SkinPopupMenu(m);
}

void DestroyMainMenus(MainWindow& w) {
    for (HMENU* m : {&w.菜单, &w.列表删除, &w.托盘菜单}) {
        skin::UnskinPopupMenu(*m);
        if (*m) DestroyMenu(*m);
        *m = nullptr;
    }
}

void PopUpMainMenu(MainWindow& w) { PopUpAtCursor(w, w.菜单); }
void PopUpListMenu(MainWindow& w) { PopUpAtCursor(w, w.列表删除); }
void PopUpTrayMenu(MainWindow& w) { PopUpAtCursor(w, w.托盘菜单); }

void OnMenuCommand(MainWindow& w, int id) {
    if (OnBookMenuCommand(w, id)) return;
    if (OnWordCheckMenuCommand(w, id)) return;
    if (OnFindAllMenuCommand(w, id)) return;
    switch (id) {
    case kMenu保存: SaveChapter(*w.editor); break;
    case kMenu关于: ShowAbout(w.hwnd); break;
    case kMenu帮助: OpenHelp(w.hwnd, w.run); break;
    case kMenu显示窗口: ShowFromTray(w); break;
    case kMenu退出: ExitProgram(w); break;
    case kMenu新建书籍: On新建书籍(*w.tree); break;
    case kMenu新建章节: On新建章节(*w.tree); break;
    case kMenu读入文件: On读入文件(*w.tree); break;
    case kMenu删除: On删除(*w.tree); break;
    case kMenu删除源文件: On删除源文件(*w.tree); break;
    case kMenu打开文本位置: On打开文本位置(*w.tree); break;
    case kMenu保存版本: On保存版本(w); break;
    case kMenu历史版本: On历史版本(w); break;
    case kMenu章节历史版本: On章节历史版本(w); break;
    case kMenu写作统计: OpenWritingStats(w); break;
    }
}

void On按钮4Clicked(MainWindow& w) { Sponsor(w.hwnd); }

} // namespace moban
