#pragma once
// A small HTTP server on 127.0.0.1 for tests of the online checks: each path answers in
// a way the test chooses, including the faults of real servers. It stops, and lets go
// of every connection, when it goes out of scope.
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace moban::test {

struct HttpAnswer {
    // TrickleHeaders and TrickleBody send the body's bytes one at a time, kTrickleMs apart:
    // inside a header line of an answer without a body, or as the body of a 200 answer.
    enum Kind { Page, Stall, CloseMidBody, RedirectToSelf, TrickleHeaders, TrickleBody };
    static constexpr DWORD kTrickleMs = 200;
    Kind kind = Page;
    int status = 200;
    std::string body;
};

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void Answer(const std::string& path, HttpAnswer answer);
    std::wstring Url(const std::string& path) const;
    int Requests() const { return requests_; }
    bool Started() const { return listener_ != INVALID_SOCKET; }
    // Ends every connection still open, stalled ones included.
    void Stop();

private:
    void AcceptLoop();
    void Serve(SOCKET client);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    HANDLE stopEvent_ = nullptr;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, HttpAnswer> answers_;
    std::vector<SOCKET> clients_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
    bool stopped_ = false;
};

} // namespace moban::test
