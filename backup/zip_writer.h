#pragma once
// A zip archive written one piece at a time: each file is deflated by zlib as it is read,
// so an archive of a library of any size needs only a few buffers of memory. The local
// header is written first and its checksum and sizes filled in once the data is out (the
// archive is a seekable file), so no data descriptors are needed: every reader that
// takes plain zip archives takes these.
//
// Names are UTF-8 with the UTF-8 flag (general purpose bit 11) set. Info-ZIP's unzip and
// Windows Explorer (Windows 10 and later) read such names the same on every system; GBK
// names without the flag only open correctly where the system's code page is 936, and
// characters beyond GBK (stored by the program in their GB18030 four-byte form) have no
// name there at all.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_stream.h"
#include "base/gbk.h"

namespace moban {

// The date and time a zip entry carries (local time, as zip keeps it).
struct ZipTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// Local time of `seconds` since 1970 (UTC) with `utcOffset` seconds east of UTC.
ZipTime ZipTimeOf(std::int64_t seconds, std::int64_t utcOffset);

struct ZipEntry {
    std::string name; // UTF-8, "/" between folders; a folder's name ends in "/"
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t headerOffset = 0;
    std::uint16_t method = 0; // 0 stored, 8 deflated
    std::uint16_t flags = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
};

enum class ZipResult {
    Ok,
    Unreadable,  // the source file could not be opened: nothing was written for it
    ReadFailed,  // the source stopped reading half-way: the archive cannot be finished
    WriteFailed, // the archive could not be written (full disk, read-only folder)
    TooLarge,    // past what a zip archive without zip64 holds (4 GB, 65535 entries)
    Cancelled,
};

// Where an archive's bytes go. The writer goes back to fill in each local header once its
// entry's data is out, so a sink can seek.
class ZipSink {
public:
    virtual ~ZipSink() = default;
    virtual bool Write(std::string_view bytes) = 0;
    virtual bool Seek(std::uint64_t position) = 0;
};

// An archive in memory, whole or a piece at a time: the bytes written since the last
// TakeInto are held, and positions go on counting from the archive's start.
class MemoryZipSink : public ZipSink {
public:
    bool Write(std::string_view bytes) override;
    // Only a position among the bytes still held can be reached.
    bool Seek(std::uint64_t position) override;
    // Moves the bytes held into `into` (emptied first) and goes on in its old memory. Only
    // between entries: a writer going back over an entry's header needs its bytes held.
    void TakeInto(std::string& into);
    std::size_t HeldSize() const { return bytes_.size(); }

private:
    std::string bytes_;
    std::uint64_t taken_ = 0;  // bytes handed out by TakeInto before bytes_
    std::size_t position_ = 0; // within bytes_
};

// One entry's bytes deflated apart from any archive, so that several can be deflated at once
// and added in order afterwards.
struct DeflatedEntry {
    std::string data; // raw deflate
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    bool ok = false;
};
DeflatedEntry DeflateEntry(std::string_view bytes, int level);

// Deflates entries one after another through one zlib stream, reset between them: setting a
// stream up (a quarter of a megabyte, cleared) costs more than deflating a small entry.
// strategy: zlib's (Z_DEFAULT_STRATEGY, Z_HUFFMAN_ONLY, ...). One thread at a time.
class EntryDeflater {
public:
    EntryDeflater(int level, int strategy);
    ~EntryDeflater();
    EntryDeflater(const EntryDeflater&) = delete;
    EntryDeflater& operator=(const EntryDeflater&) = delete;
    // Fills `entry` with bytes deflated; entry.ok false when zlib fails.
    void Deflate(std::string_view bytes, DeflatedEntry& entry);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

class ZipWriter {
public:
    // out: a new, empty file open for writing. level: zlib's compression level.
    explicit ZipWriter(StreamFile& out, int level = 6);
    explicit ZipWriter(ZipSink& out, int level = 6);

    ZipResult AddFolder(std::string_view nameUtf8, const ZipTime& time);
    // Streams the file at sourcePath into the archive. Unreadable (the archive stays
    // usable, without the entry) when the file cannot be opened.
    ZipResult AddFile(std::string_view nameUtf8, GbkView sourcePath, const ZipTime& time,
                      const std::atomic<bool>* cancel = nullptr);
    ZipResult AddBytes(std::string_view nameUtf8, std::string_view bytes, const ZipTime& time);
    ZipResult AddDeflated(std::string_view nameUtf8, const DeflatedEntry& entry, const ZipTime& time);
    // An entry kept as it is, without compression.
    ZipResult AddStoredBytes(std::string_view nameUtf8, std::string_view bytes, const ZipTime& time);
    // The central directory and its end record; the archive is complete after this.
    ZipResult Finish();

    const std::vector<ZipEntry>& Entries() const { return entries_; }
    std::uint64_t Position() const { return position_; }

private:
    template <typename Source> ZipResult AddStream(std::string_view name, const ZipTime& time, Source&& source);
    bool Put(std::string_view bytes);

    class FileSink : public ZipSink {
    public:
        explicit FileSink(StreamFile* file) : file_(file) {}
        bool Write(std::string_view bytes) override { return file_->Write(bytes); }
        bool Seek(std::uint64_t position) override { return file_->Seek(position); }

    private:
        StreamFile* file_;
    };

    FileSink fileSink_{nullptr};
    ZipSink& out_;
    int level_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
    std::vector<ZipEntry> entries_;
};

// The central directory of an archive (nullopt when the file is no zip archive this
// reader understands: one disk, no zip64).
std::optional<std::vector<ZipEntry>> ReadZipDirectory(GbkView archivePath);
// The bytes of one entry, inflated and checked against its CRC; nullopt when they cannot be.
std::optional<std::string> ReadZipEntry(GbkView archivePath, const ZipEntry& entry);

} // namespace moban
