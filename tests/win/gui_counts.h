#pragma once
// How many GDI objects and windows this process holds, for the leak checks. Wine answers
// GetGuiResources with 0, so there the GDI figure comes from the free slots of the
// handle table (allocated until it is full, then released) and the USER figure from the
// windows of this thread.
#include <windows.h>

#include <vector>

namespace moban::test {

inline long GdiObjectsInUse() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<long>(n);
    std::vector<HBRUSH> probes;
    probes.reserve(70000);
    while (probes.size() < 70000) {
        HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        if (!b) break;
        probes.push_back(b);
    }
    for (HBRUSH b : probes)
        DeleteObject(b);
    return -static_cast<long>(probes.size()); // fewer free slots = more objects in use
}

inline long UserObjectsInUse() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) return static_cast<long>(n);
    long count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* c = reinterpret_cast<long*>(p);
            ++*c;
            EnumChildWindows(
                hwnd, [](HWND, LPARAM q) -> BOOL { return ++*reinterpret_cast<long*>(q), TRUE; }, p);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace moban::test
