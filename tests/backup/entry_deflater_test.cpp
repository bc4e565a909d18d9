#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "backup/huffman_deflate.h"
#include "backup/zip_writer.h"

namespace moban {
namespace {

std::string Inflate(const std::string& raw, std::size_t size) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return "<no stream>";
    std::string out(size + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : "<broken stream>";
}

// Chinese prose in UTF-8 as chapters hold it: common hanzi, punctuation, now and then ASCII.
std::string ChineseText(std::size_t bytes, unsigned seed) {
    std::mt19937 rng(seed);
    const char* pieces[] = {"，", "。", "“", "”", "OK", "\n"};
    std::string text;
    while (text.size() < bytes) {
        const unsigned roll = rng() % 100;
        if (roll < 10) {
            text += pieces[rng() % 6];
        } else {
            const char32_t cp = 0x4E00 + rng() % 3000;
            text += static_cast<char>(0xE0 | (cp >> 12));
            text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return text;
}

std::string ZlibHuffmanOnly(const std::string& input) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_HUFFMAN_ONLY);
    std::string out(deflateBound(&z, static_cast<uLong>(input.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// The coder's own cases: counts so uneven that a plain Huffman code would need codes past
// fifteen bits, a single byte value, two, all 256, lengths that are no multiple of the three
// bytes the coder takes at a time. Each must inflate back, and cost about what zlib's
// Huffman-only deflate costs.
TEST(HuffmanDeflate, InflatesBackAndCostsWhatZlibsHuffmanCodingCosts) {
    std::string uneven;
    std::uint64_t a = 1, b = 1;
    for (int symbol = 0; symbol < 26; ++symbol) {
        uneven.append(static_cast<std::size_t>(a), static_cast<char>('A' + symbol));
        const std::uint64_t next = a + b;
        a = b;
        b = next;
    }
    std::mt19937 rng(11);
    // Mixed, so that zlib's blocks (a new code every few thousand bytes) gain nothing from runs.
    std::shuffle(uneven.begin(), uneven.end(), rng);
    std::string everyByte;
    for (int i = 0; i < 256 * 3 + 1; ++i)
        everyByte += static_cast<char>(i);
    std::string twoValues(10001, 'a');
    for (char& c : twoValues)
        if (rng() % 5 == 0) c = 'b';
    const std::vector<std::string> inputs = {
        uneven, everyByte, std::string(4, 'z'), twoValues, ChineseText(50001, 3), "\xE4\xB8", "", std::string(1, '\0')};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        std::string coded = "kept";
        AppendHuffmanDeflate(input, coded);
        ASSERT_EQ(coded.substr(0, 4), "kept");
        EXPECT_EQ(Inflate(coded.substr(4), input.size()), input);
        EXPECT_LE(coded.size() - 4, ZlibHuffmanOnly(input).size() * 101 / 100 + 64);
    }
}

TEST(EntryDeflater, HuffmanCodingRoundTripsAndOneStreamGivesWhatFreshOnesGive) {
    std::mt19937 rng(7);
    std::string random(300000, '\0');
    for (char& c : random)
        c = static_cast<char>(rng());
    // Sizes past zlib's block of symbols, so entries span several blocks.
    const std::vector<std::string> inputs = {
        ChineseText(60000, 1), "", random, std::string(100000, 'a'), ChineseText(7000, 2), "x",
    };
    EntryDeflater reused(1, Z_HUFFMAN_ONLY);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        DeflatedEntry entry;
        reused.Deflate(input, entry);
        ASSERT_TRUE(entry.ok);
        EXPECT_EQ(entry.size, input.size());
        EXPECT_EQ(entry.crc, crc32(0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size())));
        EXPECT_EQ(Inflate(entry.data, input.size()), input);
        // Whichever thread's stream deflates an entry, its bytes are the same.
        DeflatedEntry fresh;
        EntryDeflater(1, Z_HUFFMAN_ONLY).Deflate(input, fresh);
        EXPECT_EQ(fresh.data, entry.data);
    }
    // The coding still pays on Chinese text.
    DeflatedEntry chinese;
    reused.Deflate(inputs[0], chinese);
    EXPECT_LT(chinese.data.size(), inputs[0].size() * 85 / 100);
}

} // namespace
} // namespace moban
