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

// The parent text a top-level entry is written with.
const GbkString kTopLevelParentText;

struct RawEntry {
    GbkString value;
    bool hasParentField = false; // three fields or more
    int declaredParent = kNoItem;
    std::size_t firstCaret = GbkView::npos;
    std::size_t lastCaret = GbkView::npos;
};

RawEntry SplitEntry(GbkString value) {
    RawEntry raw;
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

// Two text fields of this size, two "^" and the longest index still fit in what a read sees.
constexpr std::size_t kFieldLimit = (kIniValueLimit - 2 - 10) / 2;

// A text as one field of an entry can hold it. A multi-byte character cut short at the end
// would take the "^" after it as its trail byte and merge two fields, so its bytes are
// dropped (they are no character); a line end would cut the entry off, so it becomes a
// space; a text too long for the read would cut off the fields after it, so it is cut first.
GbkString FieldText(GbkView text) {
    GbkString field(text);
    for (char& c : field) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    if (field.size() > kFieldLimit) field.resize(kFieldLimit);
    for (;;) {
        const GbkString joined = field + "^";
        std::size_t at = 0;
        std::size_t last = 0;
        while (at < field.size()) {
            last = at;
            at = NextCharPos(joined, at);
        }
        if (at == field.size()) return field;
        field.resize(last);
    }
}

} // namespace

void WriteTreeEntries(IniFile& ini, const LibraryTree& tree, TreeSide side) {
    auto textOf = [&](int i) -> const GbkString& { return side == TreeSide::Texts ? tree.Text(i) : tree.Path(i); };
    const int count = tree.Count();
    for (int i = 0; i < count; ++i) {
        const int parent = tree.Parent(i);
        ini.SetString(ItemsSection(), std::to_string(i),
                      FieldText(textOf(i)) + "^" + FieldText(textOf(parent)) + "^" + std::to_string(parent));
    }
    ini.SetInt(CountSection(), CountKey(), static_cast<long long>(count) + 1);
}

std::vector<TreeFileEntry> ReadTreeEntries(const IniFile& ini) {
    const long long count = ini.GetInt(CountSection(), CountKey(), -99);
    if (count <= 1) return {};
    // The keys the INI reader finds, so every entry counted here is one GetString answers.
    const std::vector<int> keys = ini.IndexKeys(ItemsSection());
    long long highest = -1;
    for (int index : keys) {
        if (index < count - 1) highest = std::max<long long>(highest, index);
    }
    const std::size_t n = static_cast<std::size_t>(
        std::min<long long>({count - 1, highest + 1, static_cast<long long>(ini.LineCount())}));

    std::vector<RawEntry> raw(n);
    for (int index : keys) {
        if (static_cast<std::size_t>(index) < n) {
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
