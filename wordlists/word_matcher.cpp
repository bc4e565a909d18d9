#include "wordlists/word_matcher.h"

#include <algorithm>

#include "base/gbk_search.h"

namespace moban {

namespace {

constexpr std::uint32_t kRootTable = 0x10000;

std::uint64_t EdgeKey(std::uint32_t state, std::uint32_t code) { return (std::uint64_t{state} << 24) | code; }

std::size_t SlotOf(std::uint64_t key, std::uint64_t mask) {
    return static_cast<std::size_t>(((key * 0x9E3779B97F4A7C15ull) >> 20) & mask);
}

// A match before the leftmost-longest choice: where it starts, its length and its state.
struct Candidate {
    std::size_t start;
    std::size_t length;
    std::int32_t word;
};

} // namespace

std::uint32_t CharCode(const unsigned char* s, std::size_t i, std::size_t len) {
    switch (len) {
    case 2: return (std::uint32_t{s[i]} << 8) | s[i + 1];
    case 4:
        return kRootTable + ((std::uint32_t(s[i] - 0x81) * 10 + (s[i + 1] - 0x30)) * 1260 +
                             std::uint32_t(s[i + 2] - 0x81) * 10 + (s[i + 3] - 0x30));
    default: return AsciiFold(s[i]);
    }
}

std::uint32_t WordMatcher::Child(std::uint32_t state, std::uint32_t code) const {
    if (state == kRoot && code < kRootTable) return root_[code];
    const State& st = states_[state];
    if (st.onlyChild != kNone) return st.onlyCode == code ? st.onlyChild : kNone;
    if (!(st.filter & CodeBit(code))) return kNone;
    const std::uint64_t key = EdgeKey(state, code);
    for (std::size_t i = SlotOf(key, mask_);; i = (i + 1) & mask_) {
        if (slots_[i].key == key) return slots_[i].child;
        if (slots_[i].key == UINT64_MAX) return kNone;
    }
}

void WordMatcher::PutEdge(std::uint32_t state, std::uint32_t code, std::uint32_t child) {
    const std::uint64_t key = EdgeKey(state, code);
    std::size_t i = SlotOf(key, mask_);
    while (slots_[i].key != UINT64_MAX)
        i = (i + 1) & mask_;
    slots_[i] = {key, child};
}

std::uint32_t WordMatcher::AddChild(std::uint32_t state, std::uint32_t code, std::size_t len) {
    const auto child = static_cast<std::uint32_t>(states_.size());
    states_.push_back(State{});
    states_.back().bytes = states_[state].bytes + static_cast<std::uint32_t>(len);
    parent_.push_back(state);
    code_.push_back(code);
    depth_.push_back(depth_[state] + 1);
    State& st = states_[state];
    const bool first = st.filter == 0;
    st.filter |= CodeBit(code);
    if (state == kRoot) {
        if (code < kRootTable) root_[code] = child;
        else PutEdge(state, code, child);
    } else if (first) {
        st.onlyCode = code;
        st.onlyChild = child;
    } else {
        // A second child: both go to the edge table.
        if (st.onlyChild != kNone) PutEdge(state, st.onlyCode, st.onlyChild);
        st.onlyChild = kNone;
        PutEdge(state, code, child);
    }
    return child;
}

void WordMatcher::Add(GbkView word, std::int32_t value) {
    const auto* s = reinterpret_cast<const unsigned char*>(word.data());
    std::uint32_t state = kRoot;
    for (std::size_t i = 0; i < word.size();) {
        const std::size_t len = ScanCharLength(s, word.size(), i);
        const std::uint32_t code = CharCode(s, i, len);
        std::uint32_t next = Child(state, code);
        state = next == kNone ? AddChild(state, code, len) : next;
        i += len;
    }
    if (state == kRoot) return;
    State& st = states_[state];
    // A word listed twice keeps its first entry; a shield always wins (the lists already
    // dropped listed words equal to whitelisted ones).
    if (st.word == kNoWord || value == kShield) st.word = value;
}

WordMatcher::WordMatcher(const WordLists& lists) {
    // At most one edge per character of the words; the table is kept at most half full.
    std::size_t characters = 0;
    auto count = [&characters](GbkView w) {
        const auto* s = reinterpret_cast<const unsigned char*>(w.data());
        for (std::size_t i = 0; i < w.size(); i += ScanCharLength(s, w.size(), i))
            ++characters;
    };
    for (const WordEntry& e : lists.entries)
        count(e.word);
    for (const GbkString& w : lists.whitelist)
        count(w);
    std::size_t capacity = 16;
    while (capacity < 2 * characters)
        capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    root_.assign(kRootTable, kNone);
    states_ = {State{}};
    parent_ = {kRoot};
    code_ = {0};
    depth_ = {0};
    for (std::size_t i = 0; i < lists.entries.size(); ++i)
        Add(lists.entries[i].word, static_cast<std::int32_t>(i));
    for (const GbkString& w : lists.whitelist)
        Add(w, kShield);
    Link();
}

// The failure and output links, shallower states first: a state's failure lies nearer the root.
void WordMatcher::Link() {
    std::uint32_t deepest = 0;
    for (std::uint32_t d : depth_)
        deepest = std::max(deepest, d);
    std::vector<std::uint32_t> firstOfDepth(deepest + 2, 0);
    for (std::uint32_t d : depth_)
        ++firstOfDepth[d + 1];
    for (std::size_t d = 1; d < firstOfDepth.size(); ++d)
        firstOfDepth[d] += firstOfDepth[d - 1];
    std::vector<std::uint32_t> order(states_.size());
    for (std::uint32_t s = 0; s < states_.size(); ++s)
        order[firstOfDepth[depth_[s]]++] = s;

    for (std::uint32_t s : order) {
        if (s == kRoot) continue;
        const std::uint32_t p = parent_[s];
        std::uint32_t f = kRoot;
        if (p != kRoot) {
            for (std::uint32_t at = states_[p].fail;; at = states_[at].fail) {
                const std::uint32_t next = Child(at, code_[s]);
                if (next != kNone) {
                    f = next;
                    break;
                }
                if (at == kRoot) break;
            }
        }
        states_[s].fail = f;
        states_[s].output = states_[s].word != kNoWord ? s : states_[f].output;
    }
    parent_ = {};
    code_ = {};
    depth_ = {};
}

// Leftmost-longest as the scan goes: a found word waits until no word still to come can
// start at or before it. Every word found later starts inside the current state's text, so
// once the earliest waiting one starts before that, it and the longest at its start are final.
std::vector<WordHit> WordMatcher::Find(GbkView text) const {
    std::vector<WordHit> hits;
    if (Empty()) return hits;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::vector<Candidate> waiting;
    std::size_t free = 0; // the end of the last hit or shield taken: nothing may start before it
    auto settle = [&](std::size_t before) {
        while (!waiting.empty()) {
            const Candidate* best = &waiting[0];
            for (const Candidate& c : waiting)
                if (c.start < best->start || (c.start == best->start && c.length > best->length)) best = &c;
            if (best->start >= before) return;
            free = best->start + best->length;
            if (best->word >= 0) hits.push_back({best->start, best->length, best->word});
            std::erase_if(waiting, [free](const Candidate& c) { return c.start < free; });
        }
    };
    std::uint32_t state = kRoot;
    for (std::size_t i = 0; i < n;) {
        const std::size_t len = ScanCharLength(s, n, i);
        const std::uint32_t code = CharCode(s, i, len);
        i += len;
        for (;;) {
            const std::uint32_t next = Child(state, code);
            if (next != kNone) {
                state = next;
                break;
            }
            if (state == kRoot) break;
            state = states_[state].fail;
        }
        for (std::uint32_t t = states_[state].output; t != kNone; t = states_[states_[t].fail].output)
            if (i - states_[t].bytes >= free)
                waiting.push_back({i - states_[t].bytes, states_[t].bytes, states_[t].word});
        if (!waiting.empty()) settle(i - states_[state].bytes);
    }
    settle(n + 1);
    return hits;
}

} // namespace moban
