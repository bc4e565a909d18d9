/*
 * The native backend of the file layer: each GBK backslash path is turned into a UTF-8 slash path
 * by PathToNative, and plain POSIX calls do the work. Reads size their buffer from fstat, and
 * whole-file writes go through an exclusive temporary file, fsync, one rename and an fsync of the
 * folder. Recursive deletion looks at entries with lstat, so a symbolic link is unlinked itself
 * and never entered. With no recycle bin here, RecycleTree is the same as RemoveTree, and names
 * compare with letter case kept.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "base/codepage.h"
#include "base/files.h"
#include "base/files_backend.h"
#include "base/leftovers.h"

namespace moban {

namespace {

std::string Native(GbkView path) { return PathToNative(path); }

// stat follows links, so a link to a folder passes FolderExists and a dangling link fails
// PathExists.
bool StatOf(GbkView path, struct stat& st) { return ::stat(Native(path).c_str(), &st) == 0; }

// The swap runs both ways, so one function serves both directions: "a\b/c" becomes "a/b\c".
std::string SwapSlashes(std::string utf8) {
    for (char& c : utf8) {
        if (c == '/' || c == '\\') c = c == '/' ? '\\' : '/';
    }
    return utf8;
}

// write may take fewer bytes than asked, so the rest is sent again; a call interrupted by a signal
// is retried.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The folder part of a native path, "." when it has none.
std::string NativeFolderOf(const std::string& native) {
    // "/x/y" gives "/x", "/y" gives "/", and "y" gives ".".
    std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

DeleteResult RemoveNative(const std::string& native) {
    struct stat st;
    // lstat reports a link as a link, even one that points at a folder, so the unlink below
    // removes the link and leaves its target alone.
    if (::lstat(native.c_str(), &st) != 0) return errno == ENOENT ? DeleteResult::Missing : DeleteResult::Failed;
    if (!S_ISDIR(st.st_mode)) return ::unlink(native.c_str()) == 0 ? DeleteResult::Deleted : DeleteResult::Failed;
    bool ok = true;
    if (DIR* dir = ::opendir(native.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            // A failed child does not stop the loop, so as much as possible is removed before the
            // result turns Failed.
            if (RemoveNative(native + "/" + name) == DeleteResult::Failed) ok = false;
        }
        ::closedir(dir);
    } else {
        ok = false;
    }
    // rmdir also fails while any child is still there, which makes Failed cover what was left
    // behind.
    if (::rmdir(native.c_str()) != 0) ok = false;
    return ok ? DeleteResult::Deleted : DeleteResult::Failed;
}

} // namespace

bool ReadFileInto(GbkView path, std::string& bytes) {
    bytes.clear();
    int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One byte more than the file holds: a read that stops short of it has met the end, so a
    // whole file costs one read rather than a second one that returns nothing.
    const std::size_t expected = static_cast<std::size_t>(st.st_size);
    std::size_t got = 0;
    // For a 10-byte file the buffer holds 11. A read that returns 10 leaves got == expected < 11,
    // so the loop ends without a second read.
    bytes.resize(expected + 1);
    for (;;) {
        if (got == bytes.size()) bytes.resize(bytes.size() * 2); // the file grew while read
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            bytes.clear();
            return false;
        }
        got += static_cast<std::size_t>(n);
        // Only regular files trust the size; a pipe or device, whose st_size means nothing, is
        // read until read returns 0.
        if (n == 0 || (S_ISREG(st.st_mode) && got == expected && got < bytes.size())) break;
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}

std::optional<std::string> ReadFileBytes(GbkView path) {
    std::string bytes;
    if (!ReadFileInto(path, bytes)) return std::nullopt;
    return bytes;
}

bool WriteFileAtomic(GbkView path, std::string_view bytes) {
    // Shared by all threads. Together with the process id it gives each call its own temporary
    // name.
    static std::atomic<unsigned> sequence{0};
    std::string target = Native(path);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = Native(TemporaryPathFor(path, bytes, static_cast<std::uint32_t>(::getpid()), sequence++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // EEXIST means a file of that name is already there, so the next sequence number is tried;
        // any other error gives up before anything was created.
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close can report a failed write, so its result counts too; the handle is closed whatever the
    // write did.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk before the write counts as done.
    int dirFd = ::open(NativeFolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // When the folder cannot be opened, its fsync is skipped and the write still reports success.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool FolderExists(GbkView path) {
    struct stat st;
    return StatOf(path, st) && S_ISDIR(st.st_mode);
}

bool FileExists(GbkView path) {
    struct stat st;
    return StatOf(path, st) && !S_ISDIR(st.st_mode);
}

bool PathExists(GbkView path) {
    struct stat st;
    return StatOf(path, st);
}

std::optional<FileStamp> FileStampOf(GbkView path) {
    struct stat st;
    if (!StatOf(path, st) || S_ISDIR(st.st_mode)) return std::nullopt;
    FileStamp stamp;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    // Seconds and nanoseconds are combined into nanoseconds: 2 s and 5 ns give 2000000005.
    stamp.writeTime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

bool DeleteFileAt(GbkView path) {
    struct stat st;
    std::string native = Native(path);
    // lstat makes a link to a file be unlinked itself, and refuses a folder.
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(native.c_str()) == 0;
}

GbkString PathFromNative(std::string_view nativeUtf8) {
    // In UTF-8 no byte of a multi-byte character is ASCII, so the swap is safe before conversion.
    return Utf8ToGbk(SwapSlashes(std::string(nativeUtf8)));
}

std::string PathToNative(GbkView path) { return SwapSlashes(GbkToUtf8(path)); }

bool PathsIgnoreCase() { return false; }

GbkString ComparablePath(GbkView path) { return GbkString(path); }

std::optional<GbkString> RealPath(GbkView path) {
    if (path.empty()) return std::nullopt;
    // With a null buffer, realpath allocates the result, which is released with free after it is
    // converted.
    char* real = ::realpath(Native(path).c_str(), nullptr);
    if (!real) return std::nullopt;
    GbkString out = PathFromNative(real);
    ::free(real);
    return out;
}

bool CreateOneFolder(GbkView path) { return ::mkdir(Native(path).c_str(), 0777) == 0; }

bool RemoveEmptyFolder(GbkView path) { return ::rmdir(Native(path).c_str()) == 0; }

bool OpenAndSetLength(GbkView path, std::int64_t length) {
    int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // ftruncate cuts the file short or extends it with zero bytes up to length.
    bool ok = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
    return (::close(fd) == 0) && ok;
}

DeleteResult RecycleTree(GbkView path) { return RemoveTree(path); }

DeleteResult RemoveTree(GbkView path) {
    std::string native = Native(path);
    struct stat st;
    // A dangling link passes lstat, so it is removed rather than reported Missing.
    if (::lstat(native.c_str(), &st) != 0) return errno == ENOENT ? DeleteResult::Missing : DeleteResult::Failed;
    // A plain file is not a folder tree; a link is removed itself, never its target.
    if (S_ISREG(st.st_mode)) return DeleteResult::Failed;
    return RemoveNative(native);
}

std::vector<GbkString> ListFileNames(GbkView folder, bool folders) {
    std::vector<GbkString> names;
    std::string native = Native(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // stat follows links, so a link to a folder is listed as a folder. An entry whose stat
        // fails counts as a file.
        const bool isFolder = ::stat((native + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (isFolder != folders) continue;
        names.push_back(PathFromNative(name));
    }
    ::closedir(dir);
    return names;
}

} // namespace moban
