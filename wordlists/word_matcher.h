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
    bool Empty() const { return states_.size() <= 1; }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::uint32_t kRoot = 0;
    static constexpr std::int32_t kShield = -1; // a whitelisted word
    static constexpr std::int32_t kNoWord = -2;

    // What the scan reads of a state, together: one cache line serves a step.
    struct State {
        // One bit per child's code (CodeBit): most characters of a text follow no word, and
        // this answers that without a miss in the large edge table.
        std::uint64_t filter = 0;
        std::uint32_t fail = kRoot;
        std::uint32_t output = kNone;    // the longest word ending the state's text: itself, or reached by fail links
        std::uint32_t bytes = 0;         // the state's text length in bytes
        std::int32_t word = kNoWord;     // entry index of a word ending here, kShield or kNoWord
        std::uint32_t onlyCode = 0;      // a state with one child (most of them) keeps it here,
        std::uint32_t onlyChild = kNone; // not in the edge table
    };
    struct Slot {
        std::uint64_t key = UINT64_MAX;
        std::uint32_t child = 0;
    };

    static std::uint64_t CodeBit(std::uint32_t code) {
        return std::uint64_t{1} << ((code * 0x9E3779B97F4A7C15ull) >> 58);
    }
    std::uint32_t Child(std::uint32_t state, std::uint32_t code) const;
    void PutEdge(std::uint32_t state, std::uint32_t code, std::uint32_t child);
    std::uint32_t AddChild(std::uint32_t state, std::uint32_t code, std::size_t len);
    void Add(GbkView word, std::int32_t value);
    void Link();

    std::vector<State> states_;
    std::vector<std::uint32_t> root_; // the root's children by code, for the codes below 0x10000
    std::vector<Slot> slots_;         // the other edges of states with several: (state, code) -> child
    std::uint64_t mask_ = 0;
    // While building only.
    std::vector<std::uint32_t> parent_;
    std::vector<std::uint32_t> code_;  // the code of the edge into a state
    std::vector<std::uint32_t> depth_; // in characters
};

// The code of the character at i of the n bytes at s whose length is len: ASCII letters
// folded, two bytes as lead * 256 + trail, a four-byte form above 0xFFFF.
std::uint32_t CharCode(const unsigned char* s, std::size_t i, std::size_t len);

} // namespace moban
