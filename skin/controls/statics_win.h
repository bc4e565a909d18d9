#pragma once
// Static controls of skinned dialogs: texts drawn with a soft white glow over the skin,
// pictures and icons over the same background.
#include "skin/skin_engine_win.h"

namespace moban::skin {

enum class StaticKind { Text = 1, Bitmap = 2, Icon = 3 };

// Registers and subclasses the direct "Static" children of `parent` not registered yet; a
// text static grows by the extra width and height so its glow has room.
void InstallStatics(SkinWindow& w, HWND parent, int extraWidth, int extraHeight);

// What a registered static is drawn as; 0 when it is not one of the skin's statics.
int StaticKindOf(HWND control);

// The picture of the static as its next paint shows it (the composed background with the
// text, bitmap or icon over it).
void PaintStaticPicture(HWND control, BackBuffer& out);

} // namespace moban::skin
