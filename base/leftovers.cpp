/*
 * Names the temporary files of atomic writes and recognises them again to bring back a missing
 * data file. TemporaryPathFor puts writer, sequence, size and CRC-32 into the name as hex fields.
 * ParseLeftoverName splits them back with SplitFields and ParseHex, and also accepts the
 * three-field legacy forms. LeftoverComplete checks a Temporary's bytes against its name, and
 * RecoverFile gathers the target's leftovers, restores the newest complete one if the target is
 * missing, then deletes old ones once the target exists.
 */
#include "base/leftovers.h"

#include "base/files.h"
#include "base/files_backend.h"

namespace moban {

namespace {

// Digits are built from the low nibble up, and the do-while yields "0" for zero; minDigits only
// pads, so Hex(0x1a, 8) is "0000001a" and longer values are never cut.
std::string Hex(std::uint64_t value, int minDigits = 1) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(out.size()) < minDigits) out.insert(0, static_cast<std::size_t>(minDigits) - out.size(), '0');
    return out;
}

// A field of 1 to maxDigits lowercase hexadecimal digits.
std::optional<std::uint64_t> ParseHex(GbkView text, std::size_t maxDigits) {
    // Sixteen digits fill a uint64_t exactly, so the shift cannot lose bits; uppercase is refused
    // because Hex never writes it.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return std::nullopt;
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return v;
}

// The fields of "a-b-c..." with exactly `count` fields; empty when the form differs.
std::vector<GbkView> SplitFields(GbkView token, std::size_t count) {
    std::vector<GbkView> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t dash = token.find('-', start);
        // A leading, trailing or doubled dash gives an empty field, which keeps the count but
        // fails ParseHex later.
        fields.push_back(token.substr(start, dash == GbkView::npos ? GbkView::npos : dash - start));
        if (dash == GbkView::npos) break;
        start = dash + 1;
    }
    if (fields.size() != count) fields.clear();
    return fields;
}

bool SameName(GbkView a, GbkView b) { return PathsIgnoreCase() ? AsciiLower(a) == AsciiLower(b) : a == b; }

} // namespace

GbkString TemporaryPathFor(GbkView target, std::string_view bytes, std::uint32_t writer, std::uint32_t sequence) {
    GbkString path(target);
    path += ".~" + Hex(writer) + "-" + Hex(sequence) + "-" + Hex(bytes.size()) + "-" + Hex(Crc32(bytes), 8) + ".tmp";
    return path;
}

std::optional<LeftoverName> ParseLeftoverName(GbkView fileName) {
    const bool tmp = fileName.ends_with(".tmp");
    if (!tmp && !fileName.ends_with(".bak")) return std::nullopt;
    // Both extensions are four bytes. The token follows the stem's last dot, so the target may
    // itself contain dots but must not be empty.
    GbkView stem = fileName.substr(0, fileName.size() - 4);
    std::size_t dot = FindLastByteChar(stem, '.');
    if (dot == GbkView::npos || dot == 0) return std::nullopt;
    GbkView token = stem.substr(dot + 1);
    LeftoverName n;
    n.target = GbkString(stem.substr(0, dot));
    if (token.starts_with("~")) {
        std::vector<GbkView> f = SplitFields(token.substr(1), 4);
        // The tilde form is valid only as .tmp, with the CRC spelled in the 8 digits Hex pads it
        // to.
        if (!tmp || f.empty() || f[3].size() != 8) return std::nullopt;
        auto writer = ParseHex(f[0], 8), sequence = ParseHex(f[1], 8), size = ParseHex(f[2], 16),
             crc = ParseHex(f[3], 8);
        if (!writer || !sequence || !size || !crc) return std::nullopt;
        n.kind = LeftoverKind::Temporary;
        n.size = *size;
        n.crc = static_cast<std::uint32_t>(*crc);
        return n;
    }
    std::vector<GbkView> f = SplitFields(token, 3);
    if (f.empty()) return std::nullopt;
    for (GbkView field : f) {
        if (!ParseHex(field, 8)) return std::nullopt;
    }
    n.kind = tmp ? LeftoverKind::LegacyTemporary : LeftoverKind::LegacyBackup;
    return n;
}

bool LeftoverComplete(GbkView path, const LeftoverName& name) {
    switch (name.kind) {
    case LeftoverKind::LegacyBackup: return FileExists(path);
    case LeftoverKind::LegacyTemporary: return false;
    case LeftoverKind::Temporary: break;
    }
    std::optional<FileStamp> stamp = FileStampOf(path);
    // The size from the stamp rejects a short file without reading it. The read size is checked
    // again because the file may change in between.
    if (!stamp || static_cast<std::uint64_t>(stamp->size) != name.size) return false;
    std::optional<std::string> bytes = ReadFileBytes(path);
    return bytes && bytes->size() == name.size && Crc32(*bytes) == name.crc;
}

Recovery RecoverFile(GbkView path, std::int64_t runStart) {
    Recovery r;
    const GbkString folder = ParentFolder(path);
    const GbkString target = LastComponent(path);
    if (target.empty()) return r;

    struct Found {
        GbkString path, name;
        LeftoverName parsed;
        FileStamp stamp;
    };
    std::vector<Found> found;
    for (GbkString& name : ListFileNames(folder.empty() ? GbkString(".") : folder)) {
        std::optional<LeftoverName> parsed = ParseLeftoverName(name);
        if (!parsed || !SameName(parsed->target, target)) continue;
        GbkString leftover = JoinPath(folder, name);
        std::optional<FileStamp> stamp = FileStampOf(leftover);
        if (!stamp) continue;
        found.push_back({std::move(leftover), std::move(name), std::move(*parsed), *stamp});
    }
    if (found.empty()) return r;

    if (!PathExists(path)) {
        const Found* best = nullptr;
        for (const Found& f : found) {
            // A leftover older than the best so far, or equally old with a smaller name, is
            // skipped unread. So on equal times the greater name wins, and an incomplete newer one
            // leaves best unchanged.
            if (best && (f.stamp.writeTime < best->stamp.writeTime ||
                         (f.stamp.writeTime == best->stamp.writeTime && f.name < best->name)))
                continue;
            if (LeftoverComplete(f.path, f.parsed)) best = &f;
        }
        std::optional<std::string> bytes = best ? ReadFileBytes(best->path) : std::nullopt;
        if (bytes && WriteFileAtomic(path, *bytes)) {
            r.recovered = true;
            r.source = best->name;
        }
    }
    const bool present = FileExists(path);
    for (const Found& f : found) {
        // Leftovers written during this run are kept, and a failed delete counts as kept.
        if (present && f.stamp.writeTime < runStart && DeleteFileAt(f.path)) ++r.removed;
        else ++r.kept;
    }
    return r;
}

} // namespace moban
