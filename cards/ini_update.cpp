/*
 * Runs one load, change and save cycle on an INI file; when change returns false nothing is saved.
 */
#include "cards/ini_update.h"

#include "base/files.h"

namespace moban {

bool UpdateIniFile(GbkView path, const std::function<bool(IniFile&)>& change) {
    IniFile ini;
    if (!ini.Load(path) && PathExists(path)) return false;
    if (!change(ini)) return false;
    CreateDirectoryPath(ParentFolder(path));
    return ini.Save(path);
}

} // namespace moban
