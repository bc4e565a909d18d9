#pragma once
// The installers of the control families, called by ApplySkin in this order over a
// window's direct children. Each family fills in its own.
#include "skin/skin_engine_win.h"

namespace moban::skin {

void InstallPushButtons(SkinWindow& w, HWND parent);
void InstallCheckBoxesAndRadios(SkinWindow& w, HWND parent);
void InstallEditsAndComboBoxes(SkinWindow& w, HWND parent);
void InstallTrackbars(SkinWindow& w, HWND parent);
void InstallProgressBars(SkinWindow& w, HWND parent);
void InstallListControls(SkinWindow& w, HWND parent);
void InstallUpDowns(SkinWindow& w, HWND parent);
void InstallHeaders(SkinWindow& w, HWND parent);
void InstallToolbars(SkinWindow& w, HWND parent);
void InstallRichEdits(SkinWindow& w, HWND parent);
// All of the above, in that order.
void InstallControlFamilies(SkinWindow& w, HWND parent);

// The colour message of a control that a family paints itself: true when answered.
bool FamilyAnswersColor(HWND control, UINT msg, HDC dc, LRESULT* brush);

} // namespace moban::skin
