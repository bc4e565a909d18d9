#pragma once
// Fixed texts of the application shell (UTF-8 source literals).
namespace moban {

inline constexpr char kMainCaption[] = "青灯墨伴 v1.7 测试版";

} // namespace moban
