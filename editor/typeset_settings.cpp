/*
 * Reads the two typesetting switches from color.ini, first writing any missing key with its
 * default, so the file shows it for editing.
 */
#include "editor/typeset_settings.h"

#include "base/codepage.h"
#include "base/ini.h"

namespace moban {

namespace {

bool ReadOrWriteDefault(GbkView colorIni, const char* keyUtf8, bool defaultValue) {
    const GbkString section = Gbk("排版");
    const GbkString key = Gbk(keyUtf8);
    // A key counts as missing when its string is empty; on reading, any nonzero integer means on.
    if (IniReadString(colorIni, section, key, "").empty()) IniWriteInt(colorIni, section, key, defaultValue ? 1 : 0);
    return IniReadInt(colorIni, section, key, defaultValue ? 1 : 0) != 0;
}

} // namespace

TypesetSettings LoadTypesetSettings(GbkView colorIni) {
    TypesetSettings settings;
    settings.blankLineBetween = ReadOrWriteDefault(colorIni, "空行", true);
    settings.indentOnEnter = ReadOrWriteDefault(colorIni, "回车自动缩进", false);
    return settings;
}

} // namespace moban
