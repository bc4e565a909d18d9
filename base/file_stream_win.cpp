/*
 * Windows form of the streamed file API, with the HANDLE stored in handle_ as an integer. Paths
 * are converted from GBK to UTF-16 for the W calls, so no system code page is involved. Read and
 * Write pass at most 2^30 bytes per call because the calls count in a DWORD. RenameReplacing
 * retries a short while on errors another program's open handle causes.
 */
#include <windows.h>

#include <algorithm>

#include "base/codepage.h"
#include "base/file_stream.h"

namespace moban {

namespace {

HANDLE H(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A target held open by another program (a virus scanner, an archive viewer) gets a few
// bounded retries.
constexpr int kRenameAttempts = 5;
constexpr DWORD kRenameRetryMs = 50;

} // namespace

StreamFile::~StreamFile() { Close(); }

bool StreamFile::OpenRead(GbkView path) {
    Close();
    HANDLE h =
        CreateFileW(GbkToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

bool StreamFile::CreateNew(GbkView path) {
    Close();
    // CREATE_NEW fails when the file exists; while open, others may read it but not write or
    // delete it.
    HANDLE h = CreateFileW(GbkToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

std::int64_t StreamFile::Read(char* buffer, std::size_t size) {
    DWORD got = 0;
    // A short read is normal and the caller reads again; at the end ReadFile succeeds with got 0.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(H(handle_), buffer, want, &got, nullptr)) return -1;
    return got;
}

bool StreamFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        // Success with nothing written counts as failure, so the loop cannot spin forever.
        if (!WriteFile(H(handle_), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool StreamFile::Seek(std::uint64_t position) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(H(handle_), to, nullptr, FILE_BEGIN) != 0;
}

bool StreamFile::Flush() { return FlushFileBuffers(H(handle_)) != 0; }

bool StreamFile::Close() {
    if (handle_ == kClosed) return true;
    bool ok = CloseHandle(H(handle_)) != 0;
    handle_ = kClosed;
    return ok;
}

bool RenameReplacing(GbkView from, GbkView to) {
    const std::wstring source = GbkToWide(from);
    const std::wstring target = GbkToWide(to);
    for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
        // Only retries wait, so five attempts wait 4 × 50 = 200 ms at most.
        if (attempt > 0) Sleep(kRenameRetryMs);
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        // Sharing, access and lock errors may clear once the other handle closes; any other error
        // ends the loop.
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) break;
    }
    return false;
}

std::optional<std::int64_t> FileModifiedSeconds(GbkView path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(GbkToWide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    const std::int64_t ticks =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // 100 ns units since 1601.
    return ticks / 10000000 - 11644473600LL;
}

std::vector<FolderEntry> ListFolderEntries(GbkView folder) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((GbkToWide(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring_view name = data.cFileName;
        // continue in a do-while still runs the FindNextFileW test, so skipping moves on to the
        // next entry.
        if (name == L"." || name == L"..") continue;
        FolderEntry entry;
        entry.name = WideToGbk(name);
        entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Unlike POSIX, folder here is the entry's own directory bit, not its target's.
        entry.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return entries;
}

} // namespace moban
