#include <gtest/gtest.h>

#include <string>

#include "base/ini.h"
#include "cards/card_codec.h"
#include "cards/scrambled_value.h"

namespace moban {
namespace {

std::string Text(std::size_t bytes) {
    std::string text;
    for (std::size_t k = 0; k < bytes; ++k)
        text.push_back(static_cast<char>('a' + k % 26));
    return text;
}

// Reload through bytes so the reader's value limit applies as it does to a file.
IniFile Reloaded(const IniFile& ini) {
    IniFile again;
    again.LoadBytes(ini.ToBytes());
    return again;
}

TEST(ScrambledValue, LongTextsReadBackWhole) {
    const std::size_t sizes[] = {
        0,    1, kScrambledPieceBytes - 1, kScrambledPieceBytes, kScrambledPieceBytes + 1, 3 * kScrambledPieceBytes,
        10000};
    for (std::size_t size : sizes) {
        IniFile ini;
        WriteScrambled(ini, "s", "k", Text(size));
        IniFile again = Reloaded(ini);
        EXPECT_EQ(ReadScrambled(again, "s", "k"), Text(size)) << size;
        // What a reader of the plain format sees: the first piece.
        EXPECT_EQ(CardCodec::Decode(again.GetString("s", "k", "")), Text(std::min(size, kScrambledPieceBytes)));
    }
}

TEST(ScrambledValue, RewritingShortDropsTheOldContinuation) {
    IniFile ini;
    WriteScrambled(ini, "s", "k", Text(10000));
    WriteScrambled(ini, "s", "k", Text(kScrambledPieceBytes));
    EXPECT_EQ(ReadScrambled(Reloaded(ini), "s", "k"), Text(kScrambledPieceBytes));

    // A reader of the plain format rewrites the key itself; the stale pieces after it are not joined.
    WriteScrambled(ini, "s", "k", Text(10000));
    ini.SetString("s", "k", CardCodec::Encode("short"));
    EXPECT_EQ(ReadScrambled(Reloaded(ini), "s", "k"), "short");
}

} // namespace
} // namespace moban
