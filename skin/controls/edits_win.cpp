#include "skin/controls/control_families_win.h"

namespace moban::skin {

// Edit and combo boxes keep the system's drawing for now.
void InstallEditsAndComboBoxes(SkinWindow&, HWND) {}

} // namespace moban::skin
