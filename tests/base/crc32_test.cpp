#include "base/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace moban {
namespace {

// The folded checksum agrees with zlib's for every length around its 16- and 64-byte steps,
// at every alignment, and over a long text.
TEST(Crc32, AgreesWithZlibAtEveryLengthAndAlignment) {
    std::mt19937 random(11);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    auto zlib = [](std::string_view s) {
        return static_cast<std::uint32_t>(
            crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
    };
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t length = 0; length <= 300; ++length) {
            const std::string_view s(bytes.data() + offset, length);
            ASSERT_EQ(Crc32(s), zlib(s)) << "offset " << offset << ", length " << length;
        }
    }
    EXPECT_EQ(Crc32(bytes), zlib(bytes));
    EXPECT_EQ(Crc32(std::string(1000, '\xFF')), zlib(std::string(1000, '\xFF')));
}

} // namespace
} // namespace moban
