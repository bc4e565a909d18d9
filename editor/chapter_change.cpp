#include "editor/chapter_change.h"

#include "editor/count_texts.h"

namespace moban {

ChapterChange DecideChapterChange(ChapterChangeState& state, std::uint64_t shownCount, GbkView targetText) {
    ChapterChange change;
    change.addMarker = state.captionClean;
    state.captionClean = false;
    change.countLabel = CountLabelText(shownCount);
    if (!targetText.empty()) {
        TargetDistance distance = DistanceToTarget(targetText, shownCount);
        change.distanceText = std::move(distance.text);
        // Decided here, before the message is shown: the message box's own loop can bring
        // another change, which must not show it a second time.
        if (distance.exceeded && !state.targetReachedShown) {
            state.targetReachedShown = true;
            change.showTargetMessage = true;
        }
    }
    return change;
}

} // namespace moban
