#pragma once
// Symbolic links laid out for tests, bypassing the code under test.
#include "base/gbk.h"

namespace moban::test {

// Makes link a symbolic link to target (both GBK backslash paths; target need not exist).
// Natively symlink(); on Windows CreateSymbolicLinkW, and under Wine, whose call makes
// nothing, a Unix link made by ln on the paths Wine maps the two to. False when no link
// could be made.
bool MakeSymbolicLink(const GbkString& target, const GbkString& link, bool toFolder);

} // namespace moban::test
