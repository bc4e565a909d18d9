#pragma once
// The help document in a window of its own.
#include <windows.h>

#include "base/gbk.h"

namespace moban {

// If run + "\帮助.mht" exists, opens the HelpWindow (783 x 561, no caption text, browser control
// 超文本浏览框1 at 0,0 784x560) owned by `owner`, navigated to that file; otherwise
// ShowSkinnedMessageBox(owner, "帮助文件不存在！", MB_OK, "提示", true). Returns the help window or nullptr.
// Where the system has no browser control, the window shows a notice with the document's path instead.
HWND OpenHelp(HWND owner, const GbkString& run);

// Control id of the notice shown instead of the browser.
constexpr int kHelpNoticeId = 1001;

} // namespace moban
