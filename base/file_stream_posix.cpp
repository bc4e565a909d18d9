/*
 * POSIX form of the streamed file API, with the descriptor kept in handle_ and kClosed meaning
 * none open. OpenRead and CreateNew first close whatever was open. Read and Write retry calls a
 * signal interrupted. RenameReplacing renames and then syncs the target's folder, and the listing
 * reports links without entering them.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_stream.h"
#include "base/files.h"

namespace moban {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

} // namespace

StreamFile::~StreamFile() { Close(); }

bool StreamFile::OpenRead(GbkView path) {
    Close();
    int fd = ::open(PathToNative(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Opening a folder read-only succeeds, so fstat is what refuses one; the descriptor is closed
    // first so none is left open.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

bool StreamFile::CreateNew(GbkView path) {
    Close();
    // O_EXCL with O_CREAT fails when anything, even a link, is already at the path; 0666 is
    // further narrowed by the umask.
    int fd = ::open(PathToNative(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    handle_ = fd;
    return true;
}

std::int64_t StreamFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(Fd(handle_), buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

bool StreamFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked; the loop drops what went out and sends the rest.
        ssize_t n = ::write(Fd(handle_), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool StreamFile::Seek(std::uint64_t position) {
    // lseek returns the new offset, so any other result, -1 included, is failure.
    return ::lseek(Fd(handle_), static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

bool StreamFile::Flush() { return ::fsync(Fd(handle_)) == 0; }

bool StreamFile::Close() {
    if (handle_ == kClosed) return true;
    bool ok = ::close(Fd(handle_)) == 0;
    // handle_ becomes kClosed whatever close returned, so the destructor never closes the
    // descriptor twice.
    handle_ = kClosed;
    return ok;
}

bool RenameReplacing(GbkView from, GbkView to) {
    const std::string target = PathToNative(to);
    if (::rename(PathToNative(from).c_str(), target.c_str()) != 0) return false;
    // The rename itself must reach the disk before the archive counts as made.
    std::size_t slash = target.rfind('/');
    // For "/a/b/c.zip" the folder is "/a/b", for "/c.zip" it is "/", for "c.zip" it is ".";
    // failing to open or sync it still returns true, since the rename is done.
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::int64_t> FileModifiedSeconds(GbkView path) {
    struct stat st;
    if (::stat(PathToNative(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

std::vector<FolderEntry> ListFolderEntries(GbkView folder) {
    std::vector<FolderEntry> entries;
    const std::string native = PathToNative(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return entries;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        // lstat describes the entry itself; one that vanished or cannot be read since readdir is
        // skipped.
        if (::lstat((native + "/" + name).c_str(), &st) != 0) continue;
        FolderEntry entry;
        entry.name = PathFromNative(name);
        entry.link = S_ISLNK(st.st_mode);
        if (entry.link) {
            struct stat target;
            // For a link, folder comes from stat on its target, so a dangling link counts as no
            // folder.
            entry.folder = ::stat((native + "/" + name).c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        } else {
            entry.folder = S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

} // namespace moban
