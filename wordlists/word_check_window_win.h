#pragma once
// The window "检查": the open chapter, or its whole book, checked against every word list of
// 配置\词库. One row per hit with its word, category, how often the word occurs, the chapter,
// the line number and the line around it. Selecting a hit of the open chapter selects it in
// the chapter box (a double-click opens another chapter first); a typo hit offers "改正" and
// "全部改正", each one change in the chapter box the author can undo, after a version.
#include <windows.h>

#include <functional>
#include <string_view>
#include <vector>

#include "base/gbk.h"
#include "base/utf16_positions.h"

namespace moban {

struct WordCheckChapter {
    GbkString name; // as the chapter tree shows it
    GbkString path; // its file
};

// What the window needs of the chapter editor and the library.
struct WordCheckAccess {
    GbkString run; // the program's folder
    // The chapter box (编辑框文本), asked each time: the editor may make a new one.
    std::function<HWND()> box;
    // The open chapter's file and name ("" when none is open).
    std::function<WordCheckChapter()> openChapter;
    // The chapters of the open chapter's book in tree order (empty when it is in no book).
    std::function<std::vector<WordCheckChapter>()> bookChapters;
    // Opens a chapter as the tree does (the open one saved first); false when it did not open.
    std::function<bool(GbkView path)> openChapterAt;
    // Keeps the chapter as a version, then replaces the UTF-16 range of the chapter box's text
    // as one program change the author can undo: marked changed and counted, not saved.
    std::function<void(TextRange units, std::wstring_view replacement)> fixInBox;
};

enum WordCheckControl : int {
    kIdChk本章 = 101, // radio: the open chapter
    kIdChk全书,       // radio: its whole book
    kIdChk检查,
    kIdChk列表,
    kIdChk说明,
    kIdChk改正,
    kIdChk全部改正,
    kIdChk关闭,
};

// Opens the window owned by `owner` (or brings the open one forward) and checks the open
// chapter. Returns it.
HWND OpenWordCheckWindow(HWND owner, WordCheckAccess access);
HWND WordCheckWindowHandle();
// The window's keys before the message loop translates them: Tab, Enter (opens the
// selected hit), Esc. True when the message was used up.
bool PreTranslateWordCheckKeys(MSG& msg);

} // namespace moban
