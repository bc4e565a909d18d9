#pragma once
// The formatting strip 画板1: face, size, colour, alignment, case, bold and italic of the
// chapter editor's boxes. The display format is never written into the chapter files.
#include <windows.h>

#include <string>

#include "base/gbk.h"
#include "services/gdi_win.h"

namespace moban {

struct ChapterEditor;

// The controls on the strip, made by the window that holds it.
struct FormatStripControls {
    HWND 组合框字体 = nullptr;
    HWND 组合框字体大小 = nullptr;
    HWND 颜色选择器字体颜色 = nullptr;
    HWND 组合框对齐 = nullptr;
    HWND 组合框大小写 = nullptr;
    HWND 图片框粗 = nullptr;
    HWND 图片框斜 = nullptr;
};

struct FormatStrip : FormatStripControls {
    // The editor's boxes are asked for at every use: the chapter box can be made anew.
    FormatStrip(const FormatStripControls& controls, GbkString run, ChapterEditor& editor);
    FormatStrip(const FormatStrip&) = delete;
    FormatStrip& operator=(const FormatStrip&) = delete;

    GbkString run; // the program's folder
    ChapterEditor& editor;
    std::wstring editorFace = L"宋体";
    int editorPoints = 9;
    COLORREF editorColor = RGB(0, 0, 0);
    bool boldOn = false;
    bool italicOn = false;
    FontOwner editorFont; // the three boxes' font
    // The glyphs of 图片框粗 and 图片框斜, made once with the strip.
    FontOwner boldGlyphFont;
    FontOwner italicGlyphFont;
};

// Creation: the installed typefaces into 组合框字体 (one entry per face, in the system's
// order), then entry 127 is selected, and the fixed lists of the other combos.
void FillFontList(FormatStrip& f);
// Creation: the stored entries of the four combos are selected and their handlers run.
void RestoreFormatSettings(FormatStrip& f);
// The window's WM_COMMAND from a control of the strip; false for any other control.
bool OnFormatStripCommand(FormatStrip& f, HWND control, int code);
// The window's WM_DRAWITEM; FALSE when the item is not the strip's.
LRESULT OnFormatStripDrawItem(FormatStrip& f, DRAWITEMSTRUCT* item);
// Text colour of the editor boxes (WM_CTLCOLOREDIT); 0 when the control is not one of them.
LRESULT OnEditorBoxColor(FormatStrip& f, HDC dc, HWND control);

void On组合框字体Selected(FormatStrip& f);
void On组合框字体大小Selected(FormatStrip& f);
void On组合框字体大小Typed(FormatStrip& f);
void On颜色选择器字体颜色ColorChosen(FormatStrip& f);
void On组合框对齐Selected(FormatStrip& f);
void On组合框大小写Selected(FormatStrip& f);
void On图片框粗Pressed(FormatStrip& f);
void On图片框斜Pressed(FormatStrip& f);

} // namespace moban
