#pragma once
// Files dropped on a window (WM_DROPFILES).
#include <windows.h>
#include <shellapi.h>

#include <functional>

#include "base/gbk.h"

namespace moban {

// Calls onPath with the GBK path of every file of a drop, then releases the drop.
void OnFilesDropped(HDROP drop, const std::function<void(const GbkString&)>& onPath);

} // namespace moban
