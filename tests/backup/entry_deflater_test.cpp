#include <zlib.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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
