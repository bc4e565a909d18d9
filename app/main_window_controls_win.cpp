// The main window's controls at their places, sizes and first texts.
#include <windows.h>
#include <commctrl.h>

#include "app/app_texts.h"
#include "app/canvas_win.h"
#include "app/main_window_controls_win.h"
#include "app/main_window_ids_win.h"
#include "base/codepage.h"
#include "services/color_picker_win.h"

namespace moban {

namespace {

// Each control is a visible child whose identifier travels as the HMENU; the UTF-8 text is
// widened, and w.uiFont, which stays its owner, is set without a redraw, so that font must exist
// before any control is made.
HWND Make(MainWindow& w, HWND parent, DWORD exStyle, const wchar_t* cls, const char* textUtf8, DWORD style, int x,
          int y, int width, int height, int id) {
    HWND h = CreateWindowExW(exStyle, cls, Utf8ToWide(textUtf8).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width,
                             height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), w.instance, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(w.uiFont.Get()), FALSE);
    return h;
}

// All labels share kIdLabel unless given an identifier of their own; SS_NOTIFY lets a label report
// clicks to its parent.
HWND Label(MainWindow& w, HWND parent, const char* text, int x, int y, int width, int height, int id = kIdLabel) {
    return Make(w, parent, WS_EX_TRANSPARENT, L"Static", text, SS_LEFT | SS_NOTIFY, x, y, width, height, id);
}

HWND Button(MainWindow& w, const char* text, int x, int y, int width, int height, int id) {
    return Make(w, w.hwnd, 0, L"Button", text, BS_PUSHBUTTON | WS_TABSTOP, x, y, width, height, id);
}

// The three text boxes start disabled and empty, so nothing can be typed into them before they are
// enabled.
HWND EditorBox(MainWindow& w, int x, int y, int width, int height, int id) {
    HWND h = Make(w, w.hwnd, WS_EX_CLIENTEDGE, L"Edit", "",
                  ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_VSCROLL | WS_TABSTOP | WS_DISABLED,
                  x, y, width, height, id);
    // Chapters of several megabytes: lift the default limit of 32 K characters.
    SendMessageW(h, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    return h;
}

} // namespace

// Positions are client pixels of the main window, except for the formatting strip, whose controls
// sit inside 画板1.
MainWindowControls CreateMainWindowControls(MainWindow& w) {
    MainWindowControls c;
    ChapterEditorControls& e = c.editor;
    ChapterTreeControls& t = c.tree;
    FormatStripControls& f = c.format;
    // Both parts report to the main window, which is the parent of their controls.
    e.window = t.window = w.hwnd;
    t.树型框1 = Make(w, w.hwnd, WS_EX_CLIENTEDGE, WC_TREEVIEWW, "",
                     TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS | WS_TABSTOP,
                     24, 167, 167, 384, kId树型框1);
    w.透明标签树形框查找 = Label(w, w.hwnd, "查找：", 40, 560, 32, 24);
    t.编辑框查找树形框 = Make(w, w.hwnd, WS_EX_CLIENTEDGE, L"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, 80, 560, 80, 24,
                              kId编辑框查找树形框);
    // One label is shared: the main window and the chapter editor hold the same handle.
    w.透明标签更新 = e.透明标签更新 = Label(w, w.hwnd, kMainCaption, 168, 72, 128, 24);
    w.透明标签大纲 = Label(w, w.hwnd, "全文大纲", 86, 89, 56, 24);
    w.按钮人物 = Button(w, "信息", 25, 128, 167, 24, kId按钮人物);

    w.canvas1 = Canvas::Create(w.hwnd, kId画板1, 24, 32, 880, 40);
    // 画板1 stays null when the canvas cannot be made.
    w.画板1 = w.canvas1 ? w.canvas1->hwnd : nullptr;
    // Coordinates here are the canvas's own: x 8 lands at 24 + 8 = 32 in the window. For a combo
    // box the height includes its drop-down list, so 500 is the list's reach, not the box's.
    f.组合框字体 = Make(w, w.画板1, 0, WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 8, 11, 120, 500,
                        kId组合框字体);
    f.组合框字体大小 = Make(w, w.画板1, 0, WC_COMBOBOXW, "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 135, 11, 100, 400,
                            kId组合框字体大小);
    // Only the size box is an editable drop-down, so it can show 9 before its list is filled.
    SetWindowTextW(f.组合框字体大小, L"9");
    f.颜色选择器字体颜色 = CreateColorPicker(w.画板1, kId颜色选择器字体颜色, 247, 11, 80, 20, RGB(0, 0, 0));
    f.组合框对齐 =
        Make(w, w.画板1, 0, WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_TABSTOP, 341, 11, 72, 200, kId组合框对齐);
    f.组合框大小写 =
        Make(w, w.画板1, 0, WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_TABSTOP, 426, 11, 72, 200, kId组合框大小写);
    // Owner-drawn, so the bold and italic boxes are painted through WM_DRAWITEM sent to their
    // parent, the canvas.
    f.图片框粗 = Make(w, w.画板1, 0, L"Static", "", SS_NOTIFY | SS_OWNERDRAW, 535, 12, 19, 20, kId图片框粗);
    f.图片框斜 = Make(w, w.画板1, 0, L"Static", "", SS_NOTIFY | SS_OWNERDRAW, 571, 12, 19, 20, kId图片框斜);

    w.透明标签情节 = Label(w, w.hwnd, "单张大纲/情节", 253, 96, 184, 16);
    e.编辑框单张大纲 = EditorBox(w, 233, 120, 308, 137, kId编辑框单张大纲);
    w.透明标签便签 = Label(w, w.hwnd, "便签", 565, 96, 48, 16);
    e.编辑框便签 = EditorBox(w, 557, 120, 323, 137, kId编辑框便签);
    e.透明标签8 = Label(w, w.hwnd, "", 760, 96, 88, 16);
    e.编辑框文本 = EditorBox(w, 233, 266, 647, 256, kId编辑框文本);
    w.按钮查找 = Button(w, "查找", 245, 553, 88, 32, kId按钮查找);
    // Reaches the chapter box's right edge: at 169 wide a count of three digits or more cut
    // off "(不包括符号)".
    e.标签当前数字 = Label(w, w.hwnd, "当前字数：", 623, 534, 257, 16);
    w.按钮清空 = Button(w, "清空", 786, 553, 88, 32, kId按钮清空);
    w.透明标签预习字数 = Label(w, w.hwnd, "预写字数", 902, 80, 56, 16);
    e.编辑框预计字数 = Make(w, w.hwnd, WS_EX_CLIENTEDGE, L"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, 896, 102, 64, 25,
                            kId编辑框预计字数);
    w.透明标签已有字数 = Label(w, w.hwnd, "已有字数", 902, 129, 56, 16);
    // Disabled from the start; a disabled edit asks for WM_CTLCOLORSTATIC, which the main window
    // answers with default colours for this box.
    e.编辑框已有字数 = Make(w, w.hwnd, WS_EX_CLIENTEDGE, L"Edit", "*", ES_AUTOHSCROLL | WS_DISABLED, 896, 147, 64, 24,
                            kId编辑框已有字数);
    w.按钮资料查询 = Button(w, "资料查询", 896, 192, 80, 32, kId按钮资料查询);
    w.透明标签自动保存 = Label(w, w.hwnd, "自动保存控制", 901, 257, 74, 16);
    w.按钮1 = Button(w, "开始", 904, 288, 72, 32, kId按钮1);
    w.按钮2 = Button(w, "停止", 904, 344, 72, 32, kId按钮2);
    w.透明标签皮肤 = Label(w, w.hwnd, "皮肤更换", 904, 408, 72, 16);
    w.颜色选择器1 = CreateColorPicker(w.hwnd, kId颜色选择器1, 896, 436, 80, 24, RGB(0, 0, 0));
    w.canvas2 = Canvas::Create(w.hwnd, kId画板2, 896, 475, 88, 72);
    w.画板2 = w.canvas2 ? w.canvas2->hwnd : nullptr;
    // The only label with its own identifier, starting empty; its text arrives later with
    // kUsageTextMessage.
    w.透明标签次数 = Label(w, w.hwnd, "", 896, 560, 88, 32, kId透明标签次数);
    w.按钮4 = Button(w, "赞助我把", 890, 596, 104, 24, kId按钮4);
    return c;
}

} // namespace moban
