/*
 * Keeps one scrambled template per card kind in a single INI file, each kind under its own section
 * and key. TemplateToApply reads the file afresh on each call, and StoreTemplateForTab rewrites it
 * through UpdateIniFile. Both pick the kind by the tab the card window shows.
 */
#include "cards/card_template.h"

#include "base/codepage.h"
#include "base/files.h"
#include "cards/ini_update.h"
#include "cards/scrambled_value.h"

namespace moban {

GbkString TemplateFileRelativePath() { return Gbk("\\配置\\格式配置.ini"); }

GbkString TemplateFilePath(GbkView run) { return GbkString(run) + TemplateFileRelativePath(); }

GbkString TemplateSection(CardKind kind) {
    switch (kind) {
    case CardKind::Character: return Gbk("人物格式");
    case CardKind::Prop: return Gbk("道具格式");
    case CardKind::Backup: return Gbk("备份格式");
    }
    // Reached only for a value that is none of the three kinds.
    return {};
}

GbkString TemplateKey(CardKind kind) {
    switch (kind) {
    case CardKind::Character: return Gbk("格式1");
    case CardKind::Prop: return Gbk("格式2");
    case CardKind::Backup: return Gbk("格式3");
    }
    return {};
}

GbkString ReadTemplate(const IniFile& ini, CardKind kind) {
    return ReadScrambled(ini, TemplateSection(kind), TemplateKey(kind));
}

void WriteTemplate(IniFile& ini, CardKind kind, GbkView text) {
    WriteScrambled(ini, TemplateSection(kind), TemplateKey(kind), text);
}

std::optional<GbkString> TemplateToApply(GbkView run, CardKind kind, int currentTab) {
    GbkString path = TemplateFilePath(run);
    // The tab check comes before the file is touched. Applying the Prop template while the
    // Character tab shows gives nullopt.
    if (currentTab != CardTabIndex(kind) || !FileExists(path)) return std::nullopt;
    IniFile ini;
    ini.Load(path);
    return ReadTemplate(ini, kind);
}

bool StoreTemplateForTab(GbkView run, int currentTab, GbkView text) {
    std::optional<CardKind> kind = CardKindFromTab(currentTab);
    // A tab index such as -1, when no tab is selected, gives no kind, and nothing is written.
    if (!kind) return false;
    return UpdateIniFile(TemplateFilePath(run), [&](IniFile& ini) {
        WriteTemplate(ini, *kind, text);
        return true;
    });
}

} // namespace moban
