#pragma once
// The chapter's word count followed through its changes: a keystroke changes a few
// characters, so only the stretch around them is counted again, before and after.
//
// The count of the whole text is the byte counter's steps over its GBK form. Two ASCII
// characters below 0x7F in a row, the first no digit, end a step whatever came before them
// (they cannot be the second byte of a four-byte step, and a step reaching into them ends
// with them), so the count splits into independent pieces at every such pair: a CR LF at
// each line end in practice. A change counts again the piece from the last split point
// before it to the first one after it.
#include <cstddef>
#include <string_view>

#include "editor/word_count.h"

namespace moban {

WordCounts operator+(const WordCounts& a, const WordCounts& b);
WordCounts operator-(const WordCounts& a, const WordCounts& b);

// Where a count may start afresh: the position after two ASCII characters below 0x7F,
// the first no digit. The nearest split point at or before `at` whose pair lies before
// `at` (0 when none), and the nearest one at or after `at` whose pair lies at or after it
// (the text's end when none).
std::size_t SplitPointBefore(std::u16string_view text, std::size_t at);
std::size_t SplitPointAfter(std::u16string_view text, std::size_t at);

class ChapterCount {
public:
    // The count of the whole text, taken afresh.
    void Recount(std::u16string_view text);
    const WordCounts& Counts() const { return counts_; }

    // Before a change that replaces text only inside [first, last) of `text` (what the box
    // holds now): keeps the count of the piece around it.
    void BeforeChange(std::u16string_view text, std::size_t first, std::size_t last);
    // After it: `text` is what the box holds now. Without a BeforeChange since the last
    // change, or when the text has shrunk below what was kept, counts the whole text.
    void AfterChange(std::u16string_view text);
    // The change announced will not come (the box refused it): the next one counts afresh
    // unless announced.
    void Forget() { pending_ = false; }
    bool ChangeAnnounced() const { return pending_; }

private:
    WordCounts counts_;
    bool pending_ = false;
    std::size_t pieceStart_ = 0; // the piece before the change: [pieceStart_, size - pieceTail_)
    std::size_t pieceTail_ = 0;  // characters after the piece, unchanged by the change
    std::size_t sizeBefore_ = 0;
    WordCounts pieceBefore_;
};

} // namespace moban
