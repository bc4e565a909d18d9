#include "app/single_instance_win.h"

#include <cstdint>
#include <string>

#include "base/codepage.h"
#include "services/app_messages_win.h"

namespace moban {

namespace {

constexpr wchar_t kRunFolderProperty[] = L"MoBan.RunFolder";

// The folder as the file system names it, so that every spelling of one folder gives the
// same text: the final path of the opened folder (links, short names and letter case
// resolved), else the full long path; without a trailing "\", in upper case as the file
// system compares names.
std::wstring CanonicalFolder(GbkView run) {
    std::wstring path = GbkToWide(run);
    std::wstring result;
    HANDLE folder = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder != INVALID_HANDLE_VALUE) {
        DWORD n = GetFinalPathNameByHandleW(folder, nullptr, 0, 0);
        if (n > 0) {
            result.resize(n);
            n = GetFinalPathNameByHandleW(folder, result.data(), n, 0);
            result.resize(n < result.size() ? n : 0);
        }
        CloseHandle(folder);
    }
    if (result.empty()) {
        DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
        if (n > 0) {
            result.resize(n);
            n = GetFullPathNameW(path.c_str(), n, result.data(), nullptr);
            result.resize(n < result.size() ? n : 0);
        }
        if (result.empty()) result = path;
        DWORD longLength = GetLongPathNameW(result.c_str(), nullptr, 0);
        if (longLength > 0) {
            std::wstring longPath(longLength, L'\0');
            longLength = GetLongPathNameW(result.c_str(), longPath.data(), longLength);
            if (longLength > 0 && longLength < longPath.size()) result.assign(longPath.c_str(), longLength);
        }
    }
    while (result.size() > 1 && (result.back() == L'\\' || result.back() == L'/'))
        result.pop_back();
    if (!result.empty()) {
        std::wstring upper(result.size(), L'\0');
        int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, result.c_str(), static_cast<int>(result.size()),
                              upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
        if (n == static_cast<int>(upper.size())) result = upper;
    }
    return result;
}

// FNV-1a over the UTF-16 code units: a kernel object name has no room for a long path
// and takes no "\", and a window property holds one pointer-sized value. Never 0, which a
// window without the property reads as.
std::uint64_t RunFolderKey(GbkView run) {
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : CanonicalFolder(run)) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    return hash != 0 ? hash : 1;
}

std::wstring MutexName(std::uint64_t key) {
    wchar_t hex[17];
    for (int i = 15; i >= 0; --i) {
        hex[i] = L"0123456789ABCDEF"[key & 0xF];
        key >>= 4;
    }
    hex[16] = L'\0';
    // Global: an author signed in twice (a remote session) must not run two programs on one folder either.
    return std::wstring(L"Global\\MoBan.RunFolder.") + hex;
}

struct Search {
    std::uint64_t key;
    HWND found;
};

BOOL CALLBACK MatchRunFolderWindow(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<Search*>(lp);
    if (reinterpret_cast<std::uintptr_t>(GetPropW(hwnd, kRunFolderProperty)) != search->key) return TRUE;
    search->found = hwnd;
    return FALSE;
}

} // namespace

RunFolderClaim::RunFolderClaim(GbkView run) {
    SetLastError(ERROR_SUCCESS);
    mutex_ = CreateMutexW(nullptr, FALSE, MutexName(RunFolderKey(run)).c_str());
    DWORD error = GetLastError();
    if (mutex_ == nullptr) {
        // A claim made by another user's program cannot be opened: the folder is taken.
        held_ = error != ERROR_ACCESS_DENIED;
        return;
    }
    held_ = error != ERROR_ALREADY_EXISTS;
}

RunFolderClaim::~RunFolderClaim() {
    if (mutex_) CloseHandle(mutex_);
}

void MarkMainWindowOfRunFolder(HWND hwnd, GbkView run) {
    SetPropW(hwnd, kRunFolderProperty, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(RunFolderKey(run))));
}

void ForgetMainWindowOfRunFolder(HWND hwnd) { RemovePropW(hwnd, kRunFolderProperty); }

void BringMainWindowForward(HWND hwnd) {
    ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd);
}

bool BringRunningProgramForward(GbkView run, DWORD waitMs) {
    Search search{RunFolderKey(run), nullptr};
    const DWORD start = GetTickCount();
    for (;;) {
        EnumWindows(MatchRunFolderWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount() - start >= waitMs) break;
        Sleep(100);
    }
    if (!search.found) return false;
    // This start came from the author's click, so it may hand the foreground on.
    DWORD process = 0;
    GetWindowThreadProcessId(search.found, &process);
    AllowSetForegroundWindow(process);
    // Posted: a first program that is busy or hung must not keep this one from ending.
    return PostMessageW(search.found, kShowRunningInstanceMessage, 0, 0) != FALSE;
}

} // namespace moban
