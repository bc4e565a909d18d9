#pragma once
// The program's working window. It makes the controls, composes the chapter editor, the
// chapter tree view and the formatting strip over them, wires them together and routes
// the window's messages to them; its own parts are the background, tray and menus.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "backup/backup_win.h"
#include "base/gbk.h"
#include "editor/chapter_editor_win.h"
#include "editor/format_bar_win.h"
#include "library/chapter_tree_win.h"
#include "library/library_tree.h"
#include "services/gdi_win.h"

namespace moban {

class Canvas;

struct MainWindow {
    MainWindow(HINSTANCE instance, GbkString run);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    HWND hwnd = nullptr;
    HINSTANCE instance = nullptr;
    GbkString run; // the program's folder, no trailing "\"
    // The size the window was created with; it keeps it.
    int fixedWidth = 0;
    int fixedHeight = 0;
    bool exiting = false;
    // The chapter tree's texts and the path tree's paths, one model kept in step; the
    // tree view shows it and the editor saves it.
    LibraryTree library;

    std::unique_ptr<ChapterEditor> editor;
    std::unique_ptr<ChapterTreeView> tree;
    std::unique_ptr<FormatStrip> format;
    std::unique_ptr<BackupRunner> backup; // the library's backups, on their worker

    HWND 透明标签树形框查找 = nullptr;
    HWND 透明标签更新 = nullptr;
    HWND 透明标签大纲 = nullptr;
    HWND 按钮人物 = nullptr;
    HWND 画板1 = nullptr;
    HWND 透明标签情节 = nullptr;
    HWND 透明标签便签 = nullptr;
    HWND 按钮查找 = nullptr;
    HWND 按钮清空 = nullptr;
    HWND 透明标签预习字数 = nullptr;
    HWND 透明标签已有字数 = nullptr;
    HWND 按钮资料查询 = nullptr;
    HWND 透明标签自动保存 = nullptr;
    HWND 按钮1 = nullptr;
    HWND 按钮2 = nullptr;
    HWND 透明标签皮肤 = nullptr;
    HWND 颜色选择器1 = nullptr;
    HWND 画板2 = nullptr;
    HWND 透明标签次数 = nullptr;
    HWND 按钮4 = nullptr;

    Canvas* canvas1 = nullptr; // bound to 画板1
    Canvas* canvas2 = nullptr; // bound to 画板2
    FontOwner uiFont;
    HMENU 菜单 = nullptr;
    HMENU 列表删除 = nullptr;
    HMENU 托盘菜单 = nullptr;
};

inline constexpr wchar_t kMainWindowClass[] = L"MoBanMainWindow";

// Creates the main window for the program in `run` and shows it; nullptr on failure.
HWND CreateMainWindow(HINSTANCE instance, const GbkString& run, int showCommand);
MainWindow* MainWindowFromHwnd(HWND hwnd);

// The program's folder: the folder of the running .exe, GBK, no trailing "\".
GbkString ProgramFolder();

} // namespace moban
