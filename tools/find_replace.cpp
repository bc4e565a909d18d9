/*
 * Finds and replaces a byte needle in GBK text, taking and returning 1-based byte positions
 * outside and working on 0-based offsets inside. Each search goes through a GbkScanner built over
 * the text. ReplaceFound accepts a remembered position only if it still falls on a character
 * boundary and still matches the needle, and only then hands it to ReplaceAt. ReplaceAll copies
 * the stretches between matches and goes on scanning after each one.
 */
#include "tools/find_replace.h"

#include <algorithm>
#include <string>

#include "base/gbk_search.h"

namespace moban {
namespace {

using Bytes = const unsigned char*;

} // namespace

std::optional<std::size_t> FindNext(GbkView text, std::size_t selStart, std::size_t selLength, GbkView needle,
                                    bool downward, bool ignoreCase) {
    if (needle.empty()) return std::nullopt;
    std::size_t found = GbkView::npos;
    if (downward) {
        // Written as a difference so selStart + selLength cannot overflow; with size 10, selStart
        // 4 and selLength 6 there is no room left and nothing is found.
        if (selStart >= text.size() || selLength >= text.size() - selStart) return std::nullopt;
        found = GbkScanner(text, needle, ignoreCase, text.size()).Next(selStart + selLength);
    } else {
        // The scanner's limit is clamped so a selStart past the end cannot exceed the text size.
        const GbkScanner scanner(text, needle, ignoreCase, std::min(selStart, text.size()));
        // Each step moves on by the length of the match's first character, not the needle, so
        // overlapping matches are visited too and the last one wins.
        for (std::size_t c = scanner.Next(0); c != GbkView::npos; c = scanner.Next(c + scanner.CharLen(c))) {
            found = c;
        }
    }
    if (found == GbkView::npos) return std::nullopt;
    // Offset 4 comes back as position 5.
    return found + 1;
}

GbkString ReplaceAt(GbkView text, std::size_t position, std::size_t length, GbkView replacement) {
    if (position == 0 || position > text.size()) return GbkString(text);
    const std::size_t start = position - 1;
    // The length is cut at the end: size 10, position 8 and length 5 give start 7 and remove 3
    // bytes.
    const std::size_t removed = std::min(length, text.size() - start);
    GbkString out;
    out.reserve(text.size() - removed + replacement.size());
    out.append(text.substr(0, start)).append(replacement).append(text.substr(start + removed));
    return out;
}

std::optional<GbkString> ReplaceFound(GbkView text, std::optional<std::size_t> remembered, GbkView needle,
                                      GbkView replacement, bool ignoreCase) {
    if (!remembered || *remembered == 0 || *remembered > text.size() || needle.empty()) return std::nullopt;
    const std::size_t start = *remembered - 1;
    // The position is accepted only when the boundary scan from byte 0 lands exactly on it, so a
    // position left inside a double-byte character is refused.
    if (ScanBoundaryAtOrAfter(reinterpret_cast<Bytes>(text.data()), text.size(), 0, start) != start)
        return std::nullopt;
    if (!GbkScanner(text, needle, ignoreCase, text.size()).At(start)) return std::nullopt;
    return ReplaceAt(text, *remembered, needle.size(), replacement);
}

GbkString ReplaceAll(GbkView text, GbkView needle, GbkView replacement, bool ignoreCase) {
    if (needle.empty()) return GbkString(text);
    const GbkScanner scanner(text, needle, ignoreCase, text.size());
    GbkString out;
    std::size_t copied = 0;
    // Scanning resumes at copied, past the whole replaced match, so matches never overlap.
    for (std::size_t c = scanner.Next(0); c != GbkView::npos; c = scanner.Next(copied)) {
        // Memory is reserved only once a first match shows that output is needed.
        if (out.empty()) out.reserve(text.size());
        out.append(text.substr(copied, c - copied)).append(replacement);
        copied = c + needle.size();
    }
    // With no match, this appends the whole text.
    out.append(text.substr(copied));
    return out;
}

} // namespace moban
