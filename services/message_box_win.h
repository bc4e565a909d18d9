#pragma once
// The program's message boxes.
#include <windows.h>

#include <functional>
#include <string>

namespace moban {

// Answer codes: the platform's button code minus one.
enum MessageAnswer : int {
    kAnswerOk = 0,
    kAnswerCancel = 1,
    kAnswerAbort = 2,
    kAnswerRetry = 3,
    kAnswerIgnore = 4,
    kAnswerYes = 5,
    kAnswerNo = 6
};

// The skinned box, owned by `owner`; caption "提示" unless one is given. Texts are UTF-8.
int ShowSkinnedMessageBox(HWND owner, const std::string& textUtf8, UINT style, const std::string& captionUtf8,
                          bool hasCaption);
inline int ShowSkinnedMessageBox(HWND owner, const std::string& textUtf8, UINT style = MB_OK) {
    return ShowSkinnedMessageBox(owner, textUtf8, style, "", false);
}

// The plain system box: no owner, modal to this thread, caption "信息：" unless one is given.
// Returns the platform's button code (IDOK, IDCANCEL...).
int ShowPlainMessageBox(const std::string& textUtf8, UINT style = MB_OK, const std::string& captionUtf8 = "信息：");

// A plain system box owned by `owner` (nullptr: none). Returns the platform's button code.
int ShowOwnedMessageBox(HWND owner, const std::string& textUtf8, UINT style, const std::string& captionUtf8);

// The owner of the skinned box the calling thread is showing, for the skin engine's hook.
HWND MessageBoxOwner();

// How the skin dresses skinned boxes without this layer knowing the skin: `before` runs on
// the calling thread right before a skinned box opens, `after` once it has closed. Plain
// boxes call neither. Null routines leave the boxes as the system draws them.
using MessageBoxHookRoutine = void (*)();
void SetSkinnedMessageBoxHooks(MessageBoxHookRoutine before, MessageBoxHookRoutine after);

// Tests answer boxes without showing them: the responder gets (caption, text, style)
// and returns the platform's button code. Pass nullptr to show real boxes again.
using MessageBoxResponder = std::function<int(const std::string& captionUtf8, const std::string& textUtf8, UINT style)>;
void SetMessageBoxResponder(MessageBoxResponder responder);

} // namespace moban
