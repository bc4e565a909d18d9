#include "export/export_settings.h"

#include "base/codepage.h"
#include "base/ini.h"

namespace moban {

namespace {

// No default value could be typed as a name: it tells a missing key from an empty one.
constexpr char kMissing[] = "\n";

} // namespace

ExportSettings ReadExportSettings(GbkView colorIni) {
    ExportSettings settings;
    settings.author = IniReadString(colorIni, Gbk("导出"), Gbk("作者"), "");
    return settings;
}

ExportSettings LoadExportSettings(GbkView colorIni) {
    if (IniReadString(colorIni, Gbk("导出"), Gbk("作者"), kMissing) == kMissing)
        IniWriteString(colorIni, Gbk("导出"), Gbk("作者"), "");
    return ReadExportSettings(colorIni);
}

} // namespace moban
