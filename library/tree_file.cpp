#include "library/tree_file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/codepage.h"

namespace moban {

namespace {

const GbkString& ItemsSection() {
    static const GbkString name = Gbk("章节");
    return name;
}
const GbkString& CountSection() {
    static const GbkString name = Gbk("次数");
    return name;
}
const GbkString& CountKey() {
    static const GbkString name = Gbk("次数1");
    return name;
}

GbkView TrimBlanks(GbkView text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return text.substr(first, last - first);
}

// An item index key as the writer makes it: decimal digits, no sign, no leading zero.
bool ParseIndexKey(GbkView key, int& index) {
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return false;
    long long value = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 0x7FFFFFFF) return false;
    index = static_cast<int>(value);
    return true;
}

// What the file's lines say about "章节": which index keys it holds, and how many
// lines there are at all (no file holds more entries than lines). IniFile answers
// single keys only, so the keys present are found by walking its bytes.
struct KeyScan {
    std::vector<int> indexes;
    std::size_t lines = 0;
};

KeyScan ScanIndexKeys(std::string_view bytes) {
    KeyScan scan;
    const GbkString wanted = AsciiLower(ItemsSection());
    bool inItems = false;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        GbkView line = TrimBlanks(bytes.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line = TrimBlanks(line.substr(0, line.size() - 1));
        ++scan.lines;
        start = end + 1;
        if (!line.empty() && line[0] == '[') {
            const std::size_t close = FindByteChar(line, ']', 1);
            inItems = close != GbkView::npos && AsciiLower(TrimBlanks(line.substr(1, close - 1))) == wanted;
            continue;
        }
        const std::size_t eq = FindByteChar(line, '=');
        int index = 0;
        if (inItems && eq != GbkView::npos && ParseIndexKey(TrimBlanks(line.substr(0, eq)), index)) {
            scan.indexes.push_back(index);
        }
    }
    return scan;
}

// The parent text a top-level entry is written with.
const GbkString kTopLevelParentText;

struct RawEntry {
    bool present = false;
    GbkString value;
    bool hasParentField = false; // three fields or more
    int declaredParent = kNoItem;
    std::size_t firstCaret = GbkView::npos;
    std::size_t lastCaret = GbkView::npos;
};

RawEntry SplitEntry(GbkString value) {
    RawEntry raw;
    raw.present = true;
    raw.firstCaret = FindByteChar(value, '^');
    raw.lastCaret = FindLastByteChar(value, '^');
    raw.hasParentField = raw.firstCaret != GbkView::npos && raw.lastCaret != raw.firstCaret;
    if (raw.hasParentField) raw.declaredParent = ParseDecimal(GbkView(value).substr(raw.lastCaret + 1));
    raw.value = std::move(value);
    return raw;
}

// Text of an entry with three fields or more: strip "^" + the parent's text from what
// precedes the last "^". When the stored parent text does not match, cut at the last
// "^" instead, which is right whenever the parent's text holds no "^".
GbkString TextBeforeParent(const RawEntry& raw, const GbkString* expectedParentText) {
    GbkView rest = GbkView(raw.value).substr(0, raw.lastCaret);
    if (expectedParentText) {
        const GbkString suffix = "^" + *expectedParentText;
        if (EndsWithWhole(rest, suffix)) return GbkString(rest.substr(0, rest.size() - suffix.size()));
    }
    return GbkString(rest.substr(0, FindLastByteChar(rest, '^')));
}

} // namespace

void WriteTreeEntries(IniFile& ini, const LibraryTree& tree, TreeSide side) {
    auto textOf = [&](int i) -> const GbkString& { return side == TreeSide::Texts ? tree.Text(i) : tree.Path(i); };
    const int count = tree.Count();
    for (int i = 0; i < count; ++i) {
        const int parent = tree.Parent(i);
        ini.SetString(ItemsSection(), std::to_string(i),
                      textOf(i) + "^" + textOf(parent) + "^" + std::to_string(parent));
    }
    ini.SetInt(CountSection(), CountKey(), static_cast<long long>(count) + 1);
}

std::vector<TreeFileEntry> ReadTreeEntries(const IniFile& ini) {
    const long long count = ini.GetInt(CountSection(), CountKey(), -99);
    if (count <= 1) return {};
    const KeyScan scan = ScanIndexKeys(ini.ToBytes());
    long long highest = -1;
    for (int index : scan.indexes) {
        if (index < count - 1) highest = std::max<long long>(highest, index);
    }
    const std::size_t n =
        static_cast<std::size_t>(std::min<long long>({count - 1, highest + 1, static_cast<long long>(scan.lines)}));

    std::vector<RawEntry> raw(n);
    for (int index : scan.indexes) {
        if (static_cast<std::size_t>(index) < n && !raw[index].present) {
            raw[index] = SplitEntry(ini.GetString(ItemsSection(), std::to_string(index), "-99"));
        }
    }

    // An entry whose parent is unknown goes where the next readable entry's parent
    // stays open: under that parent when it comes earlier, else at the top level.
    std::vector<int> wantedParent(n, kNoItem);
    int nextDeclared = kNoItem;
    bool haveNext = false;
    for (std::size_t i = n; i-- > 0;) {
        if (raw[i].hasParentField) {
            wantedParent[i] = raw[i].declaredParent;
            nextDeclared = raw[i].declaredParent;
            haveNext = true;
        } else if (haveNext && nextDeclared >= 0 && static_cast<std::size_t>(nextDeclared) < i) {
            wantedParent[i] = nextDeclared;
        }
    }

    std::vector<TreeFileEntry> entries(n);
    PreOrderSpine spine;
    for (std::size_t i = 0; i < n; ++i) {
        const int parent = spine.Attach(static_cast<int>(i), wantedParent[i]);
        entries[i].parent = parent;
        const RawEntry& r = raw[i];
        if (!r.hasParentField) {
            entries[i].text = r.value.substr(0, r.firstCaret);
            continue;
        }
        const GbkString* expected = nullptr;
        if (parent != kNoItem) {
            expected = &entries[parent].text;
        } else if (r.declaredParent == kNoItem) {
            expected = &kTopLevelParentText;
        }
        entries[i].text = TextBeforeParent(r, expected);
    }
    return entries;
}

LibraryTree JoinTreeSides(std::vector<TreeFileEntry> texts, std::vector<TreeFileEntry> paths) {
    std::vector<LibraryTree::Entry> joined(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        joined[i].text = std::move(texts[i].text);
        if (i < paths.size()) joined[i].path = std::move(paths[i].text);
        joined[i].parent = texts[i].parent;
    }
    return LibraryTree::FromPreOrder(std::move(joined));
}

LibraryTree LoadTreeBytes(std::string_view a1Bytes, std::string_view a2Bytes) {
    IniFile a1;
    a1.LoadBytes(a1Bytes);
    IniFile a2;
    a2.LoadBytes(a2Bytes);
    return JoinTreeSides(ReadTreeEntries(a1), ReadTreeEntries(a2));
}

LibraryTree LoadTreeFiles(GbkView a1File, GbkView a2File) {
    IniFile a1;
    a1.Load(a1File);
    IniFile a2;
    a2.Load(a2File);
    return JoinTreeSides(ReadTreeEntries(a1), ReadTreeEntries(a2));
}

bool SaveTreeFile(GbkView file, const LibraryTree& tree, TreeSide side) {
    IniFile ini;
    ini.Load(file);
    WriteTreeEntries(ini, tree, side);
    return ini.Save(file);
}

} // namespace moban
