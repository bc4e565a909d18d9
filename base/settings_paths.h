/*
 * Builds each settings path by appending a fixed backslash-led suffix to run, so run is expected
 * without a trailing separator; every file but the help document lies in the folder ConfigFolder
 * returns.
 */
#pragma once
// The settings files below the program's folder.
#include "base/codepage.h"
#include "base/gbk.h"

namespace moban {

inline GbkString ConfigFolder(GbkView run) { return GbkString(run) + Gbk("\\配置"); }
inline GbkString ColorIniPath(GbkView run) { return GbkString(run) + Gbk("\\配置\\color.ini"); }
inline GbkString ChapterTreeFile(GbkView run) { return GbkString(run) + Gbk("\\配置\\a1.ini"); }
inline GbkString PathTreeFile(GbkView run) { return GbkString(run) + Gbk("\\配置\\a2.ini"); }
inline GbkString BackgroundPictureFile(GbkView run) { return GbkString(run) + Gbk("\\配置\\beijing.jpg"); }
inline GbkString HelpDocumentFile(GbkView run) { return GbkString(run) + Gbk("\\帮助.mht"); }

} // namespace moban
