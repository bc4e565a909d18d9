#pragma once
// The export's settings in color.ini, section "导出": "作者", the author's name an EPUB
// book carries ("" for none).
#include "base/gbk.h"

namespace moban {

struct ExportSettings {
    GbkString author;
};

// The settings; a missing key is written with its default, so the author finds it there to fill in.
ExportSettings LoadExportSettings(GbkView colorIni);
// The same without writing anything (the command line leaves a library's settings as they are).
ExportSettings ReadExportSettings(GbkView colorIni);

} // namespace moban
