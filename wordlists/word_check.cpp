/*
 * Cuts out the line around each word-list hit, counts hits per entry, and builds typo fixes, all
 * in GBK bytes. HitLines makes one forward pass, so its hits must come in text order. FixesSpan
 * gathers every typo hit whose word is still at its offset into one replacement range. ApplyFixes
 * splices that range into a copy of the text.
 */
#include "wordlists/word_check.h"

#include "base/codepage.h"
#include "base/gbk_search.h"

namespace moban {

namespace {

// The hit still names its word when its bytes fit in the text, have the word's length, and equal
// it with ASCII letters compared in lower case.
bool StillThere(GbkView text, const WordHit& hit, const WordEntry& entry) {
    return hit.offset + hit.length <= text.size() && hit.length == entry.word.size() &&
           AsciiLower(text.substr(hit.offset, hit.length)) == AsciiLower(entry.word);
}

// An entry index outside the lists counts as no typo, so a stale hit is skipped rather than read
// out of range.
bool IsTypoHit(GbkView text, const WordHit& hit, const WordLists& lists) {
    return hit.entry >= 0 && static_cast<std::size_t>(hit.entry) < lists.entries.size() &&
           lists.entries[hit.entry].IsTypo() && StillThere(text, hit, lists.entries[hit.entry]);
}

} // namespace

std::vector<HitLine> HitLines(GbkView text, const std::vector<WordHit>& hits, std::size_t around) {
    std::vector<HitLine> lines;
    lines.reserve(hits.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const GbkString ellipsis = Gbk("…");
    // One walk over the characters: the line so far, and where its last `around` characters start.
    std::size_t line = 1, lineStart = 0, at = 0;
    // A ring of around + 1 start offsets of the line's latest characters. Example, around 12: with
    // 20 characters walked, slot (20 - 12) % 13 = 8 still holds where the twelfth character back
    // starts.
    std::vector<std::size_t> recent(around + 1, 0);
    std::size_t seen = 0; // characters of the line walked so far
    for (const WordHit& hit : hits) {
        // `at` only moves forward, so the line number and ring are correct only for hits in text
        // order.
        while (at < hit.offset && at < n) {
            if (text[at] == '\n') {
                ++line;
                lineStart = at + 1;
                seen = 0;
                ++at;
                continue;
            }
            // Records where this character starts before stepping over all of its bytes, so a cut
            // never splits a double-byte character.
            recent[seen++ % recent.size()] = at;
            at += ScanCharLength(s, n, at);
        }
        HitLine h;
        h.lineNumber = line;
        // With no more than `around` characters before the hit, the text is kept from the line
        // start and no ellipsis is added.
        const std::size_t from = seen > around ? recent[(seen - around) % recent.size()] : lineStart;
        std::size_t keepFrom = from;
        // Skips a line-end byte at the start of the window, so before holds only this line's text.
        while (keepFrom < hit.offset && (text[keepFrom] == '\r' || text[keepFrom] == '\n'))
            ++keepFrom;
        h.before = (seen > around ? ellipsis : GbkString()) + GbkString(text.substr(keepFrom, hit.offset - keepFrom));
        const std::size_t end = std::min(n, hit.offset + hit.length);
        std::size_t to = end;
        // Takes up to `around` whole characters after the hit, stopping early at a CR, an LF or
        // the end of the text.
        for (std::size_t taken = 0; to < n && text[to] != '\r' && text[to] != '\n' && taken < around; ++taken)
            to += ScanCharLength(s, n, to);
        const bool more = to < n && text[to] != '\r' && text[to] != '\n';
        h.after = GbkString(text.substr(end, to - end)) + (more ? ellipsis : GbkString());
        // Tabs would push the list's text out of line.
        for (GbkString* part : {&h.before, &h.after})
            for (char& c : *part)
                if (c == '\t') c = ' ';
        lines.push_back(std::move(h));
    }
    return lines;
}

std::vector<int> HitCounts(const std::vector<WordHit>& hits, std::size_t entries) {
    // Hits whose entry is negative or not below `entries` are not counted.
    std::vector<int> counts(entries, 0);
    for (const WordHit& hit : hits)
        if (hit.entry >= 0 && static_cast<std::size_t>(hit.entry) < entries) ++counts[hit.entry];
    return counts;
}

std::optional<FixSpan> FixesSpan(GbkView text, const std::vector<WordHit>& hits, const WordLists& lists) {
    std::optional<FixSpan> span;
    std::size_t copied = 0;
    for (const WordHit& hit : hits) {
        // A hit starting inside the last replaced word is skipped, so two fixes never overlap.
        if (hit.offset < copied || !IsTypoHit(text, hit, lists)) continue;
        if (!span) {
            // The span begins at the first typo hit; bytes before it stay out of the replacement.
            span = FixSpan{hit.offset, hit.offset, {}};
            copied = hit.offset;
        }
        // Copies the unchanged bytes between the previous fix and this one. Example: in "abXcdYe"
        // with typos X at 2 and Y at 5, the span is [2, 6) and the replacement is fix(X) + "cd" +
        // fix(Y).
        span->replacement.append(text.substr(copied, hit.offset - copied));
        span->replacement += lists.entries[hit.entry].fix;
        copied = hit.offset + hit.length;
        span->end = copied;
    }
    return span;
}

GbkString ApplyFixes(GbkView text, const std::vector<WordHit>& hits, const WordLists& lists) {
    const std::optional<FixSpan> span = FixesSpan(text, hits, lists);
    if (!span) return GbkString(text);
    return GbkString(text.substr(0, span->start)) + span->replacement + GbkString(text.substr(span->end));
}

} // namespace moban
