#pragma once
// Before anything is read at start: the data files that an interrupted save left
// missing are put back from complete leftovers, and old leftovers are removed.
#include <cstdint>
#include <vector>

#include "base/gbk.h"

namespace moban {

// The files read at start, relative to <run> ("\配置\a1.ini" ...), GBK.
std::vector<GbkString> StartDataFiles();
// Recovers and cleans each of them (RecoverFile); returns the ones put back, as the
// author sees them: "配置\a1.ini".
std::vector<GbkString> RecoverStartDataFiles(GbkView run, std::int64_t runStart);
// How the author sees a file: below run without "<run>\", elsewhere its full path.
GbkString ShownPath(GbkView run, GbkView path);
// The message that tells the author which files were put back (UTF-8); "" when none.
std::string RecoveryMessage(const std::vector<GbkString>& recovered);

} // namespace moban
