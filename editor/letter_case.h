#pragma once
// The case modes of the chapter text: how the letters the author types are converted.
#include <string>

namespace moban {

enum class LetterCase { None, Lower, Upper };

// The mode of an entry of the case combo ("无", "大写→小写", "小写→大写"); None for any other.
LetterCase LetterCaseFromEntry(int entry);

// Only the Latin letters A-Z and a-z change. Full-width letters and the letters of other
// scripts keep their form: in a Chinese text they are written that way on purpose.
wchar_t ConvertLetter(wchar_t c, LetterCase mode);
void ConvertLetters(std::wstring& text, LetterCase mode);

} // namespace moban
