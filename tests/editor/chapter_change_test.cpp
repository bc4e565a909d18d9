/*
 * Checks DecideChapterChange, which turns a new word count and the target text into what the
 * chapter view shows. It also updates a ChapterChangeState of two flags: whether the caption still
 * lacks its change marker, and whether the target message was already shown. The marker is asked
 * for only while the caption is clean, the distance is the target minus the count, and the message
 * comes only when the count first goes past the target.
 */
#include "editor/chapter_change.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/codepage.h"

namespace moban {
namespace {

TEST(DecideChapterChange, MarkerCountDistanceAndMessageFollowTheChange) {
    const struct {
        const char* name;
        ChapterChangeState before;
        std::uint64_t count;
        std::string target;
        bool marker;
        std::optional<std::string> distance;
        bool message;
    } cases[] = {
        {"clean caption gets the marker", {true, false}, 4, "", true, std::nullopt, false},
        {"marked caption keeps one marker", {false, false}, 4, "", false, std::nullopt, false},
        {"empty target leaves the distance box", {false, false}, 9999, "", false, std::nullopt, false},
        {"short of the target", {false, false}, 4, "3000", false, "还差2996字", false},
        {"target met exactly is not past it", {false, false}, 3000, "3000", false, "还差0字", false},
        {"past the target the first time", {true, false}, 3001, "3000", true, "还差-1字", true},
        {"past the target again", {false, true}, 3002, "3000", false, "还差-2字", false},
        {"target with spaces and a unit", {false, false}, 2, "  3000" + Gbk("字"), false, "还差2998字", false},
        {"unreadable target counts as zero", {false, false}, 1, "abc", false, "还差-1字", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChapterChangeState state = c.before;
        // The state is passed by reference and changed in place, which is why each case works on a
        // copy of its starting state.
        ChapterChange change = DecideChapterChange(state, c.count, c.target);
        EXPECT_EQ(change.addMarker, c.marker);
        EXPECT_EQ(change.countLabel, "当前字数： " + std::to_string(c.count) + " 字(不包括符号)");
        EXPECT_EQ(change.distanceText, c.distance);
        EXPECT_EQ(change.showTargetMessage, c.message);
        EXPECT_FALSE(state.captionClean); // any change leaves the caption marked
        EXPECT_EQ(state.targetReachedShown, c.before.targetReachedShown || c.message);
    }
}

TEST(DecideChapterChange, TheTargetMessageComesOncePerRunWhateverFollows) {
    ChapterChangeState state{true, false};
    int shown = 0;
    // Past the target, back under it (text deleted), past it again, target raised and passed.
    const std::pair<std::uint64_t, const char*> steps[] = {{5, "3"}, {2, "3"}, {6, "3"}, {20, "10"}, {1, ""}};
    // Neither falling back under the target, raising it, nor emptying it clears
    // targetReachedShown, so only the first step shows the message.
    for (auto [count, target] : steps)
        shown += DecideChapterChange(state, count, target).showTargetMessage;
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace moban
