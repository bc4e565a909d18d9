#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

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

std::wstring Wide(GbkView path) { return GbkToWide(path); }

DWORD AttributesOf(GbkView path) { return GetFileAttributesW(Wide(path).c_str()); }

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
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    // Zero times and attributes are left as they are; NORMAL stands alone.
    DWORD kept = target.dwFileAttributes & kKept;
    info.FileAttributes = kept ? kept : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(temp, FileBasicInfo, &info, sizeof info);
}

// A path CreateFileW opens as the place it names: a drive alone ("D:") would open the
// drive's current folder.
std::wstring OpenablePath(GbkView path) {
    std::wstring w = Wide(path);
    if (w.size() == 2 && w[1] == L':') w.push_back(L'\\');
    return w;
}

std::wstring JoinWide(const std::wstring& folder, const std::wstring& name) {
    return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

// The handle's final path as the system gives it ("\\?\" form).
std::optional<std::wstring> FinalPathOf(HANDLE h) {
    std::wstring buf(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::nullopt;
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        buf.assign(n + 1, L'\0');
    }
    return std::nullopt;
}

// Opened without following a link where the system allows it; any access the caller
// needs besides reading attributes.
HANDLE OpenEntry(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::optional<std::wstring> FinalPathOf(const std::wstring& path) {
    Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.ok()) return std::nullopt;
    return FinalPathOf(h.get());
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The final path the entry at path has when it is what it seems: its folder's final path
// and its own name.
std::optional<std::wstring> ExpectedFinalPath(GbkView path) {
    std::optional<std::wstring> folder = FinalPathOf(OpenablePath(ParentFolder(path)));
    if (!folder) return std::nullopt;
    return JoinWide(*folder, Wide(LastComponent(path)));
}

// An entry opened at its own place, or nothing. Opened without following, a link is the
// handle itself and has its own place as final path; where the system follows the link
// anyway (Wine does, for Unix symbolic links, and reports a link to a file as a plain
// file), the handle is the target's and its final path is elsewhere. Deleting by such a
// handle would delete the target.
struct OpenedEntry {
    bool ok = false;
    DWORD attributes = 0;
    std::wstring finalPath;
};
OpenedEntry OpenAtItsPlace(Handle& h, const std::wstring& expected, DWORD listedAttributes) {
    OpenedEntry entry;
    if (!h.ok()) return entry;
    std::optional<std::wstring> finalPath = FinalPathOf(h.get());
    BY_HANDLE_FILE_INFORMATION info;
    if (!finalPath || !SamePath(*finalPath, expected) || !GetFileInformationByHandle(h.get(), &info)) return entry;
    entry.ok = true;
    // The listing may call an entry a reparse point that the handle does not (Wine's links
    // to folders): either one is enough to keep out of it.
    entry.attributes = info.dwFileAttributes | (listedAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    entry.finalPath = std::move(*finalPath);
    return entry;
}

// A folder is opened so that it can be listed; a file needs no more than its attributes.
DWORD ListAccess(DWORD listedAttributes) {
    return (listedAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_LIST_DIRECTORY : 0;
}

bool IsFolderToEnter(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Calls visit(childPath, childExpected, listedAttributes) for each entry of the folder
// open as h (with FILE_LIST_DIRECTORY): listed by the handle, so it is the folder that
// was checked, and no second opening collides with the handle's DELETE access. False
// when the folder cannot be listed.
template <typename Visit>
bool ForEachChild(HANDLE h, const std::wstring& path, const std::wstring& finalPath, Visit visit) {
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t)); // aligned for the records
    for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
        if (!GetFileInformationByHandleEx(h, kind, buffer.data(),
                                          static_cast<DWORD>(buffer.size() * sizeof buffer[0]))) {
            return GetLastError() == ERROR_NO_MORE_FILES;
        }
        const char* at = reinterpret_cast<const char*>(buffer.data());
        for (;;) {
            const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            std::wstring name(record->FileName, record->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
                visit(path + L"\\" + name, JoinWide(finalPath, name), record->FileAttributes);
            if (record->NextEntryOffset == 0) break;
            at += record->NextEntryOffset;
        }
    }
}

// Removes the entry and, for a folder, everything in it, by handle: what is removed is
// what was opened at its own place. A link is removed itself and never entered.
DeleteResult RemoveEntry(const std::wstring& path, const std::wstring& expected, DWORD listedAttributes) {
    Handle h(OpenEntry(path, DELETE | FILE_WRITE_ATTRIBUTES | ListAccess(listedAttributes)));
    OpenedEntry entry = OpenAtItsPlace(h, expected, listedAttributes);
    if (!entry.ok) return DeleteResult::Failed;
    bool ok = true;
    if (IsFolderToEnter(entry.attributes)) {
        ok = ForEachChild(h.get(), path, entry.finalPath,
                          [&](const std::wstring& child, const std::wstring& childExpected, DWORD listed) {
                              if (RemoveEntry(child, childExpected, listed) != DeleteResult::Deleted) ok = false;
                          }) &&
             ok;
    }
    if (!ok) return DeleteResult::Failed;
    if (entry.attributes & FILE_ATTRIBUTE_READONLY) {
        FILE_BASIC_INFO basic = {};
        basic.FileAttributes =
            entry.attributes &
            ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic);
    }
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
        return DeleteResult::Failed;
    }
    return h.Close() ? DeleteResult::Deleted : DeleteResult::Failed;
}

// True when the tree holds a link or junction, or anything that cannot be shown not to be one.
bool HoldsLink(const std::wstring& path, const std::wstring& expected, DWORD listedAttributes) {
    Handle h(OpenEntry(path, ListAccess(listedAttributes)));
    OpenedEntry entry = OpenAtItsPlace(h, expected, listedAttributes);
    if (!entry.ok || (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    bool found = false;
    bool listed = ForEachChild(h.get(), path, entry.finalPath,
                               [&](const std::wstring& child, const std::wstring& childExpected, DWORD childListed) {
                                   if (!found && HoldsLink(child, childExpected, childListed)) found = true;
                               });
    return found || !listed;
}

} // namespace

bool ReadFileInto(GbkView path, std::string& bytes) {
    bytes.clear();
    Handle h(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return false;
    LARGE_INTEGER size;
    const bool sized = GetFileSizeEx(h.get(), &size) != 0;
    // One byte more than the file holds: a read that stops short of it has met the end, so a
    // whole file costs one read rather than a second one that returns nothing.
    const std::size_t expected = sized ? static_cast<std::size_t>(size.QuadPart) : 0;
    std::size_t got = 0;
    bytes.resize(sized ? expected + 1 : 65536);
    for (;;) {
        if (got == bytes.size()) bytes.resize(bytes.size() * 2); // the file grew while read
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(h.get(), bytes.data() + got, ask, &n, nullptr)) {
            bytes.clear();
            return false;
        }
        got += n;
        if (n == 0 || (sized && got == expected && got < bytes.size())) break;
    }
    bytes.resize(got);
    return true;
}

std::optional<std::string> ReadFileBytes(GbkView path) {
    std::string bytes;
    if (!ReadFileInto(path, bytes)) return std::nullopt;
    return bytes;
}

// Wine cuts a name longer than a Linux file name holds without an error, so a file can
// come out under another name than asked, even one another chapter uses. A file just made
// counts only when it is listed under exactly the name asked for.
bool ListedUnderItsOwnName(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(path.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    const std::size_t sep = path.find_last_of(L"\\/");
    const std::wstring asked = sep == std::wstring::npos ? path : path.substr(sep + 1);
    return CompareStringOrdinal(found.cFileName, -1, asked.c_str(), -1, TRUE) == CSTR_EQUAL;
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
    if (!ListedUnderItsOwnName(temp)) {
        h.Close();
        DeleteFileW(temp.c_str()); // the file this call made, whatever name it got
        return false;
    }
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

bool PathExists(GbkView path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

std::optional<FileStamp> FileStampOf(GbkView path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    FileStamp stamp;
    stamp.size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.writeTime =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

// By handle, like a folder tree: a file that is a link is removed itself, or, where the
// system would open (and so delete) the link's target instead, left in place.
bool DeleteFileAt(GbkView path) {
    std::wstring w = Wide(path);
    DWORD a = GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return false;
    std::optional<std::wstring> expected = ExpectedFinalPath(path);
    if (!expected) return false;
    return RemoveEntry(w, *expected, a) == DeleteResult::Deleted;
}

GbkString PathFromNative(std::string_view nativeUtf8) { return Utf8ToGbk(nativeUtf8); }

std::string PathToNative(GbkView path) { return GbkToUtf8(path); }

bool PathsIgnoreCase() { return true; }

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

std::optional<GbkString> RealPath(GbkView path) {
    if (path.empty()) return std::nullopt;
    std::optional<std::wstring> final = FinalPathOf(OpenablePath(path));
    if (!final) return std::nullopt;
    std::wstring plain = *final;
    if (plain.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        plain = L"\\\\" + plain.substr(8);
    } else if (plain.compare(0, 4, L"\\\\?\\") == 0) {
        plain = plain.substr(4);
    }
    // A drive root keeps no trailing "\\", as the library writes its paths.
    if (plain.size() == 3 && plain[1] == L':' && plain[2] == L'\\') plain.pop_back();
    GbkString gbk = WideToGbk(plain);
    // A name that is no valid UTF-16 has no exact GBK form and could pass for another.
    if (GbkToWide(gbk) != plain) return std::nullopt;
    return gbk;
}

bool CreateOneFolder(GbkView path) { return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0; }

bool RemoveEmptyFolder(GbkView path) { return RemoveDirectoryW(Wide(path).c_str()) != 0; }

bool OpenAndSetLength(GbkView path, std::int64_t length) {
    const std::wstring w = Wide(path);
    Handle h(CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr));
    if (!h.ok()) return false;
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    if (!ListedUnderItsOwnName(w)) {
        h.Close();
        if (created) DeleteFileW(w.c_str());
        return false;
    }
    LARGE_INTEGER pos;
    pos.QuadPart = length;
    bool ok = SetFilePointerEx(h.get(), pos, nullptr, FILE_BEGIN) && SetEndOfFile(h.get());
    return h.Close() && ok;
}

DeleteResult RecycleTree(GbkView path) {
    std::wstring w = Wide(path);
    DWORD a = GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return RemoveTree(path);
    // A link is removed itself, never moved with what it points to; and a tree holding
    // one is not handed to the shell, which may delete through it where there is no bin.
    if (!IsFolderToEnter(a)) return RemoveTree(path);
    std::optional<std::wstring> expected = ExpectedFinalPath(path);
    if (!expected || HoldsLink(w, *expected, a)) return RemoveTree(path);
    std::wstring from = w;
    from.push_back(L'\0'); // the list of paths ends with an empty one
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    if (SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted &&
        GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES)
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
    std::optional<std::wstring> expected = ExpectedFinalPath(path);
    if (!expected) return DeleteResult::Failed;
    return RemoveEntry(w, *expected, a);
}

std::vector<GbkString> ListFileNames(GbkView folder, bool folders) {
    std::vector<GbkString> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folders) names.push_back(WideToGbk(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

} // namespace moban
