#include "editor/typeset.h"

#include <vector>

namespace moban {

namespace {

constexpr GbkView kFullWidthSpace = "\xA1\xA1";

// A stray CR (one not before LF) at a line's end counts as a space: left there, it would make
// a CR LF of the line end the next time.
bool IsSpaceAt(GbkView text, std::size_t pos, std::size_t len) {
    if (len == 1) return text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r';
    return len == 2 && text.substr(pos, 2) == kFullWidthSpace;
}

bool IsAsciiLatinOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A character of Chinese text, after which half-width punctuation is a typing slip: any
// double- or four-byte character except the full-width space and the full-width Latin
// letters and digits (A3B0..A3B9, A3C1..A3DA, A3E1..A3FA), which belong to Latin runs.
bool IsChineseChar(GbkView ch) {
    if (ch.size() == 4) return true;
    if (ch.size() != 2 || ch == kFullWidthSpace) return false;
    const auto lead = static_cast<unsigned char>(ch[0]);
    const auto trail = static_cast<unsigned char>(ch[1]);
    if (lead != 0xA3) return true;
    const bool fullWidthLatin =
        (trail >= 0xB0 && trail <= 0xB9) || (trail >= 0xC1 && trail <= 0xDA) || (trail >= 0xE1 && trail <= 0xFA);
    return !fullWidthLatin;
}

// The full-width form of , . ? ! : ; in GBK, or "" for any other byte.
GbkView FullWidthOf(char c) {
    switch (c) {
    case ',': return "\xA3\xAC";
    case '.': return "\xA1\xA3";
    case '?': return "\xA3\xBF";
    case '!': return "\xA3\xA1";
    case ':': return "\xA3\xBA";
    case ';': return "\xA3\xBB";
    }
    return {};
}

// The line's content without the spaces at its ends, punctuation turned full-width.
void AppendParagraph(GbkView line, GbkString& out) {
    std::size_t first = line.size();
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t len = CharLengthAt(line, pos);
        if (!IsSpaceAt(line, pos, len)) {
            if (first == line.size()) first = pos;
            end = pos + len;
        }
        pos += len;
    }
    out += kParagraphIndent;
    GbkView previous; // the character before, as it is written out
    for (std::size_t pos = first; pos < end;) {
        const std::size_t len = CharLengthAt(line, pos);
        GbkView ch = line.substr(pos, len);
        if (len == 1) {
            const GbkView wide = FullWidthOf(ch[0]);
            // "..." is an ellipsis, and a dot before a letter or digit is part of a name (百度.com).
            const bool keepDot =
                ch[0] == '.' &&
                ((pos + 1 < end && (line[pos + 1] == '.' || IsAsciiLatinOrDigit(line[pos + 1]))) || previous == ".");
            if (!wide.empty() && !keepDot && IsChineseChar(previous)) ch = wide;
        }
        out += ch;
        previous = ch;
        pos += len;
    }
}

bool IsBlankLine(GbkView line) {
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t len = CharLengthAt(line, pos);
        if (!IsSpaceAt(line, pos, len)) return false;
        pos += len;
    }
    return true;
}

} // namespace

GbkString Typeset(GbkView text, bool blankLineBetween) {
    GbkString out;
    out.reserve(text.size() + text.size() / 8 + 16);
    GbkView pendingEnd; // the line end after the last paragraph written, not yet put out
    bool any = false;
    for (std::size_t start = 0; start < text.size();) {
        // LF is never a trail byte, so a plain byte search finds line ends.
        std::size_t lf = text.find('\n', start);
        const std::size_t next = lf == GbkView::npos ? text.size() : lf + 1;
        std::size_t contentEnd = lf == GbkView::npos ? text.size() : lf;
        if (lf != GbkView::npos && contentEnd > start && text[contentEnd - 1] == '\r') --contentEnd;
        const GbkView line = text.substr(start, contentEnd - start);
        const GbkView lineEnd = text.substr(contentEnd, next - contentEnd);
        start = next;
        if (IsBlankLine(line)) continue;
        if (any) {
            // The paragraph before always had a line end: only the text's last line lacks one.
            out += pendingEnd;
            if (blankLineBetween) out += pendingEnd;
        }
        AppendParagraph(line, out);
        pendingEnd = lineEnd;
        any = true;
    }
    // The text's last paragraph keeps its line end; the empty lines after it go.
    out += pendingEnd;
    return out;
}

} // namespace moban
