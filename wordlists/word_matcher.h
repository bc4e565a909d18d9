#pragma once
// Finds every listed word in a GBK text in one pass over its characters, whatever the
// number of entries: an Aho–Corasick automaton over whole characters (a one- or two-byte
// character, a GB18030 four-byte one), so a word is never found from a trail byte or
// across a character's bytes. ASCII letters match without case.
//
// Where occurrences overlap, the one that starts first wins, and of those starting at the
// same character the longest; the next hit starts after it. Whitelisted words take part
// as shields: one that wins there is not reported, and no listed word starting inside it
// is. So with "然后" whitelisted and "然后呢" listed, "然后呢" is still reported.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/gbk.h"
#include "wordlists/word_lists.h"

namespace moban {

struct WordHit {
    std::size_t offset = 0; // byte offset in the text
    std::size_t length = 0; // bytes
    int entry = 0;          // index into WordLists::entries
    bool operator==(const WordHit&) const = default;
};

class WordMatcher {
public:
    WordMatcher() = default;
    explicit WordMatcher(const WordLists& lists);

    // The hits in text order, never overlapping.
    std::vector<WordHit> Find(GbkView text) const;
    bool Empty() const { return states_ <= 1; }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::uint32_t kRoot = 0;
    static constexpr std::int32_t kShield = -1; // a whitelisted word
    static constexpr std::int32_t kNoWord = -2;

    std::uint32_t Child(std::uint32_t state, std::uint32_t code) const;
    std::uint32_t AddChild(std::uint32_t state, std::uint32_t code);
    void Add(GbkView word, std::int32_t value);
    void Link();

    struct Slot {
        std::uint64_t key = UINT64_MAX;
        std::uint32_t child = 0;
    };
    std::uint32_t states_ = 0;
    std::vector<std::uint32_t> root_; // the root's children by code, for the codes below 0x10000
    std::vector<Slot> slots_;         // every other edge: (state, code) -> child, open addressing
    std::uint64_t mask_ = 0;
    std::vector<std::uint32_t> parent_; // per state while building
    std::vector<std::uint32_t> code_;   // the code of the edge into a state, while building
    std::vector<std::uint32_t> depth_;  // in characters, while building
    std::vector<std::uint32_t> fail_;
    std::vector<std::uint32_t> output_; // the longest word that ends the state's text: itself, or reached by fail links
    std::vector<std::int32_t> word_;    // entry index of a word ending at the state, kShield or kNoWord
    std::vector<std::uint32_t> bytes_;  // the state's text length in bytes
};

// The code of the character at i of the n bytes at s whose length is len: ASCII letters
// folded, two bytes as lead * 256 + trail, a four-byte form above 0xFFFF.
std::uint32_t CharCode(const unsigned char* s, std::size_t i, std::size_t len);

} // namespace moban
