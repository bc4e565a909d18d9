/*
 * Writes zip archives to a seekable sink and reads them back. Each Add method appends a local
 * header and the entry's data through Put, which counts position_ and makes any write failure
 * sticky, and then records a ZipEntry in entries_. Finish writes the central directory from those
 * records, followed by the end record. Streamed entries are deflated piece by piece and their
 * header is patched by seeking back, while pre-deflated, stored and folder entries get their final
 * header at once. ReadZipDirectory and ReadZipEntry parse the same one-disk, non-zip64 layout from
 * a file.
 */
#include "backup/zip_writer.h"

#include "backup/huffman_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/crc32.h"
#include "base/files.h"

namespace moban {

namespace {

// Signatures of the local header, central directory header and end record as the zip format
// defines them; every header written or checked on reading starts with one.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kUtf8NamesFlag = 0x0800;
constexpr std::uint16_t kVersion = 20; // deflate and folders
// "Made by" Windows NTFS (host 11), version 2.0. Host MS-DOS (0) would be natural too, but
// Info-ZIP's unzip converts the names of DOS-made entries from the OEM code page even when
// the UTF-8 flag is set, and the Chinese names come out garbled.
constexpr std::uint16_t kMadeBy = (11 << 8) | kVersion;
// Fixed parts of the three records before their variable names; the readers step over names and
// extras by adding their lengths to these.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;
// Largest value a 32-bit size or offset field holds; past it the writer returns TooLarge, since no
// zip64 records are written.
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
// The end record counts entries in 16 bits, so an entry beyond 65535 is refused.
constexpr std::size_t kMaxEntries = 0xFFFF;
// Size of the streaming buffers in AddStream and the threshold at which Finish flushes its
// buffered central directory.
constexpr std::size_t kPiece = 64 * 1024;
// MS-DOS attributes in the central directory: archive bit for files, folder bit for folders.
constexpr std::uint32_t kDosFileAttributes = 0x20;
constexpr std::uint32_t kDosFolderAttributes = 0x10;

// Little-endian, as every zip field is: Put16 keeps the low 16 bits of v, so 0x12345678 becomes
// the bytes 78 56.
void Put16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Each byte is taken unsigned first so a char of 0x80 or above does not sign-extend into the
// result.
std::uint32_t Get16(const char* p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8;
}
std::uint32_t Get32(const char* p) { return Get16(p) | Get16(p + 2) << 16; }

// Date of a day counted from 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // Shifts the count so years begin on the first of March of year 0, which puts each leap day at
    // the end of its shifted year. For z = 0 this gives 719468, era 4, day of era 135080, year of
    // era 369, day of year 306 and month index 10, hence day 1, month 1 and year 369 + 1600 + 1 =
    // 1970.
    z += 719468;
    // Floor division into 400-year eras of 146097 days, which stays correct for counts before the
    // epoch.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The three corrections take out the leap days within the era, so the year of era comes out in
    // 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month index 0 is March, so indexes 10 and 11 are January and February of the next civil
    // year, which the (m <= 2) term adds.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Hour in five bits, minute in six and seconds halved in five: 13:45:31 becomes (13 << 11) | (45
// << 5) | 15, so odd seconds round down.
std::uint16_t DosTime(const ZipTime& t) {
    return static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}
// Years from 1980 in seven bits above four bits of month and five of day; ZipTimeOf's clamp keeps
// the year in 1980..2107, the range seven bits cover.
std::uint16_t DosDate(const ZipTime& t) {
    return static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}

// Builds the 30-byte local header and the name. AddStream writes it with crc and sizes still zero
// and patches them later; the other Add methods pass final values and check them against kMax32
// first, since sizes are narrowed to 32 bits here.
std::string LocalHeader(const ZipEntry& e) {
    std::string h;
    Put32(h, kLocalHeaderSignature);
    Put16(h, kVersion);
    Put16(h, e.flags);
    Put16(h, e.method);
    Put16(h, e.dosTime);
    Put16(h, e.dosDate);
    Put32(h, e.crc);
    Put32(h, static_cast<std::uint32_t>(e.compressedSize));
    Put32(h, static_cast<std::uint32_t>(e.size));
    Put16(h, static_cast<std::uint32_t>(e.name.size()));
    Put16(h, 0); // no extra field
    h += e.name;
    return h;
}

} // namespace

// Splits local seconds into whole days and seconds of the day, then turns the days into a civil
// date.
ZipTime ZipTimeOf(std::int64_t seconds, std::int64_t utcOffset) {
    const std::int64_t local = seconds + utcOffset;
    std::int64_t days = local / 86400;
    std::int64_t rest = local % 86400;
    // The % of a negative count is negative, so a day is borrowed: local -1 gives day -1 and rest
    // 86399, that is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    ZipTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    // Zip dates run from 1980 to 2107.
    if (t.year < 1980) t = ZipTime{};
    // 58 rather than 59 because DOS time keeps seconds halved, and both would store the same.
    if (t.year > 2107) t = ZipTime{2107, 12, 31, 23, 59, 58};
    return t;
}

// Writes at position_: at the end it appends, otherwise it overwrites held bytes and grows the
// buffer if the write runs past the end.
bool MemoryZipSink::Write(std::string_view bytes) {
    if (position_ == bytes_.size()) {
        bytes_.append(bytes);
    } else {
        // Going back over a header already written.
        if (position_ + bytes.size() > bytes_.size()) bytes_.resize(position_ + bytes.size());
        std::memcpy(bytes_.data() + position_, bytes.data(), bytes.size());
    }
    position_ += bytes.size();
    return true;
}

// position counts from the archive's start, so taken_ is subtracted; the end of the held bytes is
// itself a valid target, the one writing resumes at.
bool MemoryZipSink::Seek(std::uint64_t position) {
    if (position < taken_ || position - taken_ > bytes_.size()) return false;
    position_ = static_cast<std::size_t>(position - taken_);
    return true;
}

// The swap hands the held bytes out and leaves bytes_ with into's old, cleared storage; taken_
// grows so later positions still count from the archive's start.
void MemoryZipSink::TakeInto(std::string& into) {
    into.clear();
    std::swap(into, bytes_);
    taken_ += into.size();
    position_ = 0;
}

// fileSink_ is declared before out_, so it is built before out_ binds to it; the other constructor
// leaves it pointing at nothing and never uses it.
ZipWriter::ZipWriter(StreamFile& out, int level) : fileSink_(&out), out_(fileSink_), level_(level) {}
ZipWriter::ZipWriter(ZipSink& out, int level) : out_(out), level_(level) {}

// Every write goes through here. position_ counts bytes in the order written and is where the next
// local header starts; once a write fails, failed_ stays set and every later Put and Add refuses.
bool ZipWriter::Put(std::string_view bytes) {
    if (failed_ || !out_.Write(bytes)) {
        failed_ = true;
        return false;
    }
    position_ += bytes.size();
    return true;
}

// source(buffer, size) fills buffer and returns the count read, 0 at the end, or a negated
// ZipResult to stop with that result.
template <typename Source> ZipResult ZipWriter::AddStream(std::string_view name, const ZipTime& time, Source&& source) {
    if (failed_) return ZipResult::WriteFailed;
    // The header offset must fit the 32-bit central directory field, so no entry may begin past 4
    // GB.
    if (entries_.size() >= kMaxEntries || position_ > kMax32) return ZipResult::TooLarge;
    ZipEntry e;
    e.name = std::string(name);
    e.flags = kUtf8NamesFlag;
    e.method = 8;
    e.dosTime = DosTime(time);
    e.dosDate = DosDate(time);
    e.headerOffset = position_;
    if (!Put(LocalHeader(e))) return ZipResult::WriteFailed;

    z_stream z{};
    // Negative window bits give raw deflate without the zlib wrapper, which is what zip method 8
    // stores.
    if (deflateInit2(&z, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return ZipResult::WriteFailed;
    std::string in(kPiece, '\0');
    std::string out(kPiece, '\0');
    uLong crc = crc32(0, nullptr, 0);
    ZipResult result = ZipResult::Ok;
    // Each piece read feeds the CRC, the size and deflate; the empty read at the end switches to
    // Z_FINISH so the last block is closed.
    for (bool last = false; !last && result == ZipResult::Ok;) {
        const std::int64_t got = source(in.data(), in.size());
        if (got < 0) {
            result = static_cast<ZipResult>(-got);
            break;
        }
        last = got == 0;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(got));
        e.size += static_cast<std::uint64_t>(got);
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(got);
        // Drains deflate while it fills the whole output buffer, since a full buffer may mean more
        // output is pending; a part-filled one means the input is used up or the stream has
        // finished.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t produced = out.size() - z.avail_out;
            e.compressedSize += produced;
            if (!Put(std::string_view(out.data(), produced))) {
                result = ZipResult::WriteFailed;
                break;
            }
        } while (z.avail_out == 0);
    }
    // Reached on every path past deflateInit2, so zlib's state is freed after read or write
    // failures as well.
    deflateEnd(&z);
    if (result != ZipResult::Ok) return result;
    // Checked only now because the sizes are known only after the data.
    if (e.size > kMax32 || e.compressedSize > kMax32) return ZipResult::TooLarge;
    e.crc = static_cast<std::uint32_t>(crc);
    // The checksum and sizes go into the local header now that they are known.
    std::string fix;
    Put32(fix, e.crc);
    Put32(fix, static_cast<std::uint32_t>(e.compressedSize));
    Put32(fix, static_cast<std::uint32_t>(e.size));
    // Offset 14 is the crc field, after signature, version, flags, method, time and date; seeking
    // back to position_ returns the sink to the end for the next entry. A MemoryZipSink must still
    // hold this header.
    if (!out_.Seek(e.headerOffset + 14) || !out_.Write(fix) || !out_.Seek(position_)) {
        failed_ = true;
        return ZipResult::WriteFailed;
    }
    entries_.push_back(std::move(e));
    return ZipResult::Ok;
}

// The file is opened before anything is written, so Unreadable leaves the archive as it was.
ZipResult ZipWriter::AddFile(std::string_view nameUtf8, GbkView sourcePath, const ZipTime& time,
                             const std::atomic<bool>* cancel) {
    StreamFile file;
    if (!file.OpenRead(sourcePath)) return ZipResult::Unreadable;
    return AddStream(nameUtf8, time, [&](char* buffer, std::size_t size) -> std::int64_t {
        // Cancellation is checked before each read of up to 64 KiB, so it takes effect within one
        // piece.
        if (cancel && cancel->load()) return -static_cast<std::int64_t>(ZipResult::Cancelled);
        const std::int64_t got = file.Read(buffer, size);
        // A file that cannot be read to its end makes the archive unusable: its entry is
        // already begun, so the whole archive fails rather than holding part of a chapter.
        return got < 0 ? -static_cast<std::int64_t>(ZipResult::ReadFailed) : got;
    });
}

ZipResult ZipWriter::AddBytes(std::string_view nameUtf8, std::string_view bytes, const ZipTime& time) {
    // Hands out the bytes in pieces no larger than the buffer, consuming the view each time; once
    // it is empty it returns 0, which ends the entry. Empty input gives an entry holding an empty
    // deflate stream.
    return AddStream(nameUtf8, time, [&](char* buffer, std::size_t size) -> std::int64_t {
        const std::size_t n = std::min(size, bytes.size());
        std::memcpy(buffer, bytes.data(), n);
        bytes.remove_prefix(n);
        return static_cast<std::int64_t>(n);
    });
}

// A one-off deflater with the default strategy; its zlib stream is freed when it goes out of
// scope.
DeflatedEntry DeflateEntry(std::string_view bytes, int level) {
    DeflatedEntry entry;
    EntryDeflater(level, Z_DEFAULT_STRATEGY).Deflate(bytes, entry);
    return entry;
}

struct EntryDeflater::Stream {
    z_stream z{};
    bool ok = false;
    // Huffman coding alone is done by our own coder: zlib spends most of its time on the
    // bookkeeping of matches it will never look for.
    bool huffmanOnly = false;
};

EntryDeflater::EntryDeflater(int level, int strategy) : stream_(std::make_unique<Stream>()) {
    // With Huffman only, no zlib stream is set up and ok stays false; Deflate takes the Huffman
    // path before it looks at ok.
    stream_->huffmanOnly = strategy == Z_HUFFMAN_ONLY;
    if (!stream_->huffmanOnly)
        stream_->ok = deflateInit2(&stream_->z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) == Z_OK;
}

EntryDeflater::~EntryDeflater() {
    if (stream_->ok) deflateEnd(&stream_->z);
}

// size and crc always describe the input; ok becomes true only when data holds a complete raw
// deflate stream.
void EntryDeflater::Deflate(std::string_view bytes, DeflatedEntry& entry) {
    entry.size = bytes.size();
    entry.crc = Crc32(bytes);
    entry.ok = false;
    entry.data.clear();
    if (stream_->huffmanOnly) {
        // Over 4 GB the entry could not be stored without zip64, so it is left with ok false.
        if (bytes.size() > kMax32) return;
        AppendHuffmanDeflate(bytes, entry.data);
        entry.ok = true;
        return;
    }
    z_stream& z = stream_->z;
    // deflateReset reuses the stream's buffers for the next entry; the 32-bit check also keeps
    // avail_in from being truncated.
    if (!stream_->ok || bytes.size() > kMax32 || deflateReset(&z) != Z_OK) return;
    // deflateBound is the most deflate can produce for this input, so the single Z_FINISH call has
    // room to reach Z_STREAM_END.
    entry.data.resize(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(entry.data.data());
    z.avail_out = static_cast<uInt>(entry.data.size());
    entry.ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
    entry.data.resize(entry.data.size() - z.avail_out);
}

// Pre-deflated data already carries its crc and sizes, so the header is written final and nothing
// is patched; a failed deflate is refused as WriteFailed.
ZipResult ZipWriter::AddDeflated(std::string_view nameUtf8, const DeflatedEntry& entry, const ZipTime& time) {
    if (failed_ || !entry.ok) return ZipResult::WriteFailed;
    if (entries_.size() >= kMaxEntries || position_ > kMax32) return ZipResult::TooLarge;
    if (entry.size > kMax32 || entry.data.size() > kMax32) return ZipResult::TooLarge;
    ZipEntry e;
    e.name = std::string(nameUtf8);
    e.flags = kUtf8NamesFlag;
    e.method = 8;
    e.crc = entry.crc;
    e.size = entry.size;
    e.compressedSize = entry.data.size();
    e.dosTime = DosTime(time);
    e.dosDate = DosDate(time);
    e.headerOffset = position_;
    if (!Put(LocalHeader(e)) || !Put(entry.data)) return ZipResult::WriteFailed;
    entries_.push_back(std::move(e));
    return ZipResult::Ok;
}

// Method 0: both sizes are the input's size and the crc is computed up front, so, as with
// AddDeflated, no seek is needed.
ZipResult ZipWriter::AddStoredBytes(std::string_view nameUtf8, std::string_view bytes, const ZipTime& time) {
    if (failed_) return ZipResult::WriteFailed;
    if (entries_.size() >= kMaxEntries || position_ > kMax32) return ZipResult::TooLarge;
    if (bytes.size() > kMax32) return ZipResult::TooLarge;
    ZipEntry e;
    e.name = std::string(nameUtf8);
    e.flags = kUtf8NamesFlag;
    e.method = 0;
    e.crc = Crc32(bytes);
    e.size = e.compressedSize = bytes.size();
    e.dosTime = DosTime(time);
    e.dosDate = DosDate(time);
    e.headerOffset = position_;
    if (!Put(LocalHeader(e)) || !Put(bytes)) return ZipResult::WriteFailed;
    entries_.push_back(std::move(e));
    return ZipResult::Ok;
}

// A folder is a stored entry with no data whose name ends in '/'; the slash is added when missing,
// so an empty name becomes "/".
ZipResult ZipWriter::AddFolder(std::string_view nameUtf8, const ZipTime& time) {
    if (failed_) return ZipResult::WriteFailed;
    if (entries_.size() >= kMaxEntries || position_ > kMax32) return ZipResult::TooLarge;
    ZipEntry e;
    e.name = std::string(nameUtf8);
    if (e.name.empty() || e.name.back() != '/') e.name.push_back('/');
    e.flags = kUtf8NamesFlag;
    e.method = 0;
    e.crc = 0;
    e.dosTime = DosTime(time);
    e.dosDate = DosDate(time);
    e.headerOffset = position_;
    if (!Put(LocalHeader(e))) return ZipResult::WriteFailed;
    entries_.push_back(std::move(e));
    return ZipResult::Ok;
}

// The central directory repeats each entry's header fields in the order added, with the attribute
// word chosen by a trailing '/', and the end record then points back at it.
ZipResult ZipWriter::Finish() {
    if (failed_) return ZipResult::WriteFailed;
    const std::uint64_t start = position_;
    std::string cd;
    for (const ZipEntry& e : entries_) {
        const bool folder = !e.name.empty() && e.name.back() == '/';
        Put32(cd, kCentralHeaderSignature);
        Put16(cd, kMadeBy); // the attributes below are DOS attributes, as NTFS hosts keep them
        Put16(cd, kVersion);
        Put16(cd, e.flags);
        Put16(cd, e.method);
        Put16(cd, e.dosTime);
        Put16(cd, e.dosDate);
        Put32(cd, e.crc);
        Put32(cd, static_cast<std::uint32_t>(e.compressedSize));
        Put32(cd, static_cast<std::uint32_t>(e.size));
        Put16(cd, static_cast<std::uint32_t>(e.name.size()));
        Put16(cd, 0); // extra field
        Put16(cd, 0); // comment
        Put16(cd, 0); // disk
        Put16(cd, 0); // internal attributes
        Put32(cd, folder ? kDosFolderAttributes : kDosFileAttributes);
        Put32(cd, static_cast<std::uint32_t>(e.headerOffset));
        cd += e.name;
        // Flushed in pieces, so the buffer stays near 64 KiB however many entries there are.
        if (cd.size() >= kPiece) {
            if (!Put(cd)) return ZipResult::WriteFailed;
            cd.clear();
        }
    }
    if (!Put(cd)) return ZipResult::WriteFailed;
    const std::uint64_t size = position_ - start;
    // The end record stores start and size in 32 bits; they are checked only here because the
    // directory's size is known only after it is written.
    if (start > kMax32 || size > kMax32 || position_ > kMax32) return ZipResult::TooLarge;
    std::string end;
    Put32(end, kEndSignature);
    // Disk numbers, both 0 for a single-disk archive; the two counts that follow, entries on this
    // disk and in total, are therefore equal.
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<std::uint32_t>(entries_.size()));
    Put16(end, static_cast<std::uint32_t>(entries_.size()));
    Put32(end, static_cast<std::uint32_t>(size));
    Put32(end, static_cast<std::uint32_t>(start));
    // Comment length: no archive comment.
    Put16(end, 0);
    return Put(end) ? ZipResult::Ok : ZipResult::WriteFailed;
}

namespace {

// Seeks, then reads until size bytes are in; a read of 0 or an error fails, so a file that ends
// early is never taken as complete.
bool ReadAt(StreamFile& f, std::uint64_t at, char* buffer, std::size_t size) {
    if (!f.Seek(at)) return false;
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t got = f.Read(buffer + done, size - done);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

// Finds the end record in the file's tail, reads the central directory it points to and parses
// count headers from it; any mismatch yields nullopt rather than a partial list.
std::optional<std::vector<ZipEntry>> ReadZipDirectory(GbkView archivePath) {
    const std::optional<FileStamp> stamp = FileStampOf(archivePath);
    StreamFile f;
    if (!stamp || stamp->size < static_cast<std::int64_t>(kEndRecordSize) || !f.OpenRead(archivePath))
        return std::nullopt;
    const std::uint64_t fileSize = static_cast<std::uint64_t>(stamp->size);
    // The end record sits in the last 22 bytes plus a comment of at most 65535.
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEndRecordSize + 0xFFFF));
    std::string buf(tail, '\0');
    if (!ReadAt(f, fileSize - tail, buf.data(), tail)) return std::nullopt;
    std::size_t at = std::string::npos;
    // Scans backwards from tail - 22, the last place a record can start, so the signature nearest
    // the end wins; i-- > 0 stops after offset 0 has been checked.
    for (std::size_t i = tail - kEndRecordSize + 1; i-- > 0;) {
        if (Get32(buf.data() + i) == kEndSignature) {
            at = i;
            break;
        }
    }
    if (at == std::string::npos) return std::nullopt;
    const char* end = buf.data() + at;
    // Fields of the end record: total entries at 10, directory size at 12, directory start at 16.
    const std::size_t count = Get16(end + 10);
    const std::uint64_t cdSize = Get32(end + 12);
    const std::uint64_t cdStart = Get32(end + 16);
    // Both values come from 32-bit fields, so the sum cannot overflow 64 bits.
    if (cdStart + cdSize > fileSize) return std::nullopt;
    std::string cd(static_cast<std::size_t>(cdSize), '\0');
    if (cdSize && !ReadAt(f, cdStart, cd.data(), cd.size())) return std::nullopt;
    std::vector<ZipEntry> entries;
    std::size_t p = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Each header is bounds-checked before its fixed part is read, and again with its variable
        // lengths before the name is copied.
        if (p + kCentralHeaderSize > cd.size() || Get32(cd.data() + p) != kCentralHeaderSignature) return std::nullopt;
        const char* h = cd.data() + p;
        ZipEntry e;
        e.flags = static_cast<std::uint16_t>(Get16(h + 8));
        e.method = static_cast<std::uint16_t>(Get16(h + 10));
        e.dosTime = static_cast<std::uint16_t>(Get16(h + 12));
        e.dosDate = static_cast<std::uint16_t>(Get16(h + 14));
        e.crc = Get32(h + 16);
        e.compressedSize = Get32(h + 20);
        e.size = Get32(h + 24);
        const std::size_t nameLength = Get16(h + 28);
        // The extra field and the comment are only skipped, so their lengths are summed.
        const std::size_t extra = Get16(h + 30) + Get16(h + 32);
        e.headerOffset = Get32(h + 42);
        if (p + kCentralHeaderSize + nameLength + extra > cd.size()) return std::nullopt;
        e.name.assign(h + kCentralHeaderSize, nameLength);
        p += kCentralHeaderSize + nameLength + extra;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<std::string> ReadZipEntry(GbkView archivePath, const ZipEntry& entry) {
    StreamFile f;
    char header[kLocalHeaderSize];
    if (!f.OpenRead(archivePath) || !ReadAt(f, entry.headerOffset, header, sizeof header) ||
        Get32(header) != kLocalHeaderSignature)
        return std::nullopt;
    // Data starts after the local header's own name and extra lengths, at offsets 26 and 28, which
    // may differ from those in the central directory.
    const std::uint64_t dataAt = entry.headerOffset + kLocalHeaderSize + Get16(header + 26) + Get16(header + 28);
    std::string packed(static_cast<std::size_t>(entry.compressedSize), '\0');
    if (!packed.empty() && !ReadAt(f, dataAt, packed.data(), packed.size())) return std::nullopt;
    std::string bytes;
    if (entry.method == 0) {
        bytes = std::move(packed);
    } else if (entry.method == 8) {
        // Inflates in one call into exactly entry.size bytes; whole needs both the end of the
        // stream and a full buffer, so data that is too short or would write more fails.
        bytes.assign(static_cast<std::size_t>(entry.size), '\0');
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
        z.next_in = reinterpret_cast<Bytef*>(packed.data());
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = reinterpret_cast<Bytef*>(bytes.data());
        z.avail_out = static_cast<uInt>(bytes.size());
        const int rc = inflate(&z, Z_FINISH);
        const bool whole = rc == Z_STREAM_END && z.avail_out == 0;
        inflateEnd(&z);
        if (!whole) return std::nullopt;
    } else {
        return std::nullopt;
    }
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    // Stored and inflated bytes alike must match the recorded size and crc.
    if (bytes.size() != entry.size || static_cast<std::uint32_t>(crc) != entry.crc) return std::nullopt;
    return bytes;
}

} // namespace moban
