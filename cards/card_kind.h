#pragma once
// The three card lists and where each one lives: tab, card file, section.
#include <array>
#include <optional>

#include "base/gbk.h"

namespace moban {

enum class CardKind { Character = 0, Prop = 1, Backup = 2 };

// The order in which the lists are read at opening and counted at closing.
inline constexpr std::array<CardKind, 3> kAllCardKinds = {CardKind::Character, CardKind::Prop, CardKind::Backup};

// The tab of the card window that shows the kind.
constexpr int CardTabIndex(CardKind kind) { return static_cast<int>(kind); }
// The kind shown by a tab; nullopt for any other index.
std::optional<CardKind> CardKindFromTab(int tabIndex);

// The tab text (UTF-8): the third tab reads "备注" while its file and section say 备份.
Utf8View CardTabText(CardKind kind);

// The card file below the run directory, e.g. "\配置\人物配置.ini" (GBK).
GbkString CardFileRelativePath(CardKind kind);
// run + the relative path.
GbkString CardFilePath(GbkView run, CardKind kind);
// The section that holds the cards of the kind (GBK).
GbkString CardSection(CardKind kind);

} // namespace moban
