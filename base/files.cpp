#include "base/files.h"

#include <algorithm>
#include <array>

#include "base/codepage.h"
#include "base/files_backend.h"

namespace moban {

namespace {

constexpr char kSep = '\\';
constexpr const char* kNameTooLong = "名称太长，文件系统无法保存这样长的文件名";

bool IsDriveLetterPiece(GbkView s) {
    return s.size() == 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

bool EndsWithSeparator(GbkView path) { return !path.empty() && FindLastByteChar(path, kSep) == path.size() - 1; }

std::vector<GbkView> SplitPath(GbkView path) {
    std::vector<GbkView> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t sep = FindByteChar(path, kSep, start);
        if (sep == GbkView::npos) {
            pieces.push_back(path.substr(start));
            return pieces;
        }
        pieces.push_back(path.substr(start, sep - start));
        start = sep + 1;
    }
}

// An absolute path taken apart for comparison; ok is false for anything that could name
// another folder than it seems to: a relative path, ".", "..", a component the system would
// silently trim (trailing space or dot), or a stream name.
struct NormalPath {
    bool ok = false;
    GbkString root;
    std::vector<GbkString> parts;
};

NormalPath Normalise(GbkView input) {
    NormalPath n;
    GbkString path = ComparablePath(input);
    if (PathsIgnoreCase()) {
        // "/" is below every trail byte, so a plain replacement is safe.
        std::replace(path.begin(), path.end(), '/', kSep);
        path = AsciiLower(path);
    }
    GbkView rest = path;
    if (rest.size() >= 2 && rest[0] == kSep && rest[1] == kSep) {
        n.root = "\\\\";
        rest.remove_prefix(2);
    } else if (!rest.empty() && rest[0] == kSep) {
        n.root = "\\";
        rest.remove_prefix(1);
    } else if (IsDriveLetterPiece(rest.substr(0, 2)) && (rest.size() == 2 || rest[2] == kSep)) {
        n.root = GbkString(rest.substr(0, 2));
        rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
    } else {
        return n;
    }
    for (GbkView piece : SplitPath(rest)) {
        if (piece.empty()) continue;
        if (piece == "." || piece == ".." || piece.back() == ' ' || piece.back() == '.') return n;
        if (PathsIgnoreCase() && FindByteChar(piece, ':') != GbkView::npos) return n;
        n.parts.emplace_back(piece);
    }
    n.ok = true;
    return n;
}

// True when a names the same folder as b or one that contains it.
bool Contains(const NormalPath& a, const NormalPath& b) {
    if (a.root != b.root || a.parts.size() > b.parts.size()) return false;
    return std::equal(a.parts.begin(), a.parts.end(), b.parts.begin());
}

bool IsReservedDeviceName(GbkView name) {
    GbkView base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    GbkString lower = AsciiLower(base);
    static const std::array<std::string_view, 6> kNames = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    if (std::find(kNames.begin(), kNames.end(), lower) != kNames.end()) return true;
    // COM and LPT take any digit Windows counts as one: 0-9 and the superscripts 1, 2, 3
    // (GB18030 four-byte forms in a GbkString).
    std::u16string wide = GbkToUtf16(lower);
    if (wide.size() != 4 || (wide.compare(0, 3, u"com") != 0 && wide.compare(0, 3, u"lpt") != 0)) return false;
    const char16_t d = wide[3];
    return (d >= u'0' && d <= u'9') || d == u'\u00B9' || d == u'\u00B2' || d == u'\u00B3';
}

// Sort key close to the order NTFS lists a folder in: UTF-16 code units, ASCII letters
// upper-cased. Sorting on both backends keeps the order independent of the file system.
std::u16string ListingKey(GbkView name) {
    std::u16string key = GbkToUtf16(name);
    for (char16_t& c : key) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return key;
}

bool TextAllowed(GbkView path, const DeletePolicy& policy) {
    NormalPath target = Normalise(path);
    NormalPath run = Normalise(policy.run);
    if (!target.ok || !run.ok || target.parts.empty() || run.parts.empty()) return false;
    // The run folder, and every folder that holds it.
    if (Contains(target, run)) return false;
    if (Contains(run, target)) {
        if (target.parts.size() != run.parts.size() + 1) return true;
        const GbkString& name = target.parts.back();
        GbkString books = Gbk("书籍"), settings = Gbk("配置");
        return name != books && name != settings;
    }
    for (const GbkString& allowed : policy.allowedOutside) {
        NormalPath a = Normalise(allowed);
        if (a.ok && !a.parts.empty() && Contains(a, target)) return true;
    }
    return false;
}

// Where path really is, or for a path that does not exist (yet) where it would be made:
// its deepest existing folder resolved and the rest appended as written.
GbkString WhereItLeads(GbkView path) {
    // What the written form does not name exactly stays as it is, and refused.
    if (!Normalise(path).ok) return GbkString(path);
    GbkString head(path);
    std::vector<GbkString> rest;
    while (!head.empty()) {
        if (std::optional<GbkString> real = RealPath(head)) {
            for (auto it = rest.rbegin(); it != rest.rend(); ++it)
                *real = JoinPath(*real, *it);
            return *real;
        }
        rest.push_back(LastComponent(head));
        head = ParentFolder(head);
    }
    return GbkString(path);
}

DeletePolicy RealPolicy(const DeletePolicy& policy) {
    DeletePolicy real;
    real.run = WhereItLeads(policy.run);
    for (const GbkString& allowed : policy.allowedOutside)
        real.allowedOutside.push_back(WhereItLeads(allowed));
    return real;
}

struct Located {
    DeleteResult verdict = DeleteResult::Refused; // Deleted: go on with `location`
    GbkString location;
};

// Where a deletion of path would start, checked against the policy twice: as written,
// and where it really is. The location is the path's folder resolved with its own name
// kept, so what is removed is what was checked; when the path itself leads elsewhere (a
// link), that destination must be allowed too.
Located Locate(GbkView path, const DeletePolicy& policy) {
    Located out;
    if (!TextAllowed(path, policy)) return out;
    // "folder\" names folder, whose own name is what its parent must be joined with.
    while (EndsWithSeparator(path))
        path.remove_suffix(1);
    const GbkString parent = ParentFolder(path);
    const std::optional<GbkString> realParent = RealPath(parent);
    if (!realParent) {
        // Nothing can be there when its folder is not; a folder that is there but cannot
        // be resolved is not deleted blind.
        if (!PathExists(parent)) out.verdict = DeleteResult::Missing;
        return out;
    }
    const DeletePolicy real = RealPolicy(policy);
    GbkString location = JoinPath(*realParent, LastComponent(path));
    if (!TextAllowed(location, real)) return out;
    if (std::optional<GbkString> destination = RealPath(location); destination && !TextAllowed(*destination, real)) {
        return out;
    }
    out.verdict = DeleteResult::Deleted;
    out.location = std::move(location);
    return out;
}

} // namespace

bool DeletionAllowed(GbkView path, const DeletePolicy& policy) {
    Located located = Locate(path, policy);
    return located.verdict == DeleteResult::Deleted || located.verdict == DeleteResult::Missing;
}

std::string ReadTextFile(GbkView path) {
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) return "";
    std::size_t zero = bytes->find('\0');
    if (zero != std::string::npos) bytes->resize(zero);
    return std::move(*bytes);
}

DeleteResult DeleteFolderTree(GbkView path, const DeletePolicy& policy) {
    Located located = Locate(path, policy);
    if (located.verdict != DeleteResult::Deleted) return located.verdict;
    return RemoveTree(located.location);
}

DeleteResult RecycleFolderTree(GbkView path, const DeletePolicy& policy) {
    Located located = Locate(path, policy);
    if (located.verdict != DeleteResult::Deleted) return located.verdict;
    return RecycleTree(located.location);
}

int CreateDirectoryPath(GbkView path) {
    if (path.find_first_not_of(' ') == GbkView::npos) return -1;
    if (EndsWithSeparator(path)) path.remove_suffix(1);
    if (FolderExists(path)) return 0;
    std::vector<GbkView> pieces = SplitPath(path);
    std::vector<GbkString> created;
    auto undo = [&] {
        // Only the levels this call made, deepest first; each is still empty.
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            RemoveEmptyFolder(*it);
        return -1;
    };
    GbkString current;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) current += kSep;
        current += pieces[i];
        if (i == 0 && (pieces[i].empty() || IsDriveLetterPiece(pieces[i]))) continue;
        if (PathExists(current)) continue;
        if (!CreateOneFolder(current)) return undo();
        created.push_back(current);
    }
    // A file of that name is no folder.
    return FolderExists(path) ? 1 : undo();
}

int CreateEmptyFile(GbkView path, std::int64_t length) {
    GbkString parent = ParentFolder(path);
    if (!parent.empty() && !FolderExists(parent)) CreateDirectoryPath(parent);
    return OpenAndSetLength(path, length) ? 1 : -1;
}

std::vector<GbkString> FindTextFiles(GbkView folder) {
    std::vector<GbkString> names = ListFileNames(folder);
    // The extension is tested here rather than by a "*.txt" pattern, which on Windows also
    // matches "a.txta" through the 8.3 short name.
    std::erase_if(names, [](const GbkString& n) { return AsciiLower(ExtensionOf(n)) != ".txt"; });
    std::vector<std::pair<std::u16string, GbkString>> keyed;
    keyed.reserve(names.size());
    for (GbkString& n : names)
        keyed.emplace_back(ListingKey(n), std::move(n));
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& k : keyed)
        names.push_back(std::move(k.second));
    return names;
}

GbkString TrimNameSpaces(GbkView name) {
    constexpr GbkView kFullWidthSpace = "\xA1\xA1";
    std::size_t begin = 0;
    while (begin < name.size()) {
        if (name[begin] == ' ') {
            ++begin;
        } else if (name.substr(begin, 2) == kFullWidthSpace) {
            begin += 2;
        } else {
            break;
        }
    }
    // The end is found walking forward: read backwards, a trail byte 0xA1 could pass for
    // half of a full-width space.
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < name.size();) {
        const std::size_t next = NextCharPos(name, pos);
        const GbkView c = name.substr(pos, next - pos);
        if (c != " " && c != kFullWidthSpace) end = next;
        pos = next;
    }
    return GbkString(name.substr(begin, end - begin));
}

std::size_t NameLength(GbkView name) {
    // Windows counts a name in UTF-16 units, Linux (and so Wine) in bytes of UTF-8; a
    // library must be writable on both, so the longer of the two counts.
    return std::max(GbkToUtf16(name).size(), GbkToUtf8(name).size());
}

std::vector<GbkString> ListFolderNames(GbkView folder) { return ListFileNames(folder, true); }

std::string FileNameProblem(GbkView name) {
    if (name.find_first_not_of(' ') == GbkView::npos) return "名称不能为空";
    for (std::size_t pos = 0; pos < name.size();) {
        std::size_t len = CharLengthAt(name, pos);
        if (len == 1) {
            unsigned char c = static_cast<unsigned char>(name[pos]);
            if (c < 0x20 || c == 0x7F) return "名称不能包含控制字符";
            if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
                return "名称不能包含以下字符：\\ / : * ? \" < > |";
            }
        }
        pos += len;
    }
    if (name == "." || name == "..") return "名称不能是“.”或“..”";
    if (name.back() == '.' || name.back() == ' ') return "名称不能以点或空格结尾";
    if (IsReservedDeviceName(name)) return "名称不能是系统保留的设备名（CON、PRN、AUX、NUL、COM0～COM9、LPT0～LPT9）";
    if (NameLength(name) > kMaxNameLength) return kNameTooLong;
    return "";
}

std::string PathProblem(GbkView path) {
    for (GbkView piece : SplitPath(path)) {
        if (NameLength(piece) > kMaxNameLength) return kNameTooLong;
    }
    if (GbkToUtf16(path).size() > kMaxPathLength) return "名称太长：文件的完整路径超出了系统允许的长度";
    return "";
}

GbkString JoinPath(GbkView folder, GbkView name) {
    if (folder.empty()) return GbkString(name);
    GbkString out(folder);
    if (!EndsWithSeparator(folder)) out += kSep;
    out += name;
    return out;
}

GbkString ParentFolder(GbkView path) {
    std::size_t sep = FindLastByteChar(path, kSep);
    return sep == GbkView::npos ? GbkString() : GbkString(path.substr(0, sep));
}

GbkString LastComponent(GbkView path) {
    std::size_t sep = FindLastByteChar(path, kSep);
    return GbkString(sep == GbkView::npos ? path : path.substr(sep + 1));
}

GbkString ExtensionOf(GbkView path) {
    GbkString last = LastComponent(path);
    std::size_t dot = FindLastByteChar(last, '.');
    return dot == GbkView::npos ? GbkString() : last.substr(dot);
}

} // namespace moban
