#include "export/epub_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "base/codepage.h"

namespace moban {

namespace {

// zlib's fastest level: deflate is most of a long book's export, and the faster levels lose
// little on Chinese text, whose gain is mostly the entropy coding of its UTF-8 lead bytes.
constexpr int kLevel = 1;
// Pages deflated together, on up to this many threads.
constexpr std::size_t kBatch = 256;
constexpr unsigned kMaxThreads = 8;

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

EpubBookWriter::EpubBookWriter(EpubDetails details) : details_(std::move(details)) {}

void EpubBookWriter::AddEntry(std::string name, std::string bytes) {
    pending_.emplace_back("OEBPS/" + name, std::move(bytes));
    if (pending_.size() >= kBatch) FlushPending();
}

void EpubBookWriter::FlushPending() {
    std::vector<DeflatedEntry> deflated(pending_.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // Entries are deflated apart, so the archive's bytes are the same however many threads do it.
    auto work = [&] {
        try {
            for (std::size_t i; (i = next++) < pending_.size();)
                deflated[i] = DeflateEntry(pending_[i].second, kLevel);
        } catch (...) {
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    const unsigned processors = std::min(std::thread::hardware_concurrency(), kMaxThreads);
    try {
        for (unsigned i = 1; i < processors && helpers.size() + 1 < pending_.size(); ++i)
            helpers.emplace_back(work);
    } catch (...) {
        // Without more threads the calling one does it all.
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    for (std::size_t i = 0; i < pending_.size() && !failed && !failed_; ++i) {
        if (zip_->AddDeflated(pending_[i].first, deflated[i], time_) != ZipResult::Ok) failed_ = true;
    }
    if (failed) failed_ = true;
    pending_.clear();
}

void EpubBookWriter::Begin(GbkView bookName) {
    sink_ = MemoryZipSink();
    zip_ = std::make_unique<ZipWriter>(sink_, kLevel);
    time_ = ZipTimeOf(details_.modified, details_.utcOffset);
    failed_ = false;
    toc_.clear();
    pending_.clear();
    title_ = Label(bookName);
    identifier_ = EpubIdentifier(bookName, details_.identity);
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

void EpubBookWriter::ExpectBytes(std::size_t bytes) { sink_.Reserve(bytes / 2 + 65536); }

void EpubBookWriter::AddPage(std::string label, int depth, std::string body) {
    TocEntry entry{PageFileName(toc_.size() + 1), std::move(label), depth};
    AddEntry(entry.file, std::move(body));
    toc_.push_back(std::move(entry));
}

void EpubBookWriter::AddVolume(const ExportChapter& volume) {
    const std::string label = Label(volume.name);
    std::string page;
    AppendPageHead(page, label);
    page += "<h1>" + label + "</h1>\n";
    page += kPageEnd;
    AddPage(label, volume.depth, std::move(page));
}

void EpubBookWriter::AddChapter(const ExportChapter& chapter, GbkView text) {
    const std::string label = Label(chapter.name);
    const std::string utf8 = GbkToUtf8(text);
    std::string page;
    page.reserve(utf8.size() + utf8.size() / 8 + 512);
    AppendPageHead(page, label);
    page += "<h2>" + label + "</h2>\n";
    std::string_view rest = utf8;
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        const std::string_view line = TrimLine(rest.substr(0, lf));
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
        const std::size_t mark = page.size();
        page += "<p>";
        AppendEscaped(page, line);
        // A line of control characters alone leaves nothing to show.
        if (page.size() == mark + 3) page.resize(mark);
        else page += "</p>\n";
    }
    page += kPageEnd;
    AddPage(label, chapter.depth, std::move(page));
}

std::string EpubBookWriter::Finish() {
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
    FlushPending();

    if (!failed_ && zip_->Finish() != ZipResult::Ok) failed_ = true;
    zip_.reset();
    return failed_ ? std::string() : sink_.Take();
}

} // namespace moban
