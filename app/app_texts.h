#pragma once
// Fixed texts of the application shell (UTF-8 source literals).
#include "moban_version.h"

namespace moban {

inline constexpr char kMainCaption[] = "青灯墨伴 v" MOBAN_VERSION_TEXT " 测试版";

} // namespace moban
