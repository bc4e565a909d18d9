#pragma once
// The file layer. Paths are GBK strings with backslashes, as the library writes them;
// the backend converts them (UTF-16 on Windows; UTF-8 with slashes natively).
// Splitting at "\" always steps by whole characters: a GBK trail byte may be 0x5C.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"

namespace moban {

// Bytes of the file up to (not including) its first zero byte; "" when it cannot be read.
std::string ReadTextFile(GbkView path);
// All bytes of the file, zeros included; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(GbkView path);
// The same into `bytes`, whose room is kept: a loop over many files reads them all into one
// buffer. False (bytes empty) when the file cannot be read.
bool ReadFileInto(GbkView path, std::string& bytes);

// Whole-file write: a uniquely named temporary file in the same folder (named after its
// size and checksum, see base/leftovers.h), flushed to disk, then put in place of the
// target by one rename, so a kill at any instant leaves the whole old or the whole new
// file. A target held open by another program gets a few bounded retries. On false the
// old file is intact and no temporary file is left behind.
bool WriteFileAtomic(GbkView path, std::string_view bytes);

bool FolderExists(GbkView path);
bool FileExists(GbkView path); // a file, not a folder
bool PathExists(GbkView path); // file or folder

// Size and last write time of a file, to tell whether it changed since it was written.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t writeTime = 0; // platform units; only compared with another stamp
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> FileStampOf(GbkView path);

// -1: path empty after trimming spaces, or a level cannot be created (levels this
// call created are removed again); 0: the folder already exists; 1: missing levels created.
int CreateDirectoryPath(GbkView path);
// Creates the folders before the last "\", then opens the file (creating it when
// missing) and sets its length to `length`: an existing file is truncated, so callers
// that must keep an existing file check FileExists first. 1 on success, -1 on failure.
int CreateEmptyFile(GbkView path, std::int64_t length);

bool DeleteFileAt(GbkView path);

// What a recursive deletion may touch: never a drive root, never `run` itself or its
// 书籍 and 配置 folders; inside `run` anything else; outside `run` only a folder listed
// in allowedOutside (an imported book's own folder) or one below it. Both the path as
// written and where it really leads are checked: a folder reached through a link or
// junction counts where it lies.
struct DeletePolicy {
    GbkString run;
    std::vector<GbkString> allowedOutside;
};
enum class DeleteResult { Deleted, Missing, Refused, Failed };
// Deletes the folder with everything in it; never descends into or through a junction
// or symbolic link. A link inside is removed itself where the system removes the link
// rather than its target; where it would not (Wine), the link is left and the result is
// Failed. A folder that is itself a link is judged by where it leads.
DeleteResult DeleteFolderTree(GbkView path, const DeletePolicy& policy);
// The same check, then the folder goes to the system's recycle bin where there is one
// (the author can get it back), else it is deleted as DeleteFolderTree does. A folder
// holding any link is never handed to the shell, whose deletion may follow it; it is
// deleted as DeleteFolderTree does.
DeleteResult RecycleFolderTree(GbkView path, const DeletePolicy& policy);
// True when the policy allows a recursive deletion of path (the check alone).
bool DeletionAllowed(GbkView path, const DeletePolicy& policy);

// Names of the files directly in folder that match "*.txt" with the extension's letter
// case ignored, in the order the system lists them; folders are not listed.
std::vector<GbkString> FindTextFiles(GbkView folder);
// Names of the folders directly in folder, in the order the system lists them.
std::vector<GbkString> ListFolderNames(GbkView folder);

// Names the author types become file names. Returns "" when name can be one; otherwise
// a message (UTF-8) the window can show. Refused: empty after trimming spaces, "." or "..",
// path separators, :*?"<>|, control characters, a trailing dot or space, a reserved
// device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9 and COM/LPT with a superscript 1, 2
// or 3, with or without an extension), and a name longer than kMaxNameLength.
std::string FileNameProblem(GbkView name);
// The name without the spaces and full-width spaces at either end. Typed names are
// trimmed before they are checked and used: the tree files cannot keep a leading space
// (their reader trims it), so a name that had one would come back as another.
GbkString TrimNameSpaces(GbkView name);

// The file layer opens plain paths (no "\\?\" prefix), so a path is at most MAX_PATH
// less its terminating zero, 259 UTF-16 units; WriteFileAtomic's temporary names add up
// to kTemporarySuffixLength to the target's name and must fit as well:
// ".~" writer (8) "-" sequence (8) "-" size (up to 16) "-" checksum (8) ".tmp".
inline constexpr std::size_t kTemporarySuffixLength = 2 + 8 + 1 + 8 + 1 + 16 + 1 + 8 + 4;
inline constexpr std::size_t kMaxPathLength = 259 - kTemporarySuffixLength; // UTF-16 units
// A name's length is the longer of its UTF-16 units (Windows) and its UTF-8 bytes (Linux,
// where Wine keeps its files), with the room the temporary names need taken from the
// file systems' 255, on every build.
inline constexpr std::size_t kMaxNameLength = 255 - kTemporarySuffixLength;
std::size_t NameLength(GbkView name);
// "" when a file the program writes can have this path: no component longer than
// kMaxNameLength and the whole path at most kMaxPathLength UTF-16 units, on both builds so
// a library made natively opens on Windows. Otherwise a message (UTF-8).
std::string PathProblem(GbkView path);

// Path helpers that step by whole characters.
GbkString JoinPath(GbkView folder, GbkView name); // folder + "\" + name
GbkString ParentFolder(GbkView path);             // part before the last "\" ("" when none)
GbkString LastComponent(GbkView path);            // part after the last "\"
// Extension of the last component: from its last dot, dot included; "" when none.
GbkString ExtensionOf(GbkView path);

// The GBK backslash form of a UTF-8 path of the platform and back: natively "/" and
// "\" are swapped (tests use real temporary folders); on Windows only the encoding changes.
GbkString PathFromNative(std::string_view nativeUtf8);
std::string PathToNative(GbkView path);

} // namespace moban
