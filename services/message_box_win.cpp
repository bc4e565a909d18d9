#include "services/message_box_win.h"

#include <mutex>

#include "base/codepage.h"

namespace moban {

namespace {

// Message boxes are also shown from the background checks' threads.
std::mutex g_responderMutex;
MessageBoxResponder g_responder;
HWND g_owner = nullptr;

int ShowBox(HWND owner, const std::string& textUtf8, UINT style, const std::string& captionUtf8) {
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_responderMutex);
        responder = g_responder;
    }
    if (responder) return responder(captionUtf8, textUtf8, style);
    return MessageBoxExW(owner, Utf8ToWide(textUtf8).c_str(), Utf8ToWide(captionUtf8).c_str(), style, 0);
}

} // namespace

int ShowSkinnedMessageBox(HWND owner, const std::string& textUtf8, UINT style, const std::string& captionUtf8,
                          bool hasCaption) {
    g_owner = owner;
    return ShowBox(owner, textUtf8, style, hasCaption ? captionUtf8 : std::string("提示")) - 1;
}

int ShowPlainMessageBox(const std::string& textUtf8, UINT style, const std::string& captionUtf8) {
    return ShowBox(nullptr, textUtf8, style | MB_TASKMODAL, captionUtf8);
}

int ShowOwnedMessageBox(HWND owner, const std::string& textUtf8, UINT style, const std::string& captionUtf8) {
    return ShowBox(owner, textUtf8, style, captionUtf8);
}

HWND MessageBoxOwner() { return g_owner; }

void SetMessageBoxResponder(MessageBoxResponder responder) {
    std::lock_guard<std::mutex> lock(g_responderMutex);
    g_responder = std::move(responder);
}

} // namespace moban
