#pragma once
// Which button styles the skin draws as push buttons, check boxes or radio buttons, and the
// frames of the check box's tick animation. No window is needed for either.
#include <array>
#include <cstdint>

namespace moban::skin {

// The codes the button list keeps for each kind.
enum class ButtonKind { None = -1, Push = 0, Radio = 4, CheckBox = 5 };

// The kind of a "Button" window by its style's low bits, tested as bit sets: group boxes,
// owner-drawn buttons and the other styles are None.
ButtonKind ButtonKindOfStyle(uint32_t style);

// One frame of the tick animation: the picture of the control strip shown as the tick
// (0 no tick), and how long it stays before the next one.
struct TickFrame {
    int picture = 0;
    int pauseMs = 0;
};
// The frames played on a click, from the check state before the click.
std::array<TickFrame, 4> TickAnimation(bool checked);
// The tick picture that is drawn shrunk inside the box while animating, and its scale.
inline constexpr int kShrunkTickPicture = 4;
inline float ShrunkTickScale(bool checked) { return checked ? 0.6f : 0.5f; }

} // namespace moban::skin
