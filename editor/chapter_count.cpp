/*
 * Keeps a chapter's word count current across edits by recounting only the stretch around each
 * change. BeforeChange picks split points around the changed range, then keeps the piece's start,
 * the number of characters after it and the piece's count. AfterChange finds the same piece in the
 * new text from those two offsets, takes off the old count and adds the new one. Recount counts
 * the whole text and clears the pending flag.
 */
#include "editor/chapter_count.h"

#include "editor/word_count_utf16.h"

namespace moban {

namespace {

constexpr bool EndsStepPair(char16_t first, char16_t second) {
    return first < 0x7F && second < 0x7F && !(first >= u'0' && first <= u'9');
}

} // namespace

WordCounts operator+(const WordCounts& a, const WordCounts& b) {
    WordCounts c;
    c.lowerLetters = a.lowerLetters + b.lowerLetters;
    c.upperLetters = a.upperLetters + b.upperLetters;
    c.digits = a.digits + b.digits;
    c.asciiOthers = a.asciiOthers + b.asciiOthers;
    c.fullWidthSymbols = a.fullWidthSymbols + b.fullWidthSymbols;
    c.hanzi = a.hanzi + b.hanzi;
    return c;
}

WordCounts operator-(const WordCounts& a, const WordCounts& b) {
    WordCounts c;
    c.lowerLetters = a.lowerLetters - b.lowerLetters;
    c.upperLetters = a.upperLetters - b.upperLetters;
    c.digits = a.digits - b.digits;
    c.asciiOthers = a.asciiOthers - b.asciiOthers;
    c.fullWidthSymbols = a.fullWidthSymbols - b.fullWidthSymbols;
    c.hanzi = a.hanzi - b.hanzi;
    return c;
}

// Walks down from min(at, size) and tests the pair just before each p; e.g. "ab中" with at 3: p=3
// tests 'b','中' and fails, then p=2 tests 'a','b' and returns 2.
std::size_t SplitPointBefore(std::u16string_view text, std::size_t at) {
    std::size_t p = at < text.size() ? at : text.size();
    for (; p >= 2; --p) {
        if (EndsStepPair(text[p - 2], text[p - 1])) return p;
    }
    return 0;
}

std::size_t SplitPointAfter(std::u16string_view text, std::size_t at) {
    for (std::size_t p = at + 2; p <= text.size(); ++p) {
        if (EndsStepPair(text[p - 2], text[p - 1])) return p;
    }
    return text.size();
}

void ChapterCount::Recount(std::u16string_view text) {
    counts_ = CountWordsUtf16(text);
    pending_ = false;
}

void ChapterCount::BeforeChange(std::u16string_view text, std::size_t first, std::size_t last) {
    if (last > text.size()) last = text.size();
    if (first > last) first = last;
    pieceStart_ = SplitPointBefore(text, first);
    const std::size_t end = SplitPointAfter(text, last);
    // Kept as a distance from the end, because the text after the change stays the same but moves
    // when the change alters the length.
    pieceTail_ = text.size() - end;
    sizeBefore_ = text.size();
    pieceBefore_ = CountWordsUtf16(text.substr(pieceStart_, end - pieceStart_));
    pending_ = true;
}

void ChapterCount::AfterChange(std::u16string_view text) {
    // A text shorter than start plus tail has no room left for the piece, so its place cannot be
    // found and the whole text is counted.
    if (!pending_ || text.size() < pieceStart_ + pieceTail_) {
        Recount(text);
        return;
    }
    pending_ = false;
    const std::size_t end = text.size() - pieceTail_;
    counts_ = counts_ - pieceBefore_ + CountWordsUtf16(text.substr(pieceStart_, end - pieceStart_));
}

} // namespace moban
