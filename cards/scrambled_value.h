#pragma once
// Card and template values in an INI file, scrambled by CardCodec.
//
// A reader sees at most kIniValueLimit characters of a value, three per byte, so one
// key holds at most kScrambledPieceBytes bytes of text. A longer text is kept whole:
// its first piece goes under the key itself (what any reader of the plain format sees)
// and every further piece under key + "_1", key + "_2", ... A piece shorter than the
// maximum ends the text, so a continuation left over from a longer text that was later
// rewritten short by a reader of the plain format is never joined to it.
#include <cstddef>

#include "base/gbk.h"
#include "base/ini.h"

namespace moban {

inline constexpr std::size_t kScrambledPieceBytes = kIniValueLimit / 3;

// The decoded text; "" for a missing or empty key.
GbkString ReadScrambled(const IniFile& ini, GbkView section, GbkView key);
// Writes the encoded text (an empty text as an empty value) and clears continuation
// keys that a longer earlier text left behind.
void WriteScrambled(IniFile& ini, GbkView section, GbkView key, GbkView text);

} // namespace moban
