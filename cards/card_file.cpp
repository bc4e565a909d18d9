/*
 * Reads and writes card lists and cards in the kind's INI section, each card scrambled under its
 * decimal key, and wraps the in-memory operations in whole-file updates. ReadCardList builds the
 * CardList whose nextKey InsertCard then uses up. Each Store function works on a copy of the list
 * inside UpdateIniFile and copies it back only when the file was written, so a failed write leaves
 * the caller's list matching the file.
 */
#include "cards/card_file.h"

#include <algorithm>
#include <climits>
#include <string>

#include "base/codepage.h"
#include "cards/ini_update.h"
#include "cards/scrambled_value.h"

namespace moban {

namespace {

GbkString CountSection() { return Gbk("次数"); }
GbkString CountKey() { return Gbk("次数1"); }

GbkString KeyText(int key) { return std::to_string(key); }

IniFile LoadIni(GbkView run, CardKind kind) {
    IniFile ini;
    ini.Load(CardFilePath(run, kind));
    return ini;
}

} // namespace

Card SplitCard(GbkView text) {
    std::size_t comma = FindByteChar(text, ',');
    if (comma == GbkView::npos) return {GbkString(text), GbkString()};
    return {GbkString(text.substr(0, comma)), GbkString(text.substr(comma + 1))};
}

GbkString JoinCard(GbkView name, GbkView content) {
    GbkString text;
    text.reserve(name.size() + 1 + content.size());
    text.append(name);
    text.push_back(',');
    text.append(content);
    return text;
}

CardList ReadCardList(const IniFile& ini, CardKind kind) {
    CardList list;
    list.kind = kind;
    const GbkString section = CardSection(kind);
    // One past the highest key seen. It is a long long so that key INT_MAX gives INT_MAX + 1
    // without overflow.
    long long pastLastKey = 0;
    for (int key : ini.IndexKeys(section)) {
        pastLastKey = static_cast<long long>(key) + 1;
        GbkString text = ReadScrambled(ini, section, KeyText(key));
        // The list keeps only names; ReadCard reads a card's content again by its key when it is
        // wanted.
        if (!text.empty()) list.entries.push_back({SplitCard(text).name, key});
    }
    // Example: keys 0, 1 and 7 with count 5 give nextKey 8, and with count 12 they give 12. A
    // stored count of 200000 is clamped to 100000 first.
    const int count = std::clamp(ini.GetInt(CountSection(), CountKey(), 0), 0, kMaxCardKeys);
    // A key at the very top leaves no next key: InsertCard then refuses rather than overwrite.
    list.nextKey = static_cast<int>(std::min<long long>(std::max<long long>(count, pastLastKey), INT_MAX));
    return list;
}

Card ReadCard(const IniFile& ini, CardKind kind, int key) {
    return SplitCard(ReadScrambled(ini, CardSection(kind), KeyText(key)));
}

void WriteCard(IniFile& ini, CardKind kind, int key, GbkView name, GbkView content) {
    // Name and content are one scrambled value split at its first comma on reading. A comma inside
    // the name therefore moves the text after it into the content.
    WriteScrambled(ini, CardSection(kind), KeyText(key), JoinCard(name, content));
}

void WriteCardCount(IniFile& ini, const CardList& list) { ini.SetInt(CountSection(), CountKey(), list.nextKey); }

bool InsertCard(IniFile& ini, CardList& list, GbkView name, GbkView content) {
    // Refusing above kLastCardKey also keeps ++list.nextKey from overflowing int.
    if (list.nextKey > kLastCardKey) return false;
    WriteCard(ini, list.kind, list.nextKey, name, content);
    list.entries.push_back({GbkString(name), list.nextKey});
    ++list.nextKey;
    WriteCardCount(ini, list);
    return true;
}

bool SaveCardEdit(IniFile& ini, CardList& list, std::size_t position, GbkView name, GbkView content) {
    // position indexes entries, not keys; the entry's remembered key decides where the card is
    // written.
    if (position >= list.entries.size()) return false;
    CardEntry& entry = list.entries[position];
    WriteCard(ini, list.kind, entry.key, name, content);
    entry.name = GbkString(name);
    return true;
}

CardList LoadCardList(GbkView run, CardKind kind) { return ReadCardList(LoadIni(run, kind), kind); }

Card LoadCard(GbkView run, CardKind kind, int key) { return ReadCard(LoadIni(run, kind), kind, key); }

bool StoreInsertedCard(GbkView run, CardList& list, GbkView name, GbkView content) {
    CardList updated = list;
    bool saved = UpdateIniFile(CardFilePath(run, list.kind),
                               [&](IniFile& ini) { return InsertCard(ini, updated, name, content); });
    if (saved) list = std::move(updated);
    return saved;
}

bool StoreCardEdit(GbkView run, CardList& list, std::size_t position, GbkView name, GbkView content) {
    CardList updated = list;
    bool saved = UpdateIniFile(CardFilePath(run, list.kind),
                               [&](IniFile& ini) { return SaveCardEdit(ini, updated, position, name, content); });
    if (saved) list = std::move(updated);
    return saved;
}

bool StoreCardCount(GbkView run, const CardList& list) {
    // Rewrites only the count and leaves the cards as the file holds them.
    return UpdateIniFile(CardFilePath(run, list.kind), [&](IniFile& ini) {
        WriteCardCount(ini, list);
        return true;
    });
}

} // namespace moban
