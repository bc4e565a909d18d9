/*
 * Reads the backup folder from color.ini, writes an empty key when the key is absent, and makes
 * the folder absolute against run.
 */
#include "backup/backup_settings.h"

#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"

namespace moban {

GbkString BackupFolder(GbkView run, GbkView colorIni) {
    const GbkString section = Gbk("备份");
    const GbkString key = Gbk("文件夹");
    const GbkString missing = "\x01";
    GbkString folder = IniReadString(colorIni, section, key, missing);
    // A read equal to the default counts as a missing key: the empty key is written, and the
    // default folder follows.
    if (folder == missing) {
        IniWriteString(colorIni, section, key, "");
        folder.clear();
    }
    // Trailing backslashes go, except a lone "\" or a drive root such as "D:\".
    while (EndsWithChar(folder, '\\') && folder.size() > 1 && !EndsWithWhole(folder, ":\\"))
        folder.pop_back();
    if (folder.empty()) return GbkString(run) + Gbk("\\备份");
    // "D:\x", "\\server\x" and (natively) "\tmp\x" stand alone; anything else is below <run>.
    const bool absolute = folder[0] == '\\' || (folder.size() >= 2 && folder[1] == ':');
    // Example: run "D:\书" and "bak" are joined; "E:\bak" stays as it is.
    return absolute ? folder : JoinPath(run, folder);
}

} // namespace moban
