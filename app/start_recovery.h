#pragma once
// Before anything is read at start: the data files that an interrupted save left
// missing are put back from complete leftovers, and old leftovers are removed.
#include <cstdint>
#include <vector>

#include "base/gbk.h"

namespace moban {

// The files read at start, relative to <run> ("\配置\a1.ini" ...), GBK.
std::vector<GbkString> StartDataFiles();
// Recovers and cleans each of them (RecoverFile); returns the relative paths that were put back.
std::vector<GbkString> RecoverStartDataFiles(GbkView run, std::int64_t runStart);
// The message that tells the author which files were put back (UTF-8); "" when none.
std::string RecoveryMessage(const std::vector<GbkString>& recovered);

} // namespace moban
