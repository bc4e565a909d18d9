#include "app/main_menus_win.h"

#include "app/main_window_ids_win.h"
#include "app/tray_win.h"
#include "app/writing_today_win.h"
#include "base/codepage.h"
#include "library/library_commands_win.h"
#include "services/message_box_win.h"
#include "tools/about_win.h"
#include "tools/help_window_win.h"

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

} // namespace

void CreateMainMenus(MainWindow& w) {
    w.菜单 = MakeMenu({{kMenu保存, "保存"}, {kMenu关于, "关于"}, {kMenu帮助, "帮助"}, {kMenu保存版本, "保存版本"}});
    AppendMenuW(w.菜单, MF_STRING, kMenu写作统计, Utf8ToWide("写作统计").c_str());
    w.列表删除 = MakeMenu({{kMenu新建书籍, "新建书籍"},
                           {kMenu新建章节, "新建章节"},
                           {kMenu读入文件, "读入文件"},
                           {kMenu删除, "删除"},
                           {kMenu删除源文件, "删除源文件"},
                           {kMenu打开文本位置, "打开文本位置"}});
    w.托盘菜单 = MakeMenu({{kMenu显示窗口, "显示窗口"}, {kMenu退出, "退出"}});
}

void DestroyMainMenus(MainWindow& w) {
    for (HMENU* m : {&w.菜单, &w.列表删除, &w.托盘菜单}) {
        if (*m) DestroyMenu(*m);
        *m = nullptr;
    }
}

void PopUpMainMenu(MainWindow& w) { PopUpAtCursor(w, w.菜单); }
void PopUpListMenu(MainWindow& w) { PopUpAtCursor(w, w.列表删除); }
void PopUpTrayMenu(MainWindow& w) { PopUpAtCursor(w, w.托盘菜单); }

void OnMenuCommand(MainWindow& w, int id) {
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
    case kMenu写作统计: OpenWritingStats(w); break;
    }
}

void On按钮4Clicked(MainWindow& w) { Sponsor(w.hwnd); }

} // namespace moban
