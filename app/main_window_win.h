#pragma once
// The program's working window: the chapter tree, the three editor boxes, the word
// count, auto-save and the background controls.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_window_state.h"
#include "base/gbk.h"
#include "editor/letter_case.h"
#include "editor/save_queue.h"
#include "library/library_tree.h"

namespace moban {

class Canvas;
class ColorPicker;

struct MainWindow {
    HWND hwnd = nullptr;
    HINSTANCE instance = nullptr;
    GbkString run; // the program's folder, no trailing "\"
    MainWindowState state;
    // The chapter tree's texts and the path tree's paths, one model kept in step.
    LibraryTree library;
    // The chapter tree control's item at each item index, kept in step with the model:
    // asking the control to walk its items costs a message per item.
    std::vector<HTREEITEM> treeItems;
    // The library as the last save's snapshot took it; shared while it is unchanged.
    std::shared_ptr<const LibraryTree> savedTree;
    std::shared_ptr<SaveQueue> saves = std::make_shared<SaveQueue>();
    // Edits of the three boxes since start; a finished save marks the caption clean
    // only when nothing changed after its snapshot was taken.
    std::uint64_t editCount = 0;
    bool saveFailureShown = false;
    // Byte position in the chapter text where the program last put the selection start
    // (the find window sets it); a double-click in the text selects from there.
    std::size_t lastProgramSelStart = 0;
    bool exiting = false;
    bool settingChapterText = false; // the program is setting the chapter text itself
    // A long chapter comes into its box a piece at a time, so the window stays alive;
    // until the last piece is in, the box is read-only and saves leave its file alone.
    bool loadingChapter = false;
    std::wstring pendingChapterText;
    std::vector<wchar_t> chapterTextBuffer; // reused by the word count at every keystroke
    // The distance and count texts worked out by the last change, shown at the chapter
    // box's next paint: a burst of changes between two frames sets them once.
    bool chapterStatusPending = false;
    std::wstring pendingDistanceText; // empty: the distance box keeps its text
    // The three boxes' bytes of the last synchronous save, kept so the next one reuses
    // their memory instead of touching megabytes of fresh pages.
    std::string saveBytes[3];
    std::size_t pendingChapterPos = 0;

    HWND 树型框1 = nullptr;
    HWND 透明标签树形框查找 = nullptr;
    HWND 编辑框查找树形框 = nullptr;
    HWND 透明标签更新 = nullptr;
    HWND 透明标签大纲 = nullptr;
    HWND 按钮人物 = nullptr;
    HWND 画板1 = nullptr;
    HWND 组合框字体 = nullptr;
    HWND 组合框字体大小 = nullptr;
    HWND 颜色选择器字体颜色 = nullptr;
    HWND 组合框对齐 = nullptr;
    HWND 组合框大小写 = nullptr;
    HWND 图片框粗 = nullptr;
    HWND 图片框斜 = nullptr;
    HWND 透明标签情节 = nullptr;
    HWND 编辑框单张大纲 = nullptr;
    HWND 透明标签便签 = nullptr;
    HWND 编辑框便签 = nullptr;
    HWND 透明标签8 = nullptr;
    HWND 编辑框文本 = nullptr;
    HWND 按钮查找 = nullptr;
    HWND 标签当前数字 = nullptr;
    HWND 按钮清空 = nullptr;
    HWND 透明标签预习字数 = nullptr;
    HWND 编辑框预计字数 = nullptr;
    HWND 透明标签已有字数 = nullptr;
    HWND 编辑框已有字数 = nullptr;
    HWND 按钮资料查询 = nullptr;
    HWND 透明标签自动保存 = nullptr;
    HWND 按钮1 = nullptr;
    HWND 按钮2 = nullptr;
    HWND 透明标签皮肤 = nullptr;
    HWND 颜色选择器1 = nullptr;
    HWND 画板2 = nullptr;
    HWND 透明标签次数 = nullptr;
    HWND 按钮4 = nullptr;

    // The editor boxes' display format (never written into the chapter files).
    std::wstring editorFace = L"宋体";
    int editorPoints = 9;
    COLORREF editorColor = RGB(0, 0, 0);
    HFONT editorFont = nullptr;
    // Applied to what the author types or pastes into the chapter text, never to text the
    // program puts there: the platform's case styles would rewrite every chapter opened.
    LetterCase chapterCase = LetterCase::None;

    Canvas* canvas1 = nullptr; // bound to 画板1
    Canvas* canvas2 = nullptr; // bound to 画板2
    HFONT uiFont = nullptr;
    HMENU 菜单 = nullptr;
    HMENU 列表删除 = nullptr;
    HMENU 托盘菜单 = nullptr;
};

// Creates the main window for the program in `run` and shows it; nullptr on failure.
HWND CreateMainWindow(HINSTANCE instance, const GbkString& run, int showCommand);
MainWindow* MainWindowFromHwnd(HWND hwnd);

// The program's folder: the folder of the running .exe, GBK, no trailing "\".
GbkString ProgramFolder();

} // namespace moban
