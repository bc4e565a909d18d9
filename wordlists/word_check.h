#pragma once
// What a check of a text against the word lists shows and does: the line around each hit,
// how often each word occurs, and the typo fixes.
#include <cstddef>
#include <optional>
#include <vector>

#include "base/gbk.h"
#include "wordlists/word_lists.h"
#include "wordlists/word_matcher.h"

namespace moban {

// The line of a hit, cut to a few characters on either side of it.
struct HitLine {
    std::size_t lineNumber = 0; // 1-based
    GbkString before;           // "…" first when the line goes on further left
    GbkString after;            // "…" last when the line goes on further right
};
// The lines of hits given in text order, in one pass over the text; `around` is how many
// characters to keep on either side.
std::vector<HitLine> HitLines(GbkView text, const std::vector<WordHit>& hits, std::size_t around);

// How many of the hits are of each entry (indexed by entry).
std::vector<int> HitCounts(const std::vector<WordHit>& hits, std::size_t entries);

// The text with every typo hit among hits (in text order) replaced by its fix; other hits
// are left. A hit whose bytes are no longer its word (the text changed since) is left too.
GbkString ApplyFixes(GbkView text, const std::vector<WordHit>& hits, const WordLists& lists);
// The byte range [start, end) that ApplyFixes changes, and what goes there; nullopt when
// no hit is a typo. Replacing only this part keeps the change small for the editor's undo.
struct FixSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    GbkString replacement;
};
std::optional<FixSpan> FixesSpan(GbkView text, const std::vector<WordHit>& hits, const WordLists& lists);

} // namespace moban
