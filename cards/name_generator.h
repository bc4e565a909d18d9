#pragma once
// Random Chinese personal names: a surname from SURNAMES (or a fixed one) and one or
// two given-name characters from GB2312 rows and columns 16 to 58.
#include <cstddef>
#include <functional>
#include <vector>

#include "base/gbk.h"

namespace moban {

// The surname table, one two-byte GBK character per entry. 于, 柯 and 郁 stand in it
// twice (entries 82/203, 164/169, 181/284 counted from 1) and so come up twice as often.
class SurnameTable {
public:
    static constexpr std::size_t kCount = 407;
    constexpr std::size_t size() const { return kCount; }
    GbkView operator[](std::size_t index) const; // index < size()
    GbkView bytes() const;                       // the whole table, 814 bytes
};
inline constexpr SurnameTable SURNAMES{};

// A uniformly drawn integer in [low, high]. Tests script it; the program uses
// MakeClockSeededRandom().
using RandomSource = std::function<int(int low, int high)>;
RandomSource MakeClockSeededRandom();

// The given-name byte is 256 - r for r drawn from this range: 0xB0 .. 0xDA.
inline constexpr int kGivenNameDrawLow = 38;
inline constexpr int kGivenNameDrawHigh = 80;

// Draws, in order: the surname index 0..406 (only when fixedSurname is empty), the
// given-name length 1..2, then for each given-name character r1 and r2. A fixed
// surname is used as it is, spaces included.
GbkString MakeName(GbkView fixedSurname, const RandomSource& random);

inline constexpr int kNamesPerClick = 100;
std::vector<GbkString> MakeNames(int count, GbkView fixedSurname, const RandomSource& random);

} // namespace moban
