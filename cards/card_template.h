#pragma once
// Card templates: one scrambled text per CardKind in "\配置\格式配置.ini".
#include <optional>

#include "base/gbk.h"
#include "base/ini.h"
#include "cards/card_kind.h"

namespace moban {

GbkString TemplateFileRelativePath(); // "\配置\格式配置.ini" (GBK)
GbkString TemplateFilePath(GbkView run);
GbkString TemplateSection(CardKind kind); // "人物格式", "道具格式", "备份格式"
GbkString TemplateKey(CardKind kind);     // "格式1", "格式2", "格式3"

// A template never written reads as the empty text.
GbkString ReadTemplate(const IniFile& ini, CardKind kind);
void WriteTemplate(IniFile& ini, CardKind kind, GbkView text);

// What applying the template of kind puts into the content box while the card window
// shows currentTab: nothing when the template file does not exist or the tab shows
// another kind; otherwise the stored template (the empty text when never written).
std::optional<GbkString> TemplateToApply(GbkView run, CardKind kind, int currentTab);

// Stores the template of the kind shown by currentTab, read when the editor's "确定" is
// pressed. False when the tab shows no kind or the file cannot be written.
bool StoreTemplateForTab(GbkView run, int currentTab, GbkView text);

} // namespace moban
