#include "base/ini.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/files.h"

namespace moban {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct Line {
    std::string text; // without its line end
    std::string eol;  // "\r\n", "\n" or "" for a last line without one
};

// Space and tab are below every lead and trail byte, so trimming needs no character stepping.
GbkView Trim(GbkView s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

GbkString NameKey(GbkView name) { return AsciiLower(Trim(name)); }

// A section or key name, or a value, must stay on its line.
GbkView FirstLineOf(GbkView s) {
    std::size_t end = s.find_first_of("\r\n");
    return end == GbkView::npos ? s : s.substr(0, end);
}

// The parsed view of one line.
struct Parsed {
    enum Kind { Other, Header, Key } kind = Other;
    GbkView name;       // section name or key name, trimmed
    std::size_t eq = 0; // position of "=" in a key line
};

Parsed ParseLine(GbkView text) {
    Parsed p;
    GbkView t = Trim(text);
    if (t.empty() || t[0] == ';') return p;
    if (t[0] == '[') {
        std::size_t close = FindLastByteChar(t, ']');
        if (close != GbkView::npos && close > 0) {
            p.kind = Parsed::Header;
            p.name = Trim(t.substr(1, close - 1));
        }
        return p;
    }
    std::size_t eq = FindByteChar(text, '=');
    if (eq == GbkView::npos) return p;
    p.kind = Parsed::Key;
    p.name = Trim(text.substr(0, eq));
    p.eq = eq;
    return p;
}

// The value as the private-profile reader returns it: trimmed, one pair of matching quotes
// removed, cut to what a buffer of kIniValueLimit + 1 bytes holds (never inside a character).
GbkString ReadValue(GbkView raw) {
    GbkView v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    if (v.size() > kIniValueLimit) {
        std::size_t end = 0;
        while (NextCharPos(v, end) <= kIniValueLimit)
            end = NextCharPos(v, end);
        v = v.substr(0, end);
    }
    return GbkString(v);
}

struct Section {
    std::vector<Line> lines; // lines[0] is the header, except in the part before the first section
    std::size_t lastKeyLine = 0;
    std::unordered_map<GbkString, std::size_t> keys; // first occurrence of each name
};

} // namespace

struct IniFile::Impl {
    // sections[0] holds the lines before the first header; its keys belong to no section.
    std::vector<Section> sections{1};
    std::unordered_map<GbkString, std::size_t> index;

    void AddLine(std::string_view text, std::string_view eol, bool firstLine) {
        GbkView parseText = text;
        if (firstLine && parseText.substr(0, kUtf8Bom.size()) == kUtf8Bom) parseText.remove_prefix(kUtf8Bom.size());
        Parsed p = ParseLine(parseText);
        if (p.kind == Parsed::Header) {
            sections.emplace_back();
            index.emplace(NameKey(p.name), sections.size() - 1);
        }
        Section& s = sections.back();
        s.lines.push_back({std::string(text), std::string(eol)});
        if (p.kind == Parsed::Key && sections.size() > 1) {
            s.keys.emplace(NameKey(p.name), s.lines.size() - 1);
            s.lastKeyLine = s.lines.size() - 1;
        }
    }

    const Line* Find(GbkView section, GbkView key) const {
        auto sec = index.find(NameKey(section));
        if (sec == index.end()) return nullptr;
        const Section& s = sections[sec->second];
        auto k = s.keys.find(NameKey(key));
        return k == s.keys.end() ? nullptr : &s.lines[k->second];
    }

    // The last line of the file gets a line end before anything is added after it.
    void EndLastLine() {
        for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
            if (it->lines.empty()) continue;
            if (it->lines.back().eol.empty()) it->lines.back().eol = kCrLf;
            return;
        }
    }
};

IniFile::IniFile() : impl_(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

bool IniFile::Load(GbkView path) {
    std::optional<std::string> bytes = ReadFileBytes(path);
    LoadBytes(bytes ? *bytes : std::string());
    return bytes.has_value();
}

void IniFile::LoadBytes(std::string_view bytes) {
    impl_ = std::make_unique<Impl>();
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) {
            impl_->AddLine(bytes.substr(pos), "", pos == 0);
            break;
        }
        std::size_t textEnd = (nl > pos && bytes[nl - 1] == '\r') ? nl - 1 : nl;
        impl_->AddLine(bytes.substr(pos, textEnd - pos), bytes.substr(textEnd, nl + 1 - textEnd), pos == 0);
        pos = nl + 1;
    }
}

GbkString IniFile::GetString(GbkView section, GbkView key, GbkView defaultValue) const {
    const Line* line = impl_->Find(section, key);
    if (line == nullptr) {
        // The private-profile reader drops a default's trailing blanks and cuts it like a value.
        GbkView d = defaultValue;
        while (!d.empty() && (d.back() == ' ' || d.back() == '\t'))
            d.remove_suffix(1);
        return d.size() > kIniValueLimit ? ReadValue(d) : GbkString(d);
    }
    GbkView text = line->text;
    return ReadValue(text.substr(FindByteChar(text, '=') + 1));
}

int IniFile::GetInt(GbkView section, GbkView key, int defaultValue) const {
    if (impl_->Find(section, key) == nullptr) return defaultValue;
    return ParseDecimal(GetString(section, key, ""));
}

void IniFile::SetString(GbkView section, GbkView key, GbkView value) {
    section = FirstLineOf(section);
    key = FirstLineOf(key);
    value = FirstLineOf(value);
    Impl& d = *impl_;
    auto sec = d.index.find(NameKey(section));
    if (sec == d.index.end()) {
        d.EndLastLine();
        d.AddLine("[" + GbkString(section) + "]", kCrLf, false);
        d.AddLine(GbkString(key) + "=" + GbkString(value), kCrLf, false);
        return;
    }
    Section& s = d.sections[sec->second];
    GbkString name = NameKey(key);
    auto k = s.keys.find(name);
    if (k != s.keys.end()) {
        Line& line = s.lines[k->second];
        // The key as the file spells it stays; only what follows "=" changes.
        line.text.resize(FindByteChar(line.text, '=') + 1);
        line.text.append(value);
        if (line.eol.empty()) line.eol = kCrLf;
        return;
    }
    // A new key goes right after the section's last key (or its header), before any blank
    // lines or comments that close the section.
    std::size_t at = s.lastKeyLine;
    if (s.lines[at].eol.empty()) s.lines[at].eol = kCrLf;
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at + 1),
                   Line{GbkString(key) + "=" + GbkString(value), std::string(kCrLf)});
    s.lastKeyLine = at + 1;
    s.keys.emplace(std::move(name), at + 1);
}

std::vector<int> IniFile::IndexKeys(GbkView section) const {
    std::vector<int> indexes;
    auto sec = impl_->index.find(NameKey(section));
    if (sec == impl_->index.end()) return indexes;
    const Section& s = impl_->sections[sec->second];
    indexes.reserve(s.keys.size());
    for (const auto& [name, line] : s.keys) {
        if (std::optional<int> index = ParseIndexKey(name)) indexes.push_back(*index);
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

std::size_t IniFile::LineCount() const {
    std::size_t lines = 0;
    for (const Section& s : impl_->sections)
        lines += s.lines.size();
    return lines;
}

void IniFile::SetInt(GbkView section, GbkView key, long long value) { SetString(section, key, std::to_string(value)); }

std::string IniFile::ToBytes() const {
    std::size_t total = 0;
    for (const Section& s : impl_->sections) {
        for (const Line& l : s.lines)
            total += l.text.size() + l.eol.size();
    }
    std::string out;
    out.reserve(total);
    for (const Section& s : impl_->sections) {
        for (const Line& l : s.lines) {
            out += l.text;
            out += l.eol;
        }
    }
    return out;
}

bool IniFile::Save(GbkView path) const { return WriteFileAtomic(path, ToBytes()); }

GbkString IniReadString(GbkView file, GbkView section, GbkView key, GbkView defaultValue) {
    IniFile ini;
    ini.Load(file);
    return ini.GetString(section, key, defaultValue);
}

int IniReadInt(GbkView file, GbkView section, GbkView key, int defaultValue) {
    IniFile ini;
    ini.Load(file);
    return ini.GetInt(section, key, defaultValue);
}

bool IniWriteString(GbkView file, GbkView section, GbkView key, GbkView value) {
    IniFile ini;
    // A file that exists but cannot be read must not be replaced by one holding a single key.
    if (!ini.Load(file) && PathExists(file)) return false;
    ini.SetString(section, key, value);
    return ini.Save(file);
}

bool IniWriteInt(GbkView file, GbkView section, GbkView key, long long value) {
    return IniWriteString(file, section, key, std::to_string(value));
}

int ParseDecimal(GbkView text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::optional<int> ParseIndexKey(GbkView key) {
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    long long value = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace moban
