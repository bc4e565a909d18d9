#include "editor/outside_change.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace moban {
namespace {

TEST(OutsideChange, OnlyAChangedContentCounts) {
    test::TempDir dir;
    const GbkString file = dir.Sub("章.txt");
    ASSERT_TRUE(WriteFileAtomic(file, "mine"));
    FileWitness witness = WitnessOf("mine", FileStampOf(file));
    EXPECT_FALSE(CheckOnDisk(file, witness).changed);

    // Written again with the same bytes (a sync client touching it): no change, and the
    // witness follows the new stamp.
    test::PutFile(file, "mine");
    EXPECT_FALSE(CheckOnDisk(file, witness).changed);

    test::PutFile(file, "theirs, longer");
    DiskCheck check = CheckOnDisk(file, witness);
    EXPECT_TRUE(check.changed);
    EXPECT_EQ(check.bytes, "theirs, longer");
    // Same size, other bytes.
    test::PutFile(file, "MINE");
    witness = WitnessOf("mine", FileStampOf(file));
    witness.stamp.writeTime -= 1; // the stamp moved, as a write from outside moves it
    EXPECT_TRUE(CheckOnDisk(file, witness).changed);

    // Removed from outside: the next save writes it again, nothing to ask.
    ASSERT_TRUE(DeleteFileAt(file));
    EXPECT_FALSE(CheckOnDisk(file, witness).changed);
    // Nothing known yet: nothing to compare.
    FileWitness unknown;
    test::PutFile(file, "x");
    EXPECT_FALSE(CheckOnDisk(file, unknown).changed);
}

} // namespace
} // namespace moban
