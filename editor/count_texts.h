#pragma once
// The texts the editor shows for its word count and the daily target. They hold only
// the system's words and numbers, so they are UTF-8 like the system's other texts.
#include <cstdint>
#include <string>

#include "base/gbk.h"

namespace moban {

// "当前字数： " + count + " 字(不包括符号)"
std::string CountLabelText(std::uint64_t shownCount);

struct TargetDistance {
    std::string text; // "还差" + (target − count, shortest decimal form) + "字"
    bool exceeded;    // the text holds "-": the count is past the target
};

// targetText is the author's entry (read with ReadNumber); the caller skips this
// entirely while the target box is empty.
TargetDistance DistanceToTarget(GbkView targetText, std::uint64_t shownCount);

} // namespace moban
