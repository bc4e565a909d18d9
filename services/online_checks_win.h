#pragma once
// The two start-up checks: the usage counter with the new-version question, and the
// author's notice. They run on worker threads of their own and reach the window only
// through posted messages, so the program never waits on the network.
#include <windows.h>

#include <functional>
#include <string>

#include "base/gbk.h"
#include "services/http_get_win.h"

namespace moban {

struct OnlineCheckSettings {
    std::wstring usageUrl;           // empty: no usage counter
    std::wstring downloadUrl;        // empty: no version check
    std::wstring noticeUrl;          // empty: no notice
    GbkString titleEnd;              // what the download site puts after a program's name in its titles
    GbkString shownVersion;          // the version the program shows (透明标签更新)
    std::function<bool()> connected; // the system's test of the internet connection
    HttpGetLimits limits;
    // Each check as a whole gives up this long after it starts, however its server still
    // sends: what has not come by then counts as a page that could not be read.
    DWORD deadlineMs = 30000;
};

// The build's addresses and title ending, and the system's connection test.
OnlineCheckSettings BuiltInOnlineCheckSettings(GbkView shownVersion);

// Where the checks hand their results; called on the checking thread.
struct OnlineCheckSink {
    std::function<void(const std::wstring& usageText)> usage;
    std::function<void(const std::wstring& downloadUrl)> newVersion;
    std::function<void(const std::string& noticeUtf8)> notice;
};

// The checks themselves, on the calling thread.
void UpdateCheck(const OnlineCheckSettings& settings, const OnlineCheckSink& sink);
void NoticeCheck(const OnlineCheckSettings& settings, const OnlineCheckSink& sink);

// Starts UpdateCheck and then NoticeCheck, each on a thread of its own, without waiting.
// Their results come to `window` as kUsageTextMessage, kNewVersionMessage and
// kNoticeMessage, whose lParam the handlers below take over. A window destroyed before
// a check ends only makes the post fail.
void StartOnlineChecks(HWND window, OnlineCheckSettings settings);

// The handlers of those messages, on the GUI thread. The two boxes are shown one after
// the other, never one inside the other.
std::wstring TakeUsageText(LPARAM lp);
void OnNewVersionMessage(HWND owner, LPARAM lp);
void OnNoticeMessage(HWND owner, LPARAM lp);

} // namespace moban
