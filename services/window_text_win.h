#pragma once
// A window's text, read with the one pair of calls every part uses.
#include <windows.h>

#include <string>

namespace moban {

inline std::wstring WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The text can shrink between the two calls: keep what was copied.
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

} // namespace moban
