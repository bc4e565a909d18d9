/*
 * Maps an entry of the case combo to a mode and converts only A-Z or a-z by the fixed distance
 * between 'a' and 'A'.
 */
#include "editor/letter_case.h"

namespace moban {

LetterCase LetterCaseFromEntry(int entry) {
    switch (entry) {
    case 1: return LetterCase::Lower;
    case 2: return LetterCase::Upper;
    default: return LetterCase::None;
    }
}

wchar_t ConvertLetter(wchar_t c, LetterCase mode) {
    constexpr wchar_t kCaseDistance = L'a' - L'A';
    // Example: 'Q' under Lower becomes 'Q' + 32 = 'q'; '5' or a Chinese character is returned
    // unchanged.
    if (mode == LetterCase::Lower && c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + kCaseDistance);
    if (mode == LetterCase::Upper && c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - kCaseDistance);
    return c;
}

void ConvertLetters(std::wstring& text, LetterCase mode) {
    if (mode == LetterCase::None) return;
    for (wchar_t& c : text)
        c = ConvertLetter(c, mode);
}

} // namespace moban
