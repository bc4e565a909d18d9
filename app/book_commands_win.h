#pragma once
// The main window's commands for typesetting the open chapter (一键排版) and exporting a
// book (导出本书…), and their items after the Parts' items of 菜单 and 列表删除.
#include <windows.h>

#include <functional>
#include <optional>

#include "app/main_window_win.h"
#include "export/export_window_win.h"

namespace moban {

enum BookMenuId : int {
    kMenu一键排版 = 2101,
    kMenu导出本书,     // 菜单: the book of the open chapter
    kMenu列表导出本书, // 列表删除: the book under the tree's selection
};

void AddBookMenuItems(HMENU mainMenu, HMENU listMenu);
// False when id is none of these commands.
bool OnBookMenuCommand(MainWindow& w, int id);

// Typesets the chapter text, or the lines the selection touches, as one undoable change,
// after keeping the chapter as a version.
void TypesetOpenChapter(MainWindow& w);
// Saves the open chapter, asks where and in which format, exports the book of `item`
// and tells the author how it went.
void ExportBookOfItem(MainWindow& w, int item);
// The tree item of the open chapter, else the tree's selection: what the main menu's
// book commands act on.
int OpenChapterItem(MainWindow& w);

// What the save box answered.
struct ExportChoice {
    GbkString path;
    ExportFormat format = ExportFormat::TxtGbk;
    bool typeset = false;
};
// Tests answer the save box instead of showing it (suggested name in, choice or nothing
// out). Pass nullptr to show the real box again.
using ExportSaveBoxResponder = std::function<std::optional<ExportChoice>(const GbkString& suggestedName)>;
void SetExportSaveBoxResponder(ExportSaveBoxResponder responder);

} // namespace moban
