/*
 * Converts GBK text to the scrambled hex form and back. Encode and Decode each build a fresh
 * Keystream, so byte n of every value is XORed with the same keystream byte n. Decode must
 * therefore take one keystream byte per output byte, in the same order Encode did. HexDigit and
 * PairValue let Decode turn any input, however malformed, into some bytes.
 */
#include "cards/card_codec.h"

#include <array>
#include <cstdint>
#include <numeric>
#include <utility>

namespace moban::CardCodec {

namespace {

// The key is the empty text for every file, so every key-schedule byte is 0 and the
// keystream is the same for every value. Both carried indices take j + 1, not j.
class Keystream {
public:
    Keystream() {
        std::iota(s_.begin(), s_.end(), std::uint8_t{0});
        unsigned a = 0;
        for (unsigned i = 0; i < 256; ++i) {
            unsigned j = (a + s_[i]) & 0xFF;
            std::swap(s_[i], s_[j]);
            // a carries j + 1 into the next step. Changing this, or the j + 1 kept in c_ and b_ by
            // Next, changes the keystream, and existing files would no longer read back.
            a = j + 1;
        }
    }

    // Each call moves c_ and b_ and swaps two entries, so the nth byte depends on every call
    // before it. c_ and b_ may reach 256 but are masked wherever they index s_.
    std::uint8_t Next() {
        unsigned i = (c_ + 1) & 0xFF;
        c_ = i + 1;
        unsigned j = (b_ + s_[i]) & 0xFF;
        b_ = j + 1;
        std::swap(s_[i], s_[j]);
        return s_[(s_[i] + s_[j]) & 0xFF];
    }

private:
    std::array<std::uint8_t, 256> s_{};
    unsigned c_ = 0;
    unsigned b_ = 0;
};

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Reads the pair like a hex number that stops early. High 'A' with a low that is no digit gives
// 0x0A, not 0xA0, and a high that is no digit gives 0 whatever follows.
std::uint8_t PairValue(char high, int lowDigit) {
    int h = HexDigit(high);
    if (h < 0) return 0;
    if (lowDigit < 0) return static_cast<std::uint8_t>(h);
    return static_cast<std::uint8_t>(h * 16 + lowDigit);
}

} // namespace

std::string Encode(GbkView text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string value;
    value.reserve(text.size() * 3);
    Keystream stream;
    for (char ch : text) {
        std::uint8_t out = static_cast<std::uint8_t>(ch) ^ stream.Next();
        value.push_back(kDigits[out >> 4]);
        value.push_back(kDigits[out & 0x0F]);
        value.push_back(',');
    }
    return value;
}

GbkString Decode(std::string_view value) {
    GbkString text;
    text.reserve(value.size() / 2);
    Keystream stream;
    char pending = 0;
    bool havePending = false;
    for (char ch : value) {
        if (ch == ',') continue;
        if (!havePending) {
            pending = ch;
            havePending = true;
            continue;
        }
        text.push_back(static_cast<char>(PairValue(pending, HexDigit(ch)) ^ stream.Next()));
        havePending = false;
    }
    // A lone trailing character still takes a keystream byte, as a full pair would.
    if (havePending) text.push_back(static_cast<char>(PairValue(pending, -1) ^ stream.Next()));
    return text;
}

} // namespace moban::CardCodec
