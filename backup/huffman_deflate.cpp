#include "backup/huffman_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace moban {

namespace {

static_assert(std::endian::native == std::endian::little, "the bit writer stores its words little-endian");

constexpr int kLiterals = 257; // the 256 bytes and the block's end
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15;
constexpr int kMaxLengthBits = 7;
// The order in which the code-length code's own lengths are sent.
constexpr std::array<int, 19> kLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Code lengths for the symbols' counts (0 for a symbol never used), none over maxBits: a
// Huffman code, its counts halved until it fits (rarely needed: the longest code grows with
// the logarithm of the counts' spread). At least two symbols get a code, so that every
// decoder takes the code as complete. Built for every page of a book, so without the heap:
// the leaves sorted once, and the inner nodes, made in order of weight, form a second queue.
std::vector<int> CodeLengths(std::vector<std::uint64_t> counts, int maxBits) {
    const int n = static_cast<int>(counts.size());
    int used = 0;
    for (std::uint64_t c : counts)
        used += c > 0;
    for (int s = 0; used < 2 && s < n; ++s) {
        if (counts[s] == 0) {
            counts[s] = 1;
            ++used;
        }
    }
    std::vector<int> lengths(static_cast<std::size_t>(n), 0);
    std::vector<std::pair<std::uint64_t, int>> leaves;
    leaves.reserve(static_cast<std::size_t>(used));
    // Inner node k is node used + k; its weight and parent.
    std::vector<std::uint64_t> weight(static_cast<std::size_t>(used), 0);
    std::vector<int> parent(static_cast<std::size_t>(2 * used), -1);
    std::vector<int> depth(static_cast<std::size_t>(2 * used), 0);
    for (;;) {
        leaves.clear();
        for (int s = 0; s < n; ++s)
            if (counts[s] > 0) leaves.push_back({counts[s], s});
        std::sort(leaves.begin(), leaves.end());
        int leaf = 0, inner = 0, made = 0;
        auto take = [&]() -> std::pair<std::uint64_t, int> {
            if (leaf < used && (inner == made || leaves[leaf].first <= weight[inner])) {
                const int node = leaf++;
                return {leaves[node].first, node};
            }
            const int k = inner++;
            return {weight[k], used + k};
        };
        while (made < used - 1) {
            const auto [wa, a] = take();
            const auto [wb, b] = take();
            parent[a] = parent[b] = used + made;
            weight[made++] = wa + wb;
        }
        // The root is the last inner node made; a node is always made after its children.
        const int root = used + made - 1;
        depth[root] = 0;
        for (int node = root - 1; node >= 0; --node)
            depth[node] = depth[parent[node]] + 1;
        int longest = 0;
        for (int i = 0; i < used; ++i) {
            lengths[leaves[i].second] = depth[i];
            longest = std::max(longest, depth[i]);
        }
        if (longest <= maxBits) return lengths;
        for (std::uint64_t& c : counts)
            if (c > 0) c = std::max<std::uint64_t>(1, c / 2);
    }
}

// The canonical codes of the lengths, bit-reversed: deflate sends a code's first bit first,
// and the bit writer fills words from their low end.
std::vector<std::uint32_t> ReversedCodes(const std::vector<int>& lengths) {
    std::array<std::uint32_t, kMaxBits + 2> perLength{};
    for (int l : lengths)
        if (l > 0) ++perLength[static_cast<std::size_t>(l)];
    std::array<std::uint32_t, kMaxBits + 2> next{};
    std::uint32_t code = 0;
    for (int l = 1; l <= kMaxBits; ++l) {
        code = (code + perLength[static_cast<std::size_t>(l - 1)]) << 1;
        next[static_cast<std::size_t>(l)] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int l = lengths[s];
        if (l == 0) continue;
        std::uint32_t c = next[static_cast<std::size_t>(l)]++;
        std::uint32_t reversed = 0;
        for (int b = 0; b < l; ++b, c >>= 1)
            reversed = (reversed << 1) | (c & 1);
        codes[s] = reversed;
    }
    return codes;
}

class BitWriter {
public:
    // room: an upper bound of the bytes this writer will add.
    BitWriter(std::string& out, std::size_t room) : out_(out), start_(out.size()) {
        out_.resize(start_ + room + 8);
        at_ = reinterpret_cast<unsigned char*>(out_.data()) + start_;
    }
    // Up to 57 bits may wait in the word; Put adds up to 32 and Spill empties it to under 8.
    void Put(std::uint64_t bits, int count) {
        word_ |= bits << filled_;
        filled_ += count;
        if (filled_ >= 32) Spill();
    }
    void Spill() {
        std::memcpy(at_, &word_, 8);
        at_ += filled_ >> 3;
        word_ >>= filled_ & ~7;
        filled_ &= 7;
    }
    void PutNoSpill(std::uint64_t bits, int count) {
        word_ |= bits << filled_;
        filled_ += count;
    }
    void Finish() {
        Spill();
        if (filled_ > 0) {
            *at_++ = static_cast<unsigned char>(word_);
            word_ = 0;
            filled_ = 0;
        }
        out_.resize(static_cast<std::size_t>(at_ - reinterpret_cast<unsigned char*>(out_.data())));
    }

private:
    std::string& out_;
    std::size_t start_;
    unsigned char* at_;
    std::uint64_t word_ = 0;
    int filled_ = 0;
};

struct LengthSymbol {
    int symbol; // 0-15 a length, 16 repeat the last 3-6 times, 17 zeros 3-10 times, 18 zeros 11-138 times
    int extra;
};

// The run-length form of the literal and distance codes' lengths, sent as one sequence.
std::vector<LengthSymbol> RunLengths(const std::vector<int>& lengths) {
    std::vector<LengthSymbol> out;
    const std::size_t n = lengths.size();
    for (std::size_t i = 0; i < n;) {
        const int length = lengths[i];
        std::size_t run = 1;
        while (i + run < n && lengths[i + run] == length)
            ++run;
        i += run;
        if (length == 0) {
            while (run >= 11) {
                const std::size_t r = std::min<std::size_t>(run, 138);
                out.push_back({18, static_cast<int>(r - 11)});
                run -= r;
            }
            if (run >= 3) {
                out.push_back({17, static_cast<int>(run - 3)});
                run = 0;
            }
        } else {
            out.push_back({length, 0});
            --run;
            while (run >= 3) {
                const std::size_t r = std::min<std::size_t>(run, 6);
                out.push_back({16, static_cast<int>(r - 3)});
                run -= r;
            }
        }
        for (; run > 0; --run)
            out.push_back({length, 0});
    }
    return out;
}

constexpr std::array<int, 19> kExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

} // namespace

void AppendHuffmanDeflate(std::string_view bytes, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // Four tallies side by side: one would stall on every run of the same byte.
    std::array<std::array<std::uint32_t, 256>, 4> tallies{};
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        ++tallies[0][p[i]];
        ++tallies[1][p[i + 1]];
        ++tallies[2][p[i + 2]];
        ++tallies[3][p[i + 3]];
    }
    for (; i < size; ++i)
        ++tallies[0][p[i]];
    std::vector<std::uint64_t> counts(kLiterals, 0);
    for (int b = 0; b < 256; ++b)
        counts[static_cast<std::size_t>(b)] =
            std::uint64_t{tallies[0][b]} + tallies[1][b] + tallies[2][b] + tallies[3][b];
    counts[kEndOfBlock] = 1;

    const std::vector<int> literalLengths = CodeLengths(counts, kMaxBits);
    const std::vector<std::uint32_t> literalCodes = ReversedCodes(literalLengths);
    // No matches, so no distances; two one-bit distance codes all the same, as every decoder
    // takes a block to need at least one and some want a complete code.
    std::vector<int> all = literalLengths;
    all.push_back(1);
    all.push_back(1);
    const std::vector<LengthSymbol> runs = RunLengths(all);
    std::vector<std::uint64_t> lengthCounts(19, 0);
    for (const LengthSymbol& r : runs)
        ++lengthCounts[static_cast<std::size_t>(r.symbol)];
    const std::vector<int> lengthLengths = CodeLengths(lengthCounts, kMaxLengthBits);
    const std::vector<std::uint32_t> lengthCodes = ReversedCodes(lengthLengths);
    int sentLengths = 19;
    while (sentLengths > 4 && lengthLengths[static_cast<std::size_t>(kLengthOrder[sentLengths - 1])] == 0)
        --sentLengths;

    std::uint64_t dataBits = literalLengths[kEndOfBlock];
    for (int b = 0; b < 256; ++b)
        dataBits += counts[static_cast<std::size_t>(b)] * static_cast<std::uint64_t>(literalLengths[b]);
    // The header: 17 bits, 19 three-bit lengths, at most 259 length symbols of up to 7+7 bits.
    BitWriter w(out, 3 + 3 * 19 / 8 + 259 * 14 / 8 + 8 + static_cast<std::size_t>(dataBits / 8 + 1));
    w.Put(1, 1); // the last block
    w.Put(2, 2); // with codes of its own
    w.Put(kLiterals - 257, 5);
    w.Put(2 - 1, 5);
    w.Put(static_cast<std::uint64_t>(sentLengths - 4), 4);
    for (int k = 0; k < sentLengths; ++k)
        w.Put(static_cast<std::uint64_t>(lengthLengths[static_cast<std::size_t>(kLengthOrder[k])]), 3);
    for (const LengthSymbol& r : runs) {
        const auto s = static_cast<std::size_t>(r.symbol);
        w.Put(lengthCodes[s], lengthLengths[s]);
        if (kExtraBits[s] > 0) w.Put(static_cast<std::uint64_t>(r.extra), kExtraBits[s]);
    }

    // One table entry per byte: the code in the low bits, its length above.
    std::array<std::uint32_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] =
            literalCodes[static_cast<std::size_t>(b)] | static_cast<std::uint32_t>(literalLengths[b]) << 16;
    w.Spill();
    // Three codes of up to 15 bits fit beside the under 8 bits a spill leaves.
    for (i = 0; i + 3 <= size; i += 3) {
        const std::uint32_t a = table[p[i]], b = table[p[i + 1]], c = table[p[i + 2]];
        w.PutNoSpill(a & 0xFFFF, static_cast<int>(a >> 16));
        w.PutNoSpill(b & 0xFFFF, static_cast<int>(b >> 16));
        w.PutNoSpill(c & 0xFFFF, static_cast<int>(c >> 16));
        w.Spill();
    }
    for (; i < size; ++i) {
        const std::uint32_t a = table[p[i]];
        w.Put(a & 0xFFFF, static_cast<int>(a >> 16));
    }
    w.Put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
    w.Finish();
}

} // namespace moban
