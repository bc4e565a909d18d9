#pragma once
// The find and replace window over the chapter editor.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "base/gbk.h"

namespace moban {

// What the window needs of the chapter editor.
struct ChapterTextAccess {
    // The chapter box (编辑框文本), asked each time: the editor may make a new one.
    std::function<HWND()> box;
    // Replaces the whole chapter text as a program change: the chapter is marked changed,
    // counted and saved like typed text, without the author's typing rules.
    std::function<void(std::wstring_view text)> setText;
    // The byte position of a selection the program put in the box.
    std::function<void(std::size_t byteStart)> noteSelectionStart;
    // Called before "全部替换" changes the chapter: its text is kept as a version first.
    std::function<void()> beforeBulkChange;
};

// What the find window keeps for the life of the program: later windows go on from it.
struct FindReplaceMemory {
    GbkString findText;
    GbkString replaceText;
    bool ignoreCase = false;
    // 1-based byte position of the occurrence the last "查找下一个(F)" found.
    std::optional<std::size_t> remembered;
};
FindReplaceMemory& SharedFindReplaceMemory();

// Control ids of the window.
enum FindReplaceControl : int {
    kIdFind编辑框1 = 101,
    kIdFind编辑框2,
    kIdFind按钮1, // 替换
    kIdFind按钮2, // 查找下一个(F)
    kIdFind按钮3, // 全部替换
    kIdFind按钮4, // 取消
    kIdFind分组框1,
    kIdFind单选框1, // up
    kIdFind单选框2, // down
    kIdFind选择框1, // ticked: ASCII letters match without regard to case
};

// Opens the window owned by `owner`, or brings the open one forward. Returns it.
HWND OpenFindReplaceWindow(HWND owner, ChapterTextAccess chapter);
// The open find window, or nullptr.
HWND FindReplaceWindowHandle();
// The window's keys, before the message loop translates a message: Alt+F ("查找下一个(F)",
// also from the chapter box it searches), Alt+C (the case box), Tab, Enter and Esc. True
// when the message was used up.
bool PreTranslateFindReplaceKeys(MSG& msg);

} // namespace moban
