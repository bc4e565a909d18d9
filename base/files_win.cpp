#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "base/codepage.h"
#include "base/files.h"
#include "base/files_backend.h"
#include "base/leftovers.h"

namespace moban {

namespace {

// A target held open by another program (a virus scanner, a sync client) gets this many
// attempts, this far apart, before the write is given up.
constexpr int kReplaceAttempts = 5;
constexpr DWORD kReplaceRetryMs = 50;

std::wstring Wide(GbkView path) {
    return GbkToWide(path);
}

DWORD AttributesOf(GbkView path) {
    return GetFileAttributesW(Wide(path).c_str());
}

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    bool Close() {
        if (!ok()) return true;
        BOOL closed = CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return closed != 0;
    }

private:
    HANDLE h_;
};

bool IsBusyError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

bool WriteAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Puts temp in place of target with one rename, which NTFS (and Wine, through rename(2))
// performs atomically: at every instant target is the whole old or the whole new file.
// ReplaceFileW is not used: it renames the target away first and moves the new file in
// second, so a kill between the two leaves no target at all. False leaves target as it was.
bool ReplaceTarget(const std::wstring& target, const std::wstring& temp) {
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (attempt > 0) Sleep(kReplaceRetryMs);
        // A read-only target refuses the write, as Windows' own rename does; Wine's would replace it.
        DWORD attributes = GetFileAttributesW(target.c_str());
        DWORD error = ERROR_ACCESS_DENIED;
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) {
            if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return true;
            error = GetLastError();
        }
        if (!IsBusyError(error)) break;
    }
    return false;
}

// What ReplaceFileW carried over that matters for the program's files: the attributes
// (hidden, system, archive, not indexed) and the creation time. The temporary file
// already inherits the folder's permissions, as the program's own files do.
void TakeOverTargetTraits(HANDLE temp, const WIN32_FILE_ATTRIBUTE_DATA& target) {
    FILE_BASIC_INFO info = {};
    info.CreationTime.LowPart = target.ftCreationTime.dwLowDateTime;
    info.CreationTime.HighPart = static_cast<LONG>(target.ftCreationTime.dwHighDateTime);
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    // Zero times and attributes are left as they are; NORMAL stands alone.
    DWORD kept = target.dwFileAttributes & kKept;
    info.FileAttributes = kept ? kept : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(temp, FileBasicInfo, &info, sizeof info);
}

DeleteResult RemoveWide(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return DeleteFileW(path.c_str()) ? DeleteResult::Deleted : DeleteResult::Failed;
    }
    // A junction or directory link is removed itself; its target is never entered.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return RemoveDirectoryW(path.c_str()) ? DeleteResult::Deleted : DeleteResult::Failed;
    }
    bool ok = true;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            if (RemoveWide(path + L"\\" + name, data.dwFileAttributes) == DeleteResult::Failed) ok = false;
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    if (!RemoveDirectoryW(path.c_str())) ok = false;
    return ok ? DeleteResult::Deleted : DeleteResult::Failed;
}

} // namespace

std::optional<std::string> ReadFileBytes(GbkView path) {
    Handle h(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return std::nullopt;
    std::string bytes;
    LARGE_INTEGER size;
    if (GetFileSizeEx(h.get(), &size)) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) return std::nullopt;
        if (n == 0) break;
        bytes.append(buf, n);
    }
    return bytes;
}

bool WriteFileAtomic(GbkView path, std::string_view bytes) {
    static std::atomic<unsigned> sequence{0};
    const std::wstring target = Wide(path);
    WIN32_FILE_ATTRIBUTE_DATA existing;
    const bool targetExists = GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &existing) != 0;
    if (targetExists && (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    std::wstring temp;
    HANDLE raw = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && raw == INVALID_HANDLE_VALUE; ++attempt) {
        temp = Wide(TemporaryPathFor(path, bytes, GetCurrentProcessId(), sequence++));
        raw = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    Handle h(raw);
    if (!h.ok()) return false;
    bool ok = WriteAll(h.get(), bytes) && FlushFileBuffers(h.get());
    if (ok && targetExists) TakeOverTargetTraits(h.get(), existing);
    ok = h.Close() && ok;
    if (ok && ReplaceTarget(target, temp)) return true;
    DeleteFileW(temp.c_str());
    return false;
}

bool FolderExists(GbkView path) {
    DWORD a = AttributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(GbkView path) {
    DWORD a = AttributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(GbkView path) {
    return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

std::optional<FileStamp> FileStampOf(GbkView path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    FileStamp stamp;
    stamp.size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.writeTime = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

bool DeleteFileAt(GbkView path) {
    std::wstring w = Wide(path);
    DWORD a = GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(w.c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    return DeleteFileW(w.c_str()) != 0;
}

GbkString PathFromNative(std::string_view nativeUtf8) {
    return Utf8ToGbk(nativeUtf8);
}

std::string PathToNative(GbkView path) {
    return GbkToUtf8(path);
}

bool PathsIgnoreCase() {
    return true;
}

GbkString ComparablePath(GbkView path) {
    std::wstring w = Wide(path);
    DWORD n = GetLongPathNameW(w.c_str(), nullptr, 0);
    if (n == 0) return GbkString(path);
    std::wstring longForm(n, L'\0');
    n = GetLongPathNameW(w.c_str(), longForm.data(), n);
    if (n == 0 || n >= longForm.size()) return GbkString(path);
    longForm.resize(n);
    return WideToGbk(longForm);
}

bool CreateOneFolder(GbkView path) {
    return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}

bool RemoveEmptyFolder(GbkView path) {
    return RemoveDirectoryW(Wide(path).c_str()) != 0;
}

bool OpenAndSetLength(GbkView path, std::int64_t length) {
    Handle h(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr));
    if (!h.ok()) return false;
    LARGE_INTEGER pos;
    pos.QuadPart = length;
    bool ok = SetFilePointerEx(h.get(), pos, nullptr, FILE_BEGIN) && SetEndOfFile(h.get());
    return h.Close() && ok;
}

DeleteResult RecycleTree(GbkView path) {
    std::wstring w = Wide(path);
    DWORD a = GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return RemoveTree(path);
    // A link is removed itself, never moved with what it points to.
    if (!(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT)) return RemoveTree(path);
    std::wstring from = w;
    from.push_back(L'\0'); // the list of paths ends with an empty one
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    if (SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted && GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES)
        return DeleteResult::Deleted;
    return RemoveTree(path);
}

DeleteResult RemoveTree(GbkView path) {
    std::wstring w = Wide(path);
    DWORD a = GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? DeleteResult::Missing
                                                                              : DeleteResult::Failed;
    }
    // A plain file is not a folder tree.
    if (!(a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return DeleteResult::Failed;
    return RemoveWide(w, a);
}

std::vector<GbkString> ListFileNames(GbkView folder) {
    std::vector<GbkString> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(WideToGbk(data.cFileName));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

} // namespace moban
