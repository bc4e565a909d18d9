#include "services/message_box_win.h"

#include <atomic>
#include <mutex>

#include "base/codepage.h"

namespace moban {

namespace {

// Message boxes are also shown from the background checks' threads.
std::mutex g_responderMutex;
MessageBoxResponder g_responder;
// Each thread shows its own boxes, and a box may open from a handler of another box: the
// owner is the calling thread's and is put back when the box closes.
thread_local HWND t_owner = nullptr;
std::atomic<MessageBoxHookRoutine> g_beforeSkinned{nullptr};
std::atomic<MessageBoxHookRoutine> g_afterSkinned{nullptr};

int ShowBox(HWND owner, const std::string& textUtf8, UINT style, const std::string& captionUtf8, bool skinned = false) {
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_responderMutex);
        responder = g_responder;
    }
    if (responder) return responder(captionUtf8, textUtf8, style);
    MessageBoxHookRoutine before = skinned ? g_beforeSkinned.load() : nullptr;
    MessageBoxHookRoutine after = skinned ? g_afterSkinned.load() : nullptr;
    if (before) before();
    int answer = MessageBoxExW(owner, Utf8ToWide(textUtf8).c_str(), Utf8ToWide(captionUtf8).c_str(), style, 0);
    if (after) after();
    return answer;
}

} // namespace

int ShowSkinnedMessageBox(HWND owner, const std::string& textUtf8, UINT style, const std::string& captionUtf8,
                          bool hasCaption) {
    const HWND outer = t_owner;
    t_owner = owner;
    int answer = ShowBox(owner, textUtf8, style, hasCaption ? captionUtf8 : std::string("提示"), true) - 1;
    t_owner = outer;
    return answer;
}

int ShowPlainMessageBox(const std::string& textUtf8, UINT style, const std::string& captionUtf8) {
    return ShowBox(nullptr, textUtf8, style | MB_TASKMODAL, captionUtf8);
}

int ShowOwnedMessageBox(HWND owner, const std::string& textUtf8, UINT style, const std::string& captionUtf8) {
    return ShowBox(owner, textUtf8, style, captionUtf8);
}

HWND MessageBoxOwner() { return t_owner; }

void SetSkinnedMessageBoxHooks(MessageBoxHookRoutine before, MessageBoxHookRoutine after) {
    g_beforeSkinned = before;
    g_afterSkinned = after;
}

void SetMessageBoxResponder(MessageBoxResponder responder) {
    std::lock_guard<std::mutex> lock(g_responderMutex);
    g_responder = std::move(responder);
}

} // namespace moban
