#pragma once
// The word count read straight from the edit box's UTF-16 text, so a keystroke in a
// chapter of several megabytes need not convert the whole chapter to GBK first.
#include <string_view>

#include "editor/word_count.h"

namespace moban {

// Exactly CountWords(Utf16ToGbk(text)) for every input: characters GBK lacks count once
// as hanzi (their four-byte form), a surrogate pair is one character, and a lone surrogate
// counts as the replacement character it converts to. A character whose GBK form is a
// single byte of 127 or more (U+007F, the euro sign) makes the byte counter step into
// the next character; from there the text is converted until the two line up again.
WordCounts CountWordsUtf16(std::u16string_view text);

#ifdef _WIN32
inline WordCounts CountWordsUtf16(std::wstring_view text) {
    return CountWordsUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}
#endif

} // namespace moban
