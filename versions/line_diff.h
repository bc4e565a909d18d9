#pragma once
// The difference between two texts of a chapter, line by line (Myers' O(ND) algorithm),
// with the changed characters marked inside each changed line. Lines end at LF; a CR
// before it is not part of the line. Characters are whole GBK characters (1, 2 or 4
// bytes): a trail byte that looks like ASCII is never compared on its own.
//
// The work is bounded: past a budget of comparisons the rest of the texts is compared
// coarsely (whole blocks removed and added), so two long texts that share little never
// hold the window up. A coarse result says so.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/gbk.h"

namespace moban {

struct ByteSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const ByteSpan&) const = default;
};

enum class DiffLineKind : std::uint8_t {
    Same,    // in both texts
    Removed, // only in the old text
    Added,   // only in the new text
};

struct DiffLine {
    DiffLineKind kind = DiffLineKind::Same;
    std::size_t oldLine = 0; // 0-based line number in the old text (Same, Removed)
    std::size_t newLine = 0; // 0-based line number in the new text (Same, Added)
    ByteSpan text;           // the line without its end: in the new text for Same and Added, the old for Removed
    // A removed line and the added line that took its place are paired; the characters
    // that differ between them are marked here, as byte spans within the line.
    bool paired = false;
    std::vector<ByteSpan> changed;
};

struct LineDiff {
    std::vector<DiffLine> lines; // every line of both texts, in reading order
    std::size_t removed = 0;     // lines only in the old text
    std::size_t added = 0;       // lines only in the new text
    bool coarse = false;         // the budget ran out: part of it compares whole blocks
    bool Equal() const { return removed == 0 && added == 0; }
};

struct DiffLimits {
    // Comparisons of lines (about a nanosecond each) before the rest goes coarse.
    std::uint64_t lineBudget = 20'000'000;
    // Comparisons of characters for all the changed lines together.
    std::uint64_t charBudget = 10'000'000;
    // The furthest a single pass of the algorithm goes: its memory grows with the square.
    std::size_t maxEdits = 2000;
};

LineDiff DiffLines(GbkView oldText, GbkView newText, const DiffLimits& limits = {});

// The bytes of a line of the diff.
inline GbkView DiffLineText(const DiffLine& line, GbkView oldText, GbkView newText) {
    return (line.kind == DiffLineKind::Removed ? oldText : newText).substr(line.text.start, line.text.length);
}

// The marks inside a pair of lines alone: the spans of each line's characters that the
// other lacks. Bounded by `budget` comparisons; past it, or when the lines share less than
// a quarter of their characters, the middle between the common start and end is marked whole.
struct CharDiff {
    std::vector<ByteSpan> oldChanged;
    std::vector<ByteSpan> newChanged;
};
CharDiff DiffChars(GbkView oldLine, GbkView newLine, std::uint64_t& budget, std::size_t maxEdits = 2000);

} // namespace moban
