#pragma once
// A line diff as rich text for a read-only rich edit box: the changed lines with a few
// unchanged ones around them, lines only in the old text in red with "－", lines only in
// the new text in green with "＋", the changed characters inside them bold, underlined
// and shaded, and a grey "……" line with the line number where unchanged lines are left out.
#include <cstddef>
#include <string>

#include "base/gbk.h"
#include "versions/line_diff.h"

namespace moban {

struct DiffRtfOptions {
    std::size_t context = 2;         // unchanged lines shown before and after a change
    std::size_t maxLines = 5000;     // lines shown at most; the rest is summed up in a line
    std::size_t maxLineChars = 4000; // characters of one line shown at most
    // Bytes of text shown at most: a rich edit takes long to lay out megabytes.
    std::size_t maxBytes = 400 * 1024;
};

// RTF (7-bit, characters as \u escapes). The texts are those the diff was made of.
std::string DiffAsRtf(const LineDiff& diff, GbkView oldText, GbkView newText, const DiffRtfOptions& options = {});

} // namespace moban
