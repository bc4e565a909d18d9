#pragma once
// The window "历史版本": the versions of the open chapter with their time, count and change
// in count, a preview of one, its comparison with the chapter text as it is now, and
// "恢复", which puts it back into the chapter box as one change the author can undo. The
// versions of deleted chapters are there too, and one of them comes back as a new chapter.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk.h"

namespace moban {

// What the window needs of the chapter editor and the library.
struct VersionsAccess {
    GbkString run; // the program's folder
    // The chapter box (编辑框文本), asked each time: the editor may make a new one.
    std::function<HWND()> box;
    // The open chapter's file ("" when none is open).
    std::function<GbkString()> openChapter;
    // Replaces the whole chapter text as one program change the author can undo: marked
    // changed and counted, not saved until the author saves.
    std::function<void(std::wstring_view text)> setText;
    // Keeps the chapter box's text as a version now.
    std::function<void()> keepCurrent;
    // The paths of every chapter in the library: versions of any other chapter are of a
    // deleted one.
    std::function<std::vector<GbkString>()> libraryChapters;
    // Makes a new chapter of a deleted one's text; "" when done, else what to tell the author (UTF-8).
    std::function<std::string(GbkView name, const std::string& bytes)> restoreAsNewChapter;
};

enum VersionsControl : int {
    kIdVer章节 = 101, // which chapter: the open one, or a deleted one
    kIdVer列表,       // the versions, newest first
    kIdVer对比,       // radio: the comparison
    kIdVer预览,       // radio: the version's text
    kIdVer正文,       // the read-only rich edit that shows either
    kIdVer说明,       // what the comparison found
    kIdVer恢复,
    kIdVer关闭,
};

// Opens the window owned by `owner`, or brings the open one forward with the versions
// read again. Returns it.
HWND OpenVersionsWindow(HWND owner, VersionsAccess access);
HWND VersionsWindowHandle();
// The window's keys before the message loop translates them: Tab, Enter ("恢复", asked
// first) and Esc. True when the message was used up.
bool PreTranslateVersionsKeys(MSG& msg);

} // namespace moban
