#pragma once
// A plain HTTP(S) GET for the start-up checks, bounded in time and size.
#include <windows.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace moban {

struct HttpGetLimits {
    DWORD timeoutMs = 5000;                 // each of resolving, connecting, sending, receiving
    std::size_t maxBytes = 4 * 1024 * 1024; // a longer page is cut off here
    DWORD maxRedirects = 5;
    // The time-outs above only bound a silence: a server that sends a byte now and then
    // keeps a read going for as long as it sends. The read as a whole ends here.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// The body of a page answered with status 200, cut off at maxBytes; empty on any failure
// (no such host, time-out, another status, a redirect loop, a connection closed early,
// the deadline passed before the page was whole). Only http:// and https:// addresses
// are read. With a deadline, the caller has its answer by the deadline at the latest.
std::string HttpGet(const std::wstring& url, const HttpGetLimits& limits = {});

} // namespace moban
