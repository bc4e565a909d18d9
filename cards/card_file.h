#pragma once
// The card files: one INI file per CardKind. Section "次数", key "次数1" holds how many
// keys the kind's section uses; the kind's section holds each card under its decimal
// key, scrambled as name + "," + content.
//
// Each listed card remembers its key. A card whose value is empty is not listed, so
// list positions and keys can differ; reading and writing by the remembered key keeps
// a selection on the card it shows and keeps an insertion from overwriting a card.
#include <cstddef>
#include <optional>
#include <vector>

#include "base/gbk.h"
#include "base/ini.h"
#include "cards/card_kind.h"

namespace moban {

struct Card {
    GbkString name;
    GbkString content;
};

// The text before the first comma is the name, everything after it the content
// (empty when there is no comma).
Card SplitCard(GbkView text);
GbkString JoinCard(GbkView name, GbkView content);

struct CardEntry {
    GbkString name;
    int key = 0;
};

struct CardList {
    CardKind kind = CardKind::Character;
    std::vector<CardEntry> entries; // in key order, as the list shows them
    int nextKey = 0;                // key of the next inserted card, past every key in use
};

// A count beyond this is taken as damage to the file: it moves the next key no further.
inline constexpr int kMaxCardKeys = 100000;
// The highest key a new card is stored under: the key after it would not be an int.
inline constexpr int kLastCardKey = 0x7FFFFFFE;

// Lists every card stored under a decimal key of the kind's section, in key order, skipping
// empty values, whatever the count says: the count, if larger, only moves the next key
// (so keys of removed cards are not reused). A damaged count therefore neither hides a card
// nor costs a loop over keys that are not there.
CardList ReadCardList(const IniFile& ini, CardKind kind);
// The card stored under key; an empty card when the key is missing.
Card ReadCard(const IniFile& ini, CardKind kind, int key);
void WriteCard(IniFile& ini, CardKind kind, int key, GbkView name, GbkView content);
// The count written at closing: the number of keys in use, so that no stored card
// falls outside the range read at the next opening.
void WriteCardCount(IniFile& ini, const CardList& list);

// Appends the card under list.nextKey and writes the new count at once, so a card
// inserted in a session that never closes normally is still listed next time. False
// (nothing written) when the keys are used up.
bool InsertCard(IniFile& ini, CardList& list, GbkView name, GbkView content);
// Rewrites the card at list position; false (nothing written) when there is none.
bool SaveCardEdit(IniFile& ini, CardList& list, std::size_t position, GbkView name, GbkView content);

// The same operations on the file below run. Each reads the file afresh and writes it
// whole and atomically; false when the file cannot be written, and then the list is
// left as it was.
CardList LoadCardList(GbkView run, CardKind kind);
Card LoadCard(GbkView run, CardKind kind, int key);
bool StoreInsertedCard(GbkView run, CardList& list, GbkView name, GbkView content);
bool StoreCardEdit(GbkView run, CardList& list, std::size_t position, GbkView name, GbkView content);
bool StoreCardCount(GbkView run, const CardList& list);

} // namespace moban
