/*
 * Checks the surname table and the name generator. MakeName draws from a RandomSource, which
 * returns a value in a closed range: first a surname index unless a surname is given, then a
 * length of one or two characters, then two bytes per character. ScriptedRandom replays fixed
 * draws and records each range asked for, so the order and bounds of the draws can be compared
 * exactly. MakeNames and the clock-seeded source are checked only for the shape of the names they
 * produce.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "cards/name_generator.h"

namespace moban {
namespace {

// Hands out scripted values and records the range of every draw.
struct ScriptedRandom {
    std::deque<int> values;
    std::vector<std::pair<int, int>> ranges;

    RandomSource Source() {
        // The lambda holds this, so the ScriptedRandom must outlive the source, and every draw
        // needs a value left in the deque.
        return [this](int low, int high) {
            ranges.emplace_back(low, high);
            int v = values.front();
            values.pop_front();
            return v;
        };
    }
};

TEST(Surnames, TableHoldsTheFixedEntriesWithItsThreeRepeats) {
    EXPECT_EQ(SURNAMES.size(), 407u);
    EXPECT_EQ(SURNAMES.bytes().size(), 814u);
    EXPECT_EQ(SURNAMES[0], Gbk("赵"));
    EXPECT_EQ(SURNAMES[7], Gbk("王"));
    EXPECT_EQ(SURNAMES[406], Gbk("公"));
    EXPECT_EQ(SURNAMES[81], Gbk("于"));
    EXPECT_EQ(SURNAMES[202], Gbk("于"));
    EXPECT_EQ(SURNAMES[163], Gbk("柯"));
    EXPECT_EQ(SURNAMES[168], Gbk("柯"));
    EXPECT_EQ(SURNAMES[180], Gbk("郁"));
    EXPECT_EQ(SURNAMES[283], Gbk("郁"));
    std::set<std::string> distinct;
    for (std::size_t k = 0; k < SURNAMES.size(); ++k)
        distinct.emplace(SURNAMES[k]);
    // Three surnames appear twice (at 81 and 202, 163 and 168, 180 and 283), so the 407 two-byte
    // entries hold 404 distinct names.
    EXPECT_EQ(distinct.size(), 404u);
}

TEST(MakeName, DrawsSurnameLengthAndBytesInOrder) {
    struct Case {
        std::string fixed;
        std::deque<int> draws;
        std::vector<std::pair<int, int>> ranges;
        std::string name;
    };
    // Each name byte is 256 minus a draw in 38..80, which puts every byte between 0xB0 and 0xDA;
    // for the fixed surname below, draws 60 to 63 give 0xC4 down to 0xC1, and for the spaces, 40
    // and 50 give 0xD8 and 0xCE.
    const std::pair<int, int> kSurname{0, 406}, kLength{1, 2}, kByte{38, 80};
    const Case cases[] = {
        // random surname, one character: 256 - 80 = 0xB0, 256 - 38 = 0xDA
        {"", {0, 1, 80, 38}, {kSurname, kLength, kByte, kByte}, Gbk("赵") + "\xB0\xDA"},
        // random surname, two characters
        {"", {406, 2, 80, 80, 38, 38}, {kSurname, kLength, kByte, kByte, kByte, kByte}, Gbk("公") + "\xB0\xB0\xDA\xDA"},
        // a fixed surname is used as it is and draws no surname
        {Gbk("欧阳"), {2, 60, 61, 62, 63}, {kLength, kByte, kByte, kByte, kByte}, Gbk("欧阳") + "\xC4\xC3\xC2\xC1"},
        {"  ", {1, 40, 50}, {kLength, kByte, kByte}, std::string("  ") + "\xD8\xCE"},
    };
    for (const Case& c : cases) {
        ScriptedRandom random{c.draws, {}};
        EXPECT_EQ(MakeName(c.fixed, random.Source()), c.name);
        EXPECT_EQ(random.ranges, c.ranges);
        EXPECT_TRUE(random.values.empty());
    }
}

TEST(MakeName, ClockSeededNamesHaveTheExpectedShape) {
    RandomSource random = MakeClockSeededRandom();
    std::vector<std::string> names = MakeNames(kNamesPerClick, "", random);
    ASSERT_EQ(names.size(), 100u);
    std::set<std::string> surnames;
    for (std::size_t k = 0; k < SURNAMES.size(); ++k)
        surnames.emplace(SURNAMES[k]);
    std::set<std::size_t> lengths;
    for (const std::string& name : names) {
        ASSERT_TRUE(name.size() == 4 || name.size() == 6) << name.size();
        lengths.insert(name.size());
        EXPECT_TRUE(surnames.count(name.substr(0, 2))) << name;
        for (std::size_t k = 2; k < name.size(); ++k) {
            unsigned char b = static_cast<unsigned char>(name[k]);
            EXPECT_TRUE(b >= 0xB0 && b <= 0xDA) << int(b);
        }
    }
    EXPECT_EQ(lengths.size(), 2u); // both lengths come up in 100 draws

    // The same source keeps drawing across calls; a two-character fixed surname adds four bytes to
    // the two or four that are drawn.
    for (const std::string& name : MakeNames(20, Gbk("司马"), random)) {
        EXPECT_EQ(name.substr(0, 4), Gbk("司马"));
        EXPECT_TRUE(name.size() == 6 || name.size() == 8);
    }
}

} // namespace
} // namespace moban
