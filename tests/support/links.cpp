#include "support/links.h"

#include "base/codepage.h"
#include "base/files.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <unistd.h>
#endif

namespace moban::test {

#ifdef _WIN32
namespace {

bool EntryListed(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
}

// The Unix path Wine maps a Windows path to; "" outside Wine.
std::string UnixPathOf(const std::wstring& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return "";
    char* unix = toUnix(path.c_str());
    if (!unix) return "";
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

std::wstring Quoted(const std::string& utf8) { return L"\"" + Utf8ToWide(utf8) + L"\""; }

} // namespace

bool MakeSymbolicLink(const GbkString& target, const GbkString& link, bool toFolder) {
    const std::wstring wTarget = GbkToWide(target), wLink = GbkToWide(link);
    DWORD flags = (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2 /* ALLOW_UNPRIVILEGED_CREATE */;
    if (CreateSymbolicLinkW(wLink.c_str(), wTarget.c_str(), flags) && EntryListed(wLink)) return true;
    // Wine answers TRUE and makes nothing; its Z: drive maps "/", so ln can make the link.
    const std::string unixTarget = UnixPathOf(wTarget), unixLink = UnixPathOf(wLink);
    if (unixTarget.empty() || unixLink.empty()) return false;
    std::wstring command = L"Z:\\bin\\ln -s " + Quoted(unixTarget) + L" " + Quoted(unixLink);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Wine may signal a Unix program's handle before the program has run: the link is
    // waited for, within a bound.
    for (int i = 0; i < 100 && !EntryListed(wLink); ++i)
        Sleep(50);
    return EntryListed(wLink);
}
#else
bool MakeSymbolicLink(const GbkString& target, const GbkString& link, bool) {
    return ::symlink(PathToNative(target).c_str(), PathToNative(link).c_str()) == 0;
}
#endif

} // namespace moban::test
