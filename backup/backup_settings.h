#pragma once
// Where the library's backups go: color.ini, section "备份", key "文件夹". Empty (the
// default, written when the key is missing so the author finds it) is <run>\备份; a
// relative folder is taken below <run>.
#include "base/gbk.h"

namespace moban {

GbkString BackupFolder(GbkView run, GbkView colorIni);

} // namespace moban
