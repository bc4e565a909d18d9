#pragma once
#include <vector>

#include "base/gbk.h"

namespace moban {

// At start, before the first data file is read: RecoverStartDataFiles, and one plain
// message box listing what was put back.
void RecoverDataFilesAtStart(GbkView run);
// The same for the files of a chapter about to be opened (empty paths are skipped).
void RecoverFilesBeforeReading(GbkView run, const std::vector<GbkString>& paths);

} // namespace moban
