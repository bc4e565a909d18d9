/*
 * Runs a small HTTP/1.1 server on a loopback port chosen by the system for tests. One thread
 * accepts connections and starts a thread per client, which reads the request head and replies
 * with the HttpAnswer registered for its path. Some answers stall, trickle bytes, redirect to
 * themselves or close mid-body. mutex_ guards answers_, clients_, threads_ and stopped_. Stop sets
 * stopEvent_ to wake waits, closes the listener, shuts client sockets, joins every thread and only
 * then closes the sockets.
 */
#include "support/local_http_server_win.h"

#include <ws2tcpip.h>

namespace moban::test {

LocalHttpServer::LocalHttpServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back into port_.
    address.sin_port = 0;
    // On failure the listener is invalidated and no accept thread starts.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return;
    }
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The accept thread starts last, after port_ is known.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    // Stop must come before the event is closed, since serving threads wait on that event.
    Stop();
    CloseHandle(stopEvent_);
    WSACleanup();
}

void LocalHttpServer::Answer(const std::string& path, HttpAnswer answer) {
    std::lock_guard lock(mutex_);
    // A new answer for the same path replaces the old one for later requests.
    answers_[path] = std::move(answer);
}

std::wstring LocalHttpServer::Url(const std::string& path) const {
    // Each byte of path becomes one wide character.
    return L"http://127.0.0.1:" + std::to_wstring(port_) + std::wstring(path.begin(), path.end());
}

void LocalHttpServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        // The flag makes a second call, such as the destructor's after an explicit Stop, return at
        // once.
        if (stopped_) return;
        stopped_ = true;
        SetEvent(stopEvent_);
        // Closing the listener makes accept fail so AcceptLoop returns, and shutting client
        // sockets wakes any recv or send in Serve.
        if (listener_ != INVALID_SOCKET) closesocket(listener_);
        for (SOCKET s : clients_)
            shutdown(s, SD_BOTH);
    }
    // The joins run outside the lock because AcceptLoop and Serve both take mutex_.
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& t : threads_)
        t.join();
    // Sockets are closed only after all threads are joined, so no thread still uses a handle.
    for (SOCKET s : clients_)
        closesocket(s);
}

void LocalHttpServer::AcceptLoop() {
    for (;;) {
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        std::lock_guard lock(mutex_);
        // Checking stopped_ under the lock keeps a connection accepted during Stop from getting a
        // thread after the joins.
        if (stopped_) {
            closesocket(client);
            return;
        }
        clients_.push_back(client);
        threads_.emplace_back([this, client] { Serve(client); });
    }
}

void LocalHttpServer::Serve(SOCKET client) {
    std::string request;
    char buffer[4096];
    // The loop reads until the blank line that ends the headers and ignores any body. A peer that
    // closes first gets no answer.
    while (request.find("\r\n\r\n") == std::string::npos) {
        int got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    ++requests_;
    // The path is the text between the first two spaces, so "GET /a HTTP/1.1" gives "/a".
    const std::size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    HttpAnswer answer;
    {
        std::lock_guard lock(mutex_);
        auto it = answers_.find(path);
        // An unregistered path gets a default answer with status 404.
        if (it == answers_.end()) answer.status = 404;
        else answer = it->second;
    }
    auto sendAll = [client](const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            int n = send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    };
    // False when the server stops or the client goes before the last byte.
    auto trickle = [this, client](const std::string& bytes) {
        for (char byte : bytes) {
            // Waiting kTrickleMs on the stop event before each byte paces the output and ends the
            // trickle as soon as Stop is called.
            if (WaitForSingleObject(stopEvent_, HttpAnswer::kTrickleMs) == WAIT_OBJECT_0) return false;
            if (send(client, &byte, 1, 0) != 1) return false;
        }
        return true;
    };
    switch (answer.kind) {
    // Stall holds the connection open with no reply until Stop.
    case HttpAnswer::Stall: WaitForSingleObject(stopEvent_, INFINITE); return;
    case HttpAnswer::TrickleHeaders:
        // The answer text trickles into the value of an X-Slow header, so the headers themselves
        // arrive slowly.
        sendAll("HTTP/1.1 200 OK\r\nX-Slow: ");
        if (!trickle(answer.body)) return;
        sendAll("\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        break;
    case HttpAnswer::TrickleBody:
        sendAll("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.body.size()) +
                "\r\nConnection: close\r\n\r\n");
        if (!trickle(answer.body)) return;
        break;
    case HttpAnswer::RedirectToSelf:
        // Location names the requested path, so a client that follows redirects loops.
        sendAll("HTTP/1.1 302 Found\r\nLocation: " + path + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        break;
    case HttpAnswer::CloseMidBody:
        // The header announces twice the body length, but the body is sent once before the
        // connection ends.
        sendAll("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.body.size() * 2) +
                "\r\nConnection: close\r\n\r\n" + answer.body);
        break;
    case HttpAnswer::Page:
        sendAll("HTTP/1.1 " + std::to_string(answer.status) + " X\r\nContent-Type: text/html\r\nContent-Length: " +
                std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
        break;
    }
    // The half-close marks the end of the response, and the socket is closed later in Stop.
    shutdown(client, SD_SEND);
}

} // namespace moban::test
