/*
 * Turns a LineDiff into one RTF document: a fixed header with the font and colour tables, then
 * each shown line as a coloured prefix, its text with the changed spans in shaded groups, and a
 * paragraph end. DiffAsRtf first marks the lines that lie near a change, then walks the lines in
 * order. It folds each run of hidden lines into one grey note and stops with a summary note once
 * the line or byte limit is reached. Every character passes through PutUtf16, which keeps the
 * output 7-bit.
 */
#include "versions/diff_rtf.h"

#include <algorithm>
#include <vector>

#include "base/codepage.h"

namespace moban {

namespace {

// The colour table's entries, 1-based as \cf and \highlight count them.
// 1 ink, 2 removed, 3 added, 4 grey notes; 5 and 6 shade the changed characters.
constexpr int kRemovedShade = 5, kAddedShade = 6;
constexpr char kHeader[] = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                           "{\\colortbl;\\red34\\green34\\blue34;\\red176\\green0\\blue0;\\red0\\green112\\blue0;"
                           "\\red128\\green128\\blue128;\\red255\\green205\\blue205;\\red196\\green240\\blue196;}"
                           "\\f0\\fs20\\cf1 ";

void PutUtf16(std::string& rtf, std::u16string_view text) {
    for (char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            rtf += '\\';
            rtf += static_cast<char>(c);
        } else if (c == u'\t') {
            rtf += "\\tab ";
        } else if (c >= 0x20 && c < 0x7F) {
            rtf += static_cast<char>(c);
        } else if (c < 0x20) {
            rtf += ' '; // a stray control character (a lone CR) shows as a space
        } else {
            rtf += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
        }
    }
}

void PutText(std::string& rtf, GbkView text) { PutUtf16(rtf, GbkToUtf16(text)); }

// The line cut to at most maxChars characters, on a character boundary.
std::size_t CutAt(GbkView line, std::size_t maxChars) {
    // Steps by whole characters with NextCharPos, so the cut never splits a multi-byte character;
    // a line shorter than maxChars gives its full size.
    std::size_t pos = 0;
    for (std::size_t n = 0; pos < line.size() && n < maxChars; ++n)
        pos = NextCharPos(line, pos);
    return pos;
}

// Returns the bytes of the line it showed.
std::size_t PutLine(std::string& rtf, const DiffLine& line, GbkView text, const DiffRtfOptions& options) {
    const std::size_t end = CutAt(text, options.maxLineChars);
    switch (line.kind) {
    case DiffLineKind::Same:
        rtf += "\\cf1 ";
        PutText(rtf, Gbk("　"));
        break;
    case DiffLineKind::Removed:
        rtf += "\\cf2 ";
        PutText(rtf, Gbk("－"));
        break;
    case DiffLineKind::Added:
        rtf += "\\cf3 ";
        PutText(rtf, Gbk("＋"));
        break;
    }
    const int shade = line.kind == DiffLineKind::Removed ? kRemovedShade : kAddedShade;
    std::size_t at = 0;
    // Relies on the spans being ascending and disjoint, as the line diff builds them. A span past
    // the cut stops the loop, and one that crosses the cut is clipped: with end 10, a span {8,5}
    // shows only bytes 8 to 10, and the ellipsis follows.
    for (const ByteSpan& span : line.changed) {
        if (span.start >= end) break;
        PutText(rtf, text.substr(at, span.start - at));
        rtf += "{\\b\\ul\\highlight" + std::to_string(shade) + " ";
        PutText(rtf, text.substr(span.start, std::min(span.length, end - span.start)));
        rtf += "}";
        at = std::min(span.start + span.length, end);
    }
    PutText(rtf, text.substr(at, end - at));
    if (end < text.size()) PutText(rtf, Gbk("……"));
    rtf += "\\par\n";
    return end;
}

void PutNote(std::string& rtf, const std::string& utf8) {
    rtf += "\\cf4 ";
    PutUtf16(rtf, Utf8ToUtf16(utf8));
    rtf += "\\cf1\\par\n";
}

} // namespace

std::string DiffAsRtf(const LineDiff& diff, GbkView oldText, GbkView newText, const DiffRtfOptions& options) {
    std::string rtf = kHeader;
    const std::vector<DiffLine>& lines = diff.lines;
    // Which lines show: every changed one and `context` lines either side of it.
    std::vector<bool> shown(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == DiffLineKind::Same) continue;
        const std::size_t from = i >= options.context ? i - options.context : 0;
        const std::size_t to = std::min(lines.size(), i + options.context + 1);
        std::fill(shown.begin() + static_cast<std::ptrdiff_t>(from), shown.begin() + static_cast<std::ptrdiff_t>(to),
                  true);
    }
    std::size_t put = 0, bytes = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!shown[i]) {
            const std::size_t gapStart = i;
            while (i < lines.size() && !shown[i])
                ++i;
            // The gap names the new text's lines it leaves out, as the author counts them.
            PutNote(rtf, "…… 相同的 " + std::to_string(i - gapStart) + " 行（第 " +
                             std::to_string(lines[gapStart].newLine + 1) + " 行起）……");
            // A hidden run that reaches the last line leaves nothing after its note.
            if (i == lines.size()) break;
        }
        // Checked before each line against the GBK bytes of the text shown, not the RTF, so the
        // last line put may pass maxBytes by one cut line; gap notes count toward neither limit.
        if (put == options.maxLines || bytes >= options.maxBytes) {
            std::size_t left = 0;
            for (std::size_t j = i; j < lines.size(); ++j)
                left += lines[j].kind != DiffLineKind::Same;
            PutNote(rtf, "…… 后面还有 " + std::to_string(left) + " 行不同，这里不再列出 ……");
            break;
        }
        bytes += PutLine(rtf, lines[i], DiffLineText(lines[i], oldText, newText), options);
        ++put;
    }
    rtf += "}";
    return rtf;
}

} // namespace moban
