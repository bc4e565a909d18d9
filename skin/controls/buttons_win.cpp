#include "skin/controls/control_families_win.h"

namespace moban::skin {

// Push buttons, check boxes and radio buttons keep the system's drawing for now.
void InstallPushButtons(SkinWindow&, HWND) {}
void InstallCheckBoxesAndRadios(SkinWindow&, HWND) {}

} // namespace moban::skin
