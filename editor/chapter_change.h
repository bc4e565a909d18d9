#pragma once
// What a change of the chapter text does to the screen: the caption's modified marker,
// the count label, the distance to the daily target and the one-time message that the
// target is reached. The window code reads the text, asks here, and applies the answer.
#include <cstdint>
#include <optional>
#include <string>

#include "base/gbk.h"

namespace moban {

// Appended to the caption by the first change after a save or an open.
inline constexpr char kModifiedMarker[] = " *";
inline constexpr char kTargetReachedMessage[] = "今日已达标！请注意休息！";

// What the editor remembers from one change to the next.
struct ChapterChangeState {
    bool captionClean = false;       // the caption has no marker yet
    bool targetReachedShown = false; // the message has been shown in this run
};

struct ChapterChange {
    bool addMarker = false; // the caption gets kModifiedMarker
    std::string countLabel; // the count label's new text (UTF-8)
    // The distance box's new text; nullopt while the target box is empty (the box keeps its text).
    std::optional<std::string> distanceText;
    bool showTargetMessage = false; // kTargetReachedMessage, at most once per run
};

// The answer for a chapter whose shown count is now shownCount, with the target box
// holding targetText; state is updated as the change leaves it.
ChapterChange DecideChapterChange(ChapterChangeState& state, std::uint64_t shownCount, GbkView targetText);

} // namespace moban
