/*
 * Maps each CardKind to its tab text, card file and section through one table indexed by the
 * kind's tab index. The table's rows must stay in the order of the enum values 0, 1 and 2.
 */
#include "cards/card_kind.h"

#include "base/codepage.h"

namespace moban {

namespace {

struct KindNames {
    Utf8View tab;
    Utf8View file;
    Utf8View section;
};

const KindNames& NamesOf(CardKind kind) {
    static const KindNames kNames[] = {
        {"人物", "\\配置\\人物配置.ini", "人物"},
        {"道具", "\\配置\\道具配置.ini", "道具"},
        {"备注", "\\配置\\备份配置.ini", "备份"},
    };
    return kNames[CardTabIndex(kind)];
}

} // namespace

// Searching the kinds, rather than casting the index, keeps indices such as -1 or 3 from becoming
// kinds.
std::optional<CardKind> CardKindFromTab(int tabIndex) {
    for (CardKind kind : kAllCardKinds) {
        if (CardTabIndex(kind) == tabIndex) return kind;
    }
    return std::nullopt;
}

Utf8View CardTabText(CardKind kind) { return NamesOf(kind).tab; }

GbkString CardFileRelativePath(CardKind kind) { return Gbk(NamesOf(kind).file); }

GbkString CardFilePath(GbkView run, CardKind kind) { return GbkString(run) + CardFileRelativePath(kind); }

GbkString CardSection(CardKind kind) { return Gbk(NamesOf(kind).section); }

} // namespace moban
