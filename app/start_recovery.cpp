#include "app/start_recovery.h"

#include "app/settings_paths.h"
#include "base/codepage.h"
#include "base/leftovers.h"
#include "cards/card_kind.h"
#include "cards/card_template.h"

namespace moban {

std::vector<GbkString> StartDataFiles() {
    std::vector<GbkString> files = {ColorIniPath(""), ChapterTreeFile(""), PathTreeFile(""), BackgroundPictureFile("")};
    for (CardKind kind : kAllCardKinds) files.push_back(CardFileRelativePath(kind));
    files.push_back(TemplateFileRelativePath());
    return files;
}

std::vector<GbkString> RecoverStartDataFiles(GbkView run, std::int64_t runStart) {
    std::vector<GbkString> recovered;
    for (const GbkString& file : StartDataFiles()) {
        if (RecoverFile(GbkString(run) + file, runStart).recovered) recovered.push_back(file);
    }
    return recovered;
}

std::string RecoveryMessage(const std::vector<GbkString>& recovered) {
    if (recovered.empty()) return "";
    std::string text = "上次保存被中断，以下文件已从保存时留下的完整临时文件恢复：\r\n";
    for (const GbkString& file : recovered) text += "\r\n" + GbkToUtf8(GbkView(file).substr(1));
    return text;
}

} // namespace moban
