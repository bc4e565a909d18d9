#pragma once
// Read-modify-write of one INI file, whole and atomic.
#include <functional>

#include "base/gbk.h"
#include "base/ini.h"

namespace moban {

// Loads the file (a missing file is empty), lets change edit it and saves it, creating
// the missing folders before it. A file that exists but cannot be read is left alone,
// since saving the empty reading would wipe it. False when nothing was saved.
bool UpdateIniFile(GbkView path, const std::function<bool(IniFile&)>& change);

} // namespace moban
