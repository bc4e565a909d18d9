#pragma once
// The names an import gives its tree items. All split GBK text by whole characters.
#include "base/gbk.h"

namespace moban {

// The last "\"-separated piece of path, "" when the path holds no "\". A trailing "\"
// is removed first, from the caller's path too, which the folder import uses afterwards:
// D:\小说\第一卷\ gives 第一卷 and leaves D:\小说\第一卷; D:\ gives "" and leaves D:.
GbkString LastPathComponent(GbkString& path);

// A file name up to its first dot: 第一章.txt gives 第一章, "1.2 序章.txt" gives 1.
GbkString DisplayNameOfTextFile(GbkView fileName);

// The path's last component without its extension: D:\文稿\第三章.旧.txt gives 第三章.旧.
GbkString FileNameWithoutExtension(GbkView path);

} // namespace moban
