#pragma once
// A plain HTTP(S) GET for the start-up checks, bounded in time and size.
#include <windows.h>

#include <cstddef>
#include <string>

namespace moban {

struct HttpGetLimits {
    DWORD timeoutMs = 5000;                 // each of resolving, connecting, sending, receiving
    std::size_t maxBytes = 4 * 1024 * 1024; // a longer page is cut off here
    DWORD maxRedirects = 5;
};

// The body of a page answered with status 200, cut off at maxBytes; empty on any failure
// (no such host, time-out, another status, a redirect loop, a connection closed early).
// Only http:// and https:// addresses are read.
std::string HttpGet(const std::wstring& url, const HttpGetLimits& limits = {});

} // namespace moban
