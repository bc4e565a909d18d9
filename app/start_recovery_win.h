#pragma once
#include "base/gbk.h"

namespace moban {

// At start, before the first data file is read: RecoverStartDataFiles, and one plain
// message box listing what was put back.
void RecoverDataFilesAtStart(GbkView run);

} // namespace moban
