/*
 * Lists the data files read at start, relative to run, and runs RecoverFile on each with the run's
 * start time. It then turns the files that were put back into the text shown to the author.
 * RecoverStartDataFiles joins run with each relative name, which begins with "\", and ShownPath
 * takes "<run>\" off again for display.
 */
#include "app/start_recovery.h"

#include "base/settings_paths.h"
#include "base/codepage.h"
#include "base/leftovers.h"
#include "cards/card_kind.h"
#include "cards/card_template.h"

namespace moban {

std::vector<GbkString> StartDataFiles() {
    std::vector<GbkString> files = {ColorIniPath(""), ChapterTreeFile(""), PathTreeFile(""), BackgroundPictureFile("")};
    for (CardKind kind : kAllCardKinds)
        files.push_back(CardFileRelativePath(kind));
    files.push_back(TemplateFileRelativePath());
    return files;
}

std::vector<GbkString> RecoverStartDataFiles(GbkView run, std::int64_t runStart) {
    std::vector<GbkString> recovered;
    for (const GbkString& file : StartDataFiles()) {
        const GbkString path = GbkString(run) + file;
        if (RecoverFile(path, runStart).recovered) recovered.push_back(ShownPath(run, path));
    }
    return recovered;
}

// Example: run "D:\书" and path "D:\书\配置\a1.ini" give "配置\a1.ini"; "D:\书2\x" keeps its full path,
// because the character after run is not "\".
GbkString ShownPath(GbkView run, GbkView path) {
    if (!run.empty() && path.size() > run.size() + 1 && path.starts_with(run) && path[run.size()] == '\\')
        return GbkString(path.substr(run.size() + 1));
    return GbkString(path);
}

std::string RecoveryMessage(const std::vector<GbkString>& recovered) {
    if (recovered.empty()) return "";
    std::string text = "上次保存被中断，以下文件已从保存时留下的完整临时文件恢复：\r\n";
    for (const GbkString& file : recovered)
        text += "\r\n" + GbkToUtf8(file);
    return text;
}

} // namespace moban
