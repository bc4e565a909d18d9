/*
 * Reads the interval and size cap of the versions from the ini, writing each missing key with its
 * default first, then turns minutes into seconds and megabytes into bytes: the defaults give 600
 * seconds and 524288000 bytes.
 */
#include "versions/version_settings.h"

#include "base/codepage.h"
#include "base/ini.h"

namespace moban {

namespace {

constexpr int kDefaultMinutes = 10;
constexpr int kDefaultMegabytes = 500;

int ReadOrWriteDefault(GbkView colorIni, const char* keyUtf8, int defaultValue, int least) {
    const GbkString section = Gbk("版本");
    const GbkString key = Gbk(keyUtf8);
    // An empty value counts as missing and is overwritten too; a value below `least` is raised to
    // it, so 0 minutes becomes 1.
    if (IniReadString(colorIni, section, key, "").empty()) IniWriteInt(colorIni, section, key, defaultValue);
    const int value = IniReadInt(colorIni, section, key, defaultValue);
    return value < least ? least : value;
}

} // namespace

VersionSettings LoadVersionSettings(GbkView colorIni) {
    VersionSettings settings;
    settings.interval = static_cast<std::int64_t>(ReadOrWriteDefault(colorIni, "间隔分钟", kDefaultMinutes, 1)) * 60;
    settings.capBytes =
        static_cast<std::uint64_t>(ReadOrWriteDefault(colorIni, "上限MB", kDefaultMegabytes, 1)) * 1024 * 1024;
    return settings;
}

} // namespace moban
