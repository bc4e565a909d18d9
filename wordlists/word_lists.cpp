/*
 * Builds one WordLists from the bytes of the list files. ListsBuilder takes them one at a time
 * through AddFile: each file is split into lines, UTF-8 lines (marked by a BOM) are converted to
 * GBK, and comments and surrounding spaces are dropped. Each line then becomes an entry, a
 * whitelisted word or a damaged count. An index on the ASCII-lowercased word keeps one entry per
 * word across all files, so the first file fed wins; LoadWordLists and BuildWordLists both sort by
 * name before feeding. Finish must come last: it drops entries matching whitelisted words and
 * hands the lists over.
 */
#include "wordlists/word_lists.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/codepage.h"
#include "base/files.h"
#include "base/gbk_search.h"

namespace moban {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        std::size_t len;
        std::uint32_t min, cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = b & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the line makes the whole line invalid.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms decode below their length's minimum: C0 80 gives cp 0, under 0x80, so it
        // is rejected, while C3 A9 gives 0xE9 and passes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Every byte part of a whole GBK or GB18030 character, and no control character but a tab.
bool IsCleanGbk(GbkView s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = ScanCharLength(p, s.size(), i);
        const unsigned char b = p[i];
        // A lead byte that scanned as a single byte stands alone, without a character's trail
        // bytes.
        if (len == 1 && (b == 0xFF || IsLeadByte(b) || b == 0x7F || (b < 0x20 && b != '\t'))) return false;
        i += len;
    }
    return true;
}

// The front always begins a character, so a plain two-byte compare is enough there. At the end,
// EndsWithWhole is used because the last two bytes need not start a character.
GbkView TrimSpaces(GbkView s) {
    for (;;) {
        if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        else if (s.substr(0, 2) == kFullWidthSpace) s.remove_prefix(2);
        else break;
    }
    for (;;) {
        if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        else if (EndsWithWhole(s, kFullWidthSpace)) s.remove_suffix(2);
        else break;
    }
    return s;
}

GbkString FoldedKey(GbkView word) { return AsciiLower(word); }

// Splits the bytes into lines (LF, CR LF or a lone CR) and hands each to take.
template <typename Take> void ForEachLine(std::string_view bytes, Take take) {
    std::size_t start = 0;
    // The loop runs to i == size so the last line is handed on. Input ending in a newline yields a
    // final empty line, and empty input yields one empty line; both are skipped later as empty
    // entries.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') continue;
        take(bytes.substr(start, i - start));
        // The LF of a CR LF pair is stepped over so it does not produce an extra empty line.
        if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
}

class ListsBuilder {
public:
    void AddFile(GbkView fileName, std::string_view bytes) {
        WordListFileReport report;
        report.name = GbkString(fileName);
        // The whitelist is recognised by name, with ASCII letters compared without case.
        const bool whitelist = AsciiLower(fileName) == AsciiLower(WhitelistFileName());
        const bool utf8 = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
        if (utf8) bytes.remove_prefix(kUtf8Bom.size());
        // The whitelist gets no category; its lines go to AddWhitelisted or count as damaged, so
        // -1 never reaches an entry.
        int category = -1;
        if (!whitelist) {
            category = static_cast<int>(lists_.categories.size());
            // For example, "敏感词.txt" names the category "敏感词".
            lists_.categories.push_back(GbkString(fileName.substr(0, fileName.size() - ExtensionOf(fileName).size())));
            // This records the report's future index in lists_.files, which is pushed at the end
            // of this call. Unreadable files also take slots there, so a category index and its
            // file index can differ.
            categoryReport_.push_back(lists_.files.size());
        }
        ForEachLine(bytes, [&](std::string_view raw) {
            GbkString line;
            if (utf8) {
                // Returning Damaged from the lambda counts the line and moves on to the next one.
                if (!IsUtf8(raw)) return Damaged(report);
                line = Utf8ToGbk(raw);
            } else {
                line = GbkString(raw);
            }
            if (!IsCleanGbk(line)) return Damaged(report);
            GbkView entry = line;
            const std::size_t comment = FindByteChar(entry, '#');
            if (comment != GbkView::npos) entry = entry.substr(0, comment);
            entry = TrimSpaces(entry);
            if (entry.empty()) return;
            const std::size_t at = FindByteChar(entry, '@');
            if (at == GbkView::npos) return whitelist ? AddWhitelisted(entry) : AddEntry(report, entry, {}, category);
            const GbkView wrong = TrimSpaces(entry.substr(0, at));
            const GbkView right = TrimSpaces(entry.substr(at + 1));
            // For example, "在坐@在座" gives the typo 在坐 fixed to 在座. "ab@AB" is damaged because the
            // two sides fold to the same key.
            if (whitelist || wrong.empty() || right.empty() || FindByteChar(right, '@') != GbkView::npos ||
                FoldedKey(wrong) == FoldedKey(right))
                return Damaged(report);
            AddEntry(report, wrong, right, category);
        });
        lists_.damagedLines += report.damaged;
        lists_.files.push_back(std::move(report));
    }

    void AddUnreadable(GbkView fileName) {
        WordListFileReport report;
        report.name = GbkString(fileName);
        report.unreadable = true;
        lists_.files.push_back(std::move(report));
    }

    // Listed words equal to whitelisted ones go now: the whitelist may have come first or last.
    WordLists Finish() {
        if (!whitelisted_.empty()) {
            std::vector<WordEntry> kept;
            for (WordEntry& e : lists_.entries) {
                // The report of the entry's category file loses the count it gained, so reported
                // counts leave whitelisted words out.
                if (whitelisted_.count(FoldedKey(e.word))) --lists_.files[categoryReport_[e.category]].entries;
                else kept.push_back(std::move(e));
            }
            lists_.entries = std::move(kept);
        }
        return std::move(lists_);
    }

private:
    static void Damaged(WordListFileReport& report) { ++report.damaged; }

    void AddWhitelisted(GbkView word) {
        // A repeated whitelist word is stored once, in its first spelling.
        if (whitelisted_.insert(FoldedKey(word)).second) lists_.whitelist.push_back(GbkString(word));
    }

    void AddEntry(WordListFileReport& report, GbkView word, GbkView fix, int category) {
        // The map is keyed by the folded word and holds the entry's position; emplace inserts only
        // when the key is new.
        const auto [it, added] = index_.emplace(FoldedKey(word), lists_.entries.size());
        if (added) {
            lists_.entries.push_back({GbkString(word), GbkString(fix), category});
            ++report.entries;
            return;
        }
        WordEntry& kept = lists_.entries[it->second];
        // A kept typo stays as it is, and a repeated plain word changes nothing. A plain entry met
        // again as a typo takes the new fix and category but keeps its first spelling and its
        // original file's count.
        if (kept.IsTypo() || fix.empty()) return;
        kept.fix = GbkString(fix);
        kept.category = category;
    }

    WordLists lists_;
    std::unordered_map<GbkString, std::size_t> index_;
    std::unordered_set<GbkString> whitelisted_;
    std::vector<std::size_t> categoryReport_; // each category's file among lists_.files
};

} // namespace

GbkString WordListFolder(GbkView run) { return GbkString(run) + Gbk("\\配置\\词库"); }
GbkString WhitelistFileName() { return Gbk("白名单.txt"); }
GbkString ExampleFileName() { return Gbk("词库说明.txt"); }

std::string ExampleFileText() {
    return Gbk("# 词库说明：这个文件只有说明，不含任何词。\r\n"
               "# 本文件夹里的每个 .txt 文件是一类词，文件名就是类别，比如“敏感词.txt”“错别字.txt”。\r\n"
               "# 每行写一个词。# 后面的字是注释，不算词。\r\n"
               "# 错别字写成“错词@正词”，比如：在坐@在座。检查时可以一键改正。\r\n"
               "# 白名单.txt 里的词从不报出，比如把常用词放进去，免得被别的词表误报。\r\n"
               "# 文件用 GBK（ANSI）或带 BOM 的 UTF-8 保存。看不懂的行会跳过，并在检查结果里说明有几行。\r\n"
               "# 写好后在主菜单选“检查”。\r\n");
}

bool EnsureWordListFolder(GbkView run) {
    const GbkString folder = WordListFolder(run);
    if (FolderExists(folder)) return true;
    // A negative result from CreateDirectoryPath means the folder could not be made; an existing
    // folder returns earlier without writing the example.
    if (CreateDirectoryPath(folder) < 0) return false;
    return WriteFileAtomic(JoinPath(folder, ExampleFileName()), ExampleFileText());
}

WordLists BuildWordLists(std::vector<WordListSource> files) {
    // Sorting by byte order of the names fixes the category order and decides which file keeps a
    // repeated word.
    std::sort(files.begin(), files.end(),
              [](const WordListSource& a, const WordListSource& b) { return a.fileName < b.fileName; });
    ListsBuilder builder;
    for (const WordListSource& f : files)
        builder.AddFile(f.fileName, f.bytes);
    return builder.Finish();
}

WordLists LoadWordLists(GbkView folder) {
    std::vector<GbkString> names = FindTextFiles(folder);
    std::sort(names.begin(), names.end());
    ListsBuilder builder;
    for (const GbkString& name : names) {
        const std::optional<std::string> bytes = ReadFileBytes(JoinPath(folder, name));
        if (bytes) builder.AddFile(name, *bytes);
        else builder.AddUnreadable(name);
    }
    return builder.Finish();
}

} // namespace moban
