#include "services/http_get_win.h"

#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "moban_version.h"

namespace moban {

namespace {

using Clock = std::chrono::steady_clock;

struct InternetHandleCloser {
    void operator()(void* h) const { WinHttpCloseHandle(h); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

bool Passed(Clock::time_point deadline) { return Clock::now() >= deadline; }

// The read itself, on the calling thread. It stops at the deadline between the pieces of
// the body; a wait inside WinHTTP (for the headers, say) it cannot cut short.
std::string Fetch(const std::wstring& url, const HttpGetLimits& limits) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256];
    std::vector<wchar_t> path(url.size() + 1);
    parts.lpszHostName = host;
    parts.dwHostNameLength = static_cast<DWORD>(std::size(host));
    parts.lpszUrlPath = path.data();
    parts.dwUrlPathLength = static_cast<DWORD>(path.size());
    std::vector<wchar_t> extra(url.size() + 1);
    parts.lpszExtraInfo = extra.data();
    parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return {};
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return {};
    std::wstring object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                          std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (object.empty()) object = L"/";

    InternetHandle session(WinHttpOpen(L"MoBan/" MOBAN_VERSION_TEXT, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return {};
    const int t = static_cast<int>(limits.timeoutMs);
    WinHttpSetTimeouts(session.get(), t, t, t, t);
    InternetHandle connection(
        WinHttpConnect(session.get(), std::wstring(host, parts.dwHostNameLength).c_str(), parts.nPort, 0));
    if (!connection) return {};
    InternetHandle request(WinHttpOpenRequest(connection.get(), L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                              WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return {};
    // The wait for the answer's headers has a time-out of its own, unbounded unless set.
    WinHttpSetTimeouts(request.get(), t, t, t, t);
    DWORD responseTimeout = limits.timeoutMs;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout);
    DWORD redirects = limits.maxRedirects;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr))
        return {};
    DWORD status = 0;
    DWORD statusSize = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX) ||
        status != 200)
        return {};

    DWORD announced = 0;
    DWORD announcedSize = sizeof announced;
    const bool lengthKnown =
        WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &announced, &announcedSize, WINHTTP_NO_HEADER_INDEX);

    std::string body;
    char buffer[16384];
    while (body.size() < limits.maxBytes) {
        // Only what has come is asked for, so a read never waits to fill the buffer and the
        // deadline is looked at whenever anything arrives.
        DWORD available = 0;
        if (Passed(limits.deadline) || !WinHttpQueryDataAvailable(request.get(), &available)) return {};
        if (available == 0) break;
        const DWORD want = static_cast<DWORD>(
            std::min<std::size_t>({sizeof buffer, limits.maxBytes - body.size(), std::size_t{available}}));
        DWORD got = 0;
        if (!WinHttpReadData(request.get(), buffer, want, &got)) return {};
        if (got == 0) break;
        body.append(buffer, got);
    }
    // A connection closed before the announced length is a failed read, not a page.
    if (lengthKnown && body.size() < announced && body.size() < limits.maxBytes) return {};
    return body;
}

} // namespace

std::string HttpGet(const std::wstring& url, const HttpGetLimits& limits) {
    if (limits.deadline == Clock::time_point::max()) return Fetch(url, limits);
    if (Passed(limits.deadline)) return {};
    // WinHTTP has no way to end a blocking wait from outside (Wine keeps a closed handle's
    // request alive until its call returns), so the read runs on a thread of its own and
    // the caller stops waiting for it at the deadline. A read left behind ends on its own:
    // at its next piece of body, a time-out or the server closing.
    struct Shared {
        std::mutex mutex;
        std::condition_variable doneSignal;
        bool done = false;
        std::string body;
    };
    auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, url, limits] {
            std::string body;
            try {
                body = Fetch(url, limits);
            } catch (...) {
            }
            std::lock_guard lock(shared->mutex);
            shared->body = std::move(body);
            shared->done = true;
            shared->doneSignal.notify_all();
        }).detach();
    } catch (...) {
        return {}; // no thread to be had
    }
    std::unique_lock lock(shared->mutex);
    if (!shared->doneSignal.wait_until(lock, limits.deadline, [&] { return shared->done; })) return {};
    return std::move(shared->body);
}

} // namespace moban
