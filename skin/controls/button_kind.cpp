#include "skin/controls/button_kind.h"

namespace moban::skin {

ButtonKind ButtonKindOfStyle(uint32_t style) {
    if (style & 4) return ButtonKind::None; // group boxes, radio buttons of the plain kind, owner-drawn
    if (!(style & 2)) return (style & 9) == 9 ? ButtonKind::Radio : ButtonKind::Push;
    return (style & 0xB) == 0xB ? ButtonKind::None : ButtonKind::CheckBox;
}

std::array<TickFrame, 4> TickAnimation(bool checked) {
    if (checked) return {{{1, 50}, {3, 45}, {4, 30}, {0, 0}}};
    return {{{4, 50}, {3, 45}, {1, 40}, {3, 0}}};
}

} // namespace moban::skin
