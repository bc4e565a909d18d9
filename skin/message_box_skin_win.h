#pragma once
// Skinned message boxes: the program's boxes are the system's own, dressed by the skin the
// moment they are activated. A thread-local CBT hook, installed just before a skinned box
// opens, finds the box; the box then gets the skin's background, a drawn caption with a
// close button, glowing texts, a drop shadow and a fade-in, and removes the hook itself.
#include <windows.h>

#include "skin/skin_engine_win.h"

namespace moban {

// Installs the hook for the calling thread (replacing one left there). Boxes are skinned
// only on the thread that runs the skin engine; on another thread this does nothing and
// the box is shown as the system draws it.
void InstallMessageBoxHook();
// Removes the calling thread's hook if it is still there.
void RemoveMessageBoxHook();
bool MessageBoxHookInstalled();

// Lets the program's message-box routine reach the hook: called once by SkinInit.
void ConnectMessageBoxSkin();

} // namespace moban

namespace moban::skin {

inline constexpr wchar_t kPropBoxOldBitmap[] = L"Ck_Ycjdx";
inline constexpr wchar_t kPropBoxBitmap[] = L"Ck_wtjbdx";

inline constexpr int kBoxCaptionHeight = 25;
inline constexpr int kBoxCloseStripOffset = 36; // the close strip starts this far from the right edge

void SkinMessageBox(HWND box);

// The state a skinned box keeps in its record; null when the window is not a skinned box.
const MessageBoxState* MessageBoxStateOf(HWND box);

} // namespace moban::skin
