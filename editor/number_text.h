#pragma once
// Numbers the author types into free-text boxes (the daily target, the font size).
#include "base/gbk.h"

namespace moban {

// The number at the start of the text: spaces and tabs skipped, an optional sign,
// decimal digits with an optional fraction; whatever follows is ignored, so "3000字"
// reads 3000 and "1e3" reads 1. Text that does not start with a number, or a number
// too large for a double, reads 0.
double ReadNumber(GbkView text);

} // namespace moban
