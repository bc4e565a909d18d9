#include "export/epub_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/codepage.h"

namespace moban {

namespace {

// Huffman coding alone: Chinese text in UTF-8 gains mostly by the entropy coding of its
// bytes (a few lead bytes, 64 continuation bytes), which this keeps, at three times the speed
// of zlib's fastest level with its string matching.
constexpr int kLevel = 1;
constexpr int kStrategy = Z_HUFFMAN_ONLY;
constexpr unsigned kMaxThreads = 8;
// Entries queued beyond what the helpers have taken before the calling thread takes one itself.
constexpr std::size_t kBacklog = 64;

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr char kUntitled[] = "无题";

constexpr char kContainer[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "<rootfiles>\n"
    "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "</rootfiles>\n"
    "</container>\n";

constexpr char kStylesheet[] = "body { margin: 0 4%; line-height: 1.8; }\n"
                               "h1, h2 { text-align: center; margin: 1.5em 0 1em; }\n"
                               "h1 { font-size: 1.6em; }\n"
                               "h2 { font-size: 1.3em; }\n"
                               "p { text-indent: 2em; margin: 0.4em 0; }\n"
                               "p.author { text-indent: 0; text-align: center; }\n"
                               "nav ol { list-style-type: none; }\n";

// Two 64-bit FNV-1a hashes with different starts, for the 128 bits of the identifier.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Appends UTF-8 text as XML character data.
void AppendEscaped(std::string& out, std::string_view utf8) {
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    const char* run = p;
    auto flush = [&](const char* to) { out.append(run, static_cast<std::size_t>(to - run)); };
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const char* entity = nullptr;
        std::size_t skip = 0;
        if (c == '&') entity = "&amp;";
        else if (c == '<') entity = "&lt;";
        else if (c == '>') entity = "&gt;";
        else if (c == '"') entity = "&quot;";
        else if (c < 0x20 && c != '\t') skip = 1;
        else if (c == 0xEF && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
                 (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE)
            skip = 3; // U+FFFE and U+FFFF are no XML characters
        if (!entity && !skip) {
            ++p;
            continue;
        }
        flush(p);
        if (entity) out += entity;
        p += entity ? 1 : skip;
        run = p;
    }
    flush(end);
}

bool IsSpaceAt(std::string_view s, std::size_t i) { return s[i] == ' ' || s[i] == '\t' || s[i] == '\r'; }
bool IsIdeographicSpaceAt(std::string_view s, std::size_t i) {
    return i + 3 <= s.size() && s.compare(i, 3, "\xE3\x80\x80") == 0;
}

// The line without spaces, tabs and full-width spaces at either end (UTF-8).
std::string_view TrimLine(std::string_view line) {
    for (;;) {
        if (!line.empty() && IsSpaceAt(line, 0)) line.remove_prefix(1);
        else if (IsIdeographicSpaceAt(line, 0)) line.remove_prefix(3);
        else break;
    }
    for (;;) {
        if (!line.empty() && IsSpaceAt(line, line.size() - 1)) line.remove_suffix(1);
        else if (line.size() >= 3 && IsIdeographicSpaceAt(line, line.size() - 3)) line.remove_suffix(3);
        else break;
    }
    return line;
}

// The GBK line without the spaces, tabs, CRs and full-width spaces at its start.
GbkView TrimGbkLineStart(GbkView line) {
    for (;;) {
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t' || line[0] == '\r')) line.remove_prefix(1);
        else if (line.size() >= 2 && line[0] == '\xA1' && line[1] == '\xA1') line.remove_prefix(2);
        else return line;
    }
}

// Cuts the spaces, tabs and full-width spaces at the end of `page` back to `from` (UTF-8).
void TrimUtf8End(std::string& page, std::size_t from) {
    std::size_t end = page.size();
    for (;;) {
        if (end > from && (page[end - 1] == ' ' || page[end - 1] == '\t')) --end;
        else if (end >= from + 3 && page.compare(end - 3, 3, "\xE3\x80\x80") == 0) end -= 3;
        else break;
    }
    page.resize(end);
}

// The name as a heading and a table-of-contents label: one that is only spaces (a new
// chapter's name before the author types one) would leave an empty link.
std::string Label(GbkView name) {
    const std::string utf8 = GbkToUtf8(name);
    std::string label;
    AppendEscaped(label, TrimLine(utf8));
    return label.empty() ? kUntitled : label;
}

std::string PageFileName(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "p%05zu.xhtml", number);
    return name;
}

std::string IsoTime(std::int64_t seconds) {
    const ZipTime t = ZipTimeOf(seconds, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

void AppendPageHead(std::string& out, const std::string& title) {
    out += kXmlHead;
    out += "<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
           "lang=\"zh-CN\" xml:lang=\"zh-CN\">\n"
           "<head>\n<title>";
    out += title;
    out += "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n</head>\n<body>\n";
}

constexpr char kPageEnd[] = "</body>\n</html>\n";

// A chapter's page: its lines become paragraphs, converted and escaped straight from GBK.
void AppendChapterPage(std::string& page, const std::string& label, GbkView text) {
    AppendPageHead(page, label);
    page += "<h2>";
    page += label;
    page += "</h2>\n";
    while (!text.empty()) {
        const std::size_t lf = text.find('\n'); // never a byte of a multi-byte character
        const GbkView line = TrimGbkLineStart(text.substr(0, lf));
        text = lf == GbkView::npos ? GbkView() : text.substr(lf + 1);
        const std::size_t mark = page.size();
        page += "<p>";
        // Control characters (the CR of a CR LF too) are left out, then the end's spaces.
        AppendGbkAsUtf8(line, page, true);
        TrimUtf8End(page, mark + 3);
        // A line of control characters alone leaves nothing to show.
        if (page.size() == mark + 3) page.resize(mark);
        else page += "</p>\n";
    }
    page += kPageEnd;
}

} // namespace

std::string EpubIdentifier(GbkView bookName, GbkView identity) {
    std::string key(bookName);
    key += '\0';
    key += identity;
    std::uint64_t high = Fnv1a(key, 0xcbf29ce484222325ULL);
    std::uint64_t low = Fnv1a(key, 0x84222325cbf29ce4ULL);
    // Version 8 (an identifier of our own making) and the variant of RFC 9562.
    high = (high & ~0xF000ULL) | 0x8000ULL;
    low = (low & ~(3ULL << 62)) | (2ULL << 62);
    char text[64];
    std::snprintf(text, sizeof text, "urn:uuid:%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

std::string XmlText(GbkView text) {
    std::string out;
    AppendEscaped(out, GbkToUtf8(text));
    return out;
}

// An entry on its way into the archive: its bytes, or a chapter still to be made into its page.
struct EpubBookWriter::Pending {
    std::string name; // in the archive
    std::string bytes;
    bool chapter = false;
    std::string label; // the chapter's heading (XML text)
    GbkString text;    // the chapter's text
    DeflatedEntry deflated;
    bool done = false;
};

EpubBookWriter::EpubBookWriter(EpubDetails details) : details_(std::move(details)) {}

EpubBookWriter::~EpubBookWriter() { StopHelpers(); }

void EpubBookWriter::StopHelpers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : helpers_)
        t.join();
    helpers_.clear();
    stopping_ = false;
}

bool EpubBookWriter::DeflateNext(std::unique_lock<std::mutex>& lock, EntryDeflater& deflater, std::string& page) {
    if (taken_ >= queue_.size()) return false;
    Pending& entry = *queue_[taken_++];
    lock.unlock();
    try {
        if (entry.chapter) {
            page.clear();
            AppendChapterPage(page, entry.label, entry.text);
            GbkString().swap(entry.text);
            deflater.Deflate(page, entry.deflated);
        } else {
            deflater.Deflate(entry.bytes, entry.deflated);
        }
    } catch (...) {
        entry.deflated.ok = false; // the archive fails as a whole
    }
    lock.lock();
    entry.done = true;
    deflated_.notify_all();
    return true;
}

void EpubBookWriter::HelperLoop() {
    EntryDeflater deflater(kLevel, kStrategy);
    std::string page;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (!DeflateNext(lock, deflater, page)) work_.wait(lock);
    }
}

void EpubBookWriter::AddDeflated(std::unique_lock<std::mutex>& lock, bool all) {
    while (!queue_.empty()) {
        if (!queue_.front()->done) {
            if (!all) return;
            // What no helper has taken yet this thread deflates itself.
            if (!DeflateNext(lock, *deflater_, page_)) deflated_.wait(lock);
            continue;
        }
        std::unique_ptr<Pending> entry = std::move(queue_.front());
        queue_.pop_front();
        --taken_;
        lock.unlock();
        if (!failed_ && zip_->AddDeflated(entry->name, entry->deflated, time_) != ZipResult::Ok) failed_ = true;
        entry.reset();
        lock.lock();
    }
}

void EpubBookWriter::Queue(std::unique_ptr<Pending> entry) {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(std::move(entry));
    lock.unlock();
    work_.notify_one();
    lock.lock();
    // When the helpers fall behind (or there are none) this thread takes its share.
    while (queue_.size() - taken_ > kBacklog)
        DeflateNext(lock, *deflater_, page_);
    AddDeflated(lock, false);
}

void EpubBookWriter::AddEntry(std::string name, std::string bytes) {
    auto entry = std::make_unique<Pending>();
    entry->name = "OEBPS/" + name;
    entry->bytes = std::move(bytes);
    Queue(std::move(entry));
}

void EpubBookWriter::Begin(GbkView bookName) {
    StopHelpers();
    queue_.clear();
    taken_ = 0;
    sink_ = MemoryZipSink();
    zip_ = std::make_unique<ZipWriter>(sink_, kLevel);
    if (!deflater_) deflater_ = std::make_unique<EntryDeflater>(kLevel, kStrategy);
    time_ = ZipTimeOf(details_.modified, details_.utcOffset);
    failed_ = false;
    toc_.clear();
    title_ = Label(bookName);
    identifier_ = EpubIdentifier(bookName, details_.identity);
    const unsigned processors = std::min(std::thread::hardware_concurrency(), kMaxThreads);
    try {
        for (unsigned i = 1; i < processors; ++i)
            helpers_.emplace_back([this] { HelperLoop(); });
    } catch (...) {
        // With fewer helpers the calling thread does more of the work.
    }
    // Readers know the book by this first entry, which must be stored as it is.
    failed_ = zip_->AddStoredBytes("mimetype", "application/epub+zip", time_) != ZipResult::Ok ||
              zip_->AddBytes("META-INF/container.xml", kContainer, time_) != ZipResult::Ok;
    AddEntry("style.css", kStylesheet);
    std::string page;
    AppendPageHead(page, title_);
    page += "<h1>" + title_ + "</h1>\n";
    const std::string author = XmlText(details_.author);
    if (!author.empty()) page += "<p class=\"author\">" + author + "</p>\n";
    page += kPageEnd;
    AddEntry("title.xhtml", page);
}

void EpubBookWriter::AddPage(const std::string& label, int depth, std::unique_ptr<Pending> page) {
    TocEntry entry{PageFileName(toc_.size() + 1), label, depth};
    page->name = "OEBPS/" + entry.file;
    toc_.push_back(std::move(entry));
    Queue(std::move(page));
}

void EpubBookWriter::AddVolume(const ExportChapter& volume) {
    const std::string label = Label(volume.name);
    auto page = std::make_unique<Pending>();
    AppendPageHead(page->bytes, label);
    page->bytes += "<h1>" + label + "</h1>\n";
    page->bytes += kPageEnd;
    AddPage(label, volume.depth, std::move(page));
}

void EpubBookWriter::AddChapter(const ExportChapter& chapter, GbkView text) {
    const std::string label = Label(chapter.name);
    auto page = std::make_unique<Pending>();
    page->chapter = true;
    page->label = label;
    page->text = GbkString(text);
    AddPage(label, chapter.depth, std::move(page));
}

void EpubBookWriter::Finish() {
    // With no chapter at all the table of contents still needs one entry: the title page.
    std::vector<TocEntry> toc = toc_;
    if (toc.empty()) toc.push_back({"title.xhtml", title_, 1});

    std::string nav;
    AppendPageHead(nav, "目录");
    nav += "<nav epub:type=\"toc\" id=\"toc\">\n<h1>目录</h1>\n<ol>\n";
    std::string navMap;
    int depth = 0; // lists open; the outermost one is
    int maxDepth = 1;
    std::size_t order = 0;
    for (const TocEntry& e : toc) {
        // Entries come in tree order: one deeper than the last opens a list inside the last.
        const int level = std::min(e.depth, depth + 1);
        if (level > depth) {
            if (depth > 0) nav += "\n<ol>\n";
        } else {
            nav += "</li>\n";
            navMap += "</navPoint>\n";
            for (; depth > level; --depth) {
                nav += "</ol>\n</li>\n";
                navMap += "</navPoint>\n";
            }
        }
        depth = level;
        maxDepth = std::max(maxDepth, depth);
        nav += "<li><a href=\"" + e.file + "\">" + e.label + "</a>";
        const std::string number = std::to_string(++order);
        navMap += "<navPoint id=\"n" + number + "\" playOrder=\"" + number + "\"><navLabel><text>" + e.label +
                  "</text></navLabel><content src=\"" + e.file + "\"/>\n";
    }
    for (; depth > 0; --depth) {
        nav += depth > 1 ? "</li>\n</ol>\n" : "</li>\n";
        navMap += "</navPoint>\n";
    }
    nav += "</ol>\n</nav>\n";
    nav += kPageEnd;
    AddEntry("nav.xhtml", nav);

    std::string ncx = kXmlHead;
    ncx += "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"zh-CN\">\n<head>\n";
    ncx += "<meta name=\"dtb:uid\" content=\"" + identifier_ + "\"/>\n";
    ncx += "<meta name=\"dtb:depth\" content=\"" + std::to_string(maxDepth) + "\"/>\n";
    ncx += "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n";
    ncx += "</head>\n<docTitle><text>" + title_ + "</text></docTitle>\n<navMap>\n" + navMap + "</navMap>\n</ncx>\n";
    AddEntry("toc.ncx", ncx);

    std::string opf = kXmlHead;
    opf += "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"bookid\" "
           "xml:lang=\"zh-CN\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    opf += "<dc:identifier id=\"bookid\">" + identifier_ + "</dc:identifier>\n";
    opf += "<dc:title>" + title_ + "</dc:title>\n";
    opf += "<dc:language>zh-CN</dc:language>\n";
    const std::string author = XmlText(details_.author);
    if (!author.empty()) opf += "<dc:creator>" + author + "</dc:creator>\n";
    opf += "<meta property=\"dcterms:modified\">" + IsoTime(details_.modified) + "</meta>\n</metadata>\n";
    opf += "<manifest>\n"
           "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
           "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
           "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n"
           "<item id=\"title\" href=\"title.xhtml\" media-type=\"application/xhtml+xml\"/>\n";
    std::string spine = "<spine toc=\"ncx\">\n<itemref idref=\"title\"/>\n<itemref idref=\"nav\"/>\n";
    for (std::size_t i = 0; i < toc_.size(); ++i) {
        const std::string id = "p" + std::to_string(i + 1);
        opf += "<item id=\"" + id + "\" href=\"" + toc_[i].file + "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"" + id + "\"/>\n";
    }
    opf += "</manifest>\n" + spine + "</spine>\n</package>\n";
    AddEntry("content.opf", opf);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        AddDeflated(lock, true);
    }
    StopHelpers();

    if (!failed_ && zip_->Finish() != ZipResult::Ok) failed_ = true;
    zip_.reset();
}

} // namespace moban
