/*
 * Runs the start-up online checks on detached threads and hands their results to a window's
 * thread. StartOnlineChecks gives one shared copy of the settings to an update check and a notice
 * check. Each check reads pages with HttpGet under one deadline counted from its own start, and
 * reports through a sink. The posting sink moves each result onto the heap and posts it to the
 * window. The window's handlers take ownership back and queue their boxes through ShowInTurn.
 */
#include "services/online_checks_win.h"

#include <shellapi.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>

#include "base/codepage.h"
#include "services/app_messages_win.h"
#include "services/message_box_win.h"
#include "services/web_text.h"

namespace moban {

namespace {

bool SystemSaysConnected() {
    // A null flags pointer is not used; the flags are read into a local and ignored.
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

// The heap value travels in the LPARAM and the receiving handler owns it; a failed post means no
// handler will ever see it, so it is deleted here.
template <class T> void PostOwned(HWND window, UINT msg, T value) {
    auto* owned = new T(std::move(value));
    if (!PostMessageW(window, msg, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
}

template <class T> std::unique_ptr<T> TakeOwned(LPARAM lp) { return std::unique_ptr<T>(reinterpret_cast<T*>(lp)); }

// Results are posted, not delivered directly, because the checks run on their own threads while
// boxes belong to the window's thread.
OnlineCheckSink PostingSink(HWND window) {
    OnlineCheckSink sink;
    sink.usage = [window](const std::wstring& text) { PostOwned(window, kUsageTextMessage, text); };
    sink.newVersion = [window](const std::wstring& url) { PostOwned(window, kNewVersionMessage, url); };
    sink.notice = [window](const std::string& text) { PostOwned(window, kNoticeMessage, text); };
    return sink;
}

// A check's thread: no exception may leave it.
template <class Check> void RunDetached(Check check) {
    std::thread([check = std::move(check)] {
        try {
            check();
        } catch (...) {
        }
    }).detach();
}

// The boxes of the checks, one at a time: a notice arriving while the version question
// is open waits for it.
void ShowInTurn(std::function<void()> show) {
    static std::deque<std::function<void()>> waiting;
    static bool showing = false;
    waiting.push_back(std::move(show));
    // A box's own message loop can dispatch another message whose handler calls this again; that
    // nested call only queues, and the outer loop shows it once the current box closes.
    if (showing) return;
    showing = true;
    while (!waiting.empty()) {
        std::function<void()> next = std::move(waiting.front());
        waiting.pop_front();
        next();
    }
    showing = false;
}

// The reads of a check share one deadline, counted from the check's start.
HttpGetLimits LimitsFromNow(const OnlineCheckSettings& s) {
    HttpGetLimits limits = s.limits;
    // The earlier deadline wins: with the default max deadline and deadlineMs 3000, the reads must
    // finish by now plus 3 seconds.
    limits.deadline =
        std::min(limits.deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(s.deadlineMs));
    return limits;
}

bool IsWebAddress(const std::wstring& url) { return url.rfind(L"http://", 0) == 0 || url.rfind(L"https://", 0) == 0; }

} // namespace

OnlineCheckSettings BuiltInOnlineCheckSettings(GbkView shownVersion) {
    OnlineCheckSettings s;
    s.usageUrl = Utf8ToWide(MOBAN_USAGE_URL);
    s.downloadUrl = Utf8ToWide(MOBAN_DOWNLOAD_URL);
    s.noticeUrl = Utf8ToWide(MOBAN_NOTICE_URL);
    s.titleEnd = Utf8ToGbk(MOBAN_DOWNLOAD_TITLE_END);
    s.shownVersion = GbkString(shownVersion);
    s.connected = SystemSaysConnected;
    return s;
}

void UpdateCheck(const OnlineCheckSettings& s, const OnlineCheckSink& sink) {
    if (s.usageUrl.empty() && s.downloadUrl.empty()) return;
    // A null connected test counts as connected.
    if (s.connected && !s.connected()) return;
    // Both reads share this limits, so usage and download together stay within one deadline.
    const HttpGetLimits limits = LimitsFromNow(s);
    if (!s.usageUrl.empty() && sink.usage) {
        const GbkString page = DecodeWebText(HttpGet(s.usageUrl, limits));
        sink.usage(Utf8ToWide(UsageCounterText(page)));
    }
    if (!s.downloadUrl.empty() && sink.newVersion) {
        // The download site serves GBK: its bytes are compared as they come.
        const std::string page = HttpGet(s.downloadUrl, limits);
        if (ShouldOfferUpdate(AnnouncedVersion(page, s.titleEnd), s.shownVersion)) sink.newVersion(s.downloadUrl);
    }
}

void NoticeCheck(const OnlineCheckSettings& s, const OnlineCheckSink& sink) {
    if (s.noticeUrl.empty() || !sink.notice) return;
    const GbkString page = DecodeWebText(HttpGet(s.noticeUrl, LimitsFromNow(s)));
    if (std::optional<GbkString> notice = NoticeToShow(page)) sink.notice(NoticeBoxText(*notice));
}

void StartOnlineChecks(HWND window, OnlineCheckSettings settings) {
    if (settings.usageUrl.empty() && settings.downloadUrl.empty() && settings.noticeUrl.empty()) return;
    // Both threads read the same const settings; the last one to finish frees them.
    auto shared = std::make_shared<const OnlineCheckSettings>(std::move(settings));
    RunDetached([shared, window] { UpdateCheck(*shared, PostingSink(window)); });
    RunDetached([shared, window] { NoticeCheck(*shared, PostingSink(window)); });
}

// Each usage message's pointer must be taken exactly once, or the string leaks or is freed twice.
std::wstring TakeUsageText(LPARAM lp) { return std::move(*TakeOwned<std::wstring>(lp)); }

void OnNewVersionMessage(HWND owner, LPARAM lp) {
    // Turned into a shared_ptr because the lambda is stored in a std::function, which needs
    // copyable captures.
    std::shared_ptr<std::wstring> url = TakeOwned<std::wstring>(lp);
    ShowInTurn([owner, url] {
        // The window may have been destroyed by the time this box's turn comes.
        if (!IsWindow(owner)) return;
        if (ShowSkinnedMessageBox(owner, "发现新版本是否更新？", MB_OKCANCEL, "提示 ", true) == kAnswerOk &&
            IsWebAddress(*url))
            ShellExecuteW(nullptr, L"open", url->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    });
}

void OnNoticeMessage(HWND owner, LPARAM lp) {
    std::shared_ptr<std::string> text = TakeOwned<std::string>(lp);
    ShowInTurn([owner, text] {
        if (IsWindow(owner)) ShowSkinnedMessageBox(owner, *text, MB_OK, "公告", true);
    });
}

} // namespace moban
