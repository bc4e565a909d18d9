/*
 * Derives tree names by searching GBK paths for "\" and ".". When a name has no dot, the substring
 * runs to npos and keeps the whole name, so 序言 stays 序言.
 */
#include "library/import_names.h"

namespace moban {

GbkString LastPathComponent(GbkString& path) {
    if (EndsWithChar(path, '\\')) path.pop_back();
    const std::size_t slash = FindLastByteChar(path, '\\');
    // A path without any "\" gives an empty name even when the path itself is not empty.
    if (slash == GbkString::npos) return {};
    return path.substr(slash + 1);
}

GbkString DisplayNameOfTextFile(GbkView fileName) { return GbkString(fileName.substr(0, FindByteChar(fileName, '.'))); }

GbkString FileNameWithoutExtension(GbkView path) {
    const std::size_t slash = FindLastByteChar(path, '\\');
    const GbkView name = slash == GbkView::npos ? path : path.substr(slash + 1);
    return GbkString(name.substr(0, FindLastByteChar(name, '.')));
}

} // namespace moban
