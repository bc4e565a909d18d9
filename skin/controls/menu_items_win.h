#pragma once
// Pop-up menus drawn by the skin. A skinned menu keeps its items exactly as they were made
// (ids, captions, order, enabled and checked state) and only turns them owner-drawn, so the
// system still runs the menu (arrow keys, Enter, Esc, mnemonics) and the commands reach the
// owner as before; the skin measures and paints every row on its own veiled look.
#include <windows.h>

namespace moban::skin {

// Makes every item of the menu (and of its submenus) owner-drawn and registers the menu; a
// menu already skinned is brought up to date with items appended since.
void SkinPopupMenu(HMENU menu);
// Forgets a menu before it is destroyed.
void UnskinPopupMenu(HMENU menu);
bool IsSkinnedPopupMenu(HMENU menu);

// The owner's WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR: true when the item belonged to a
// skinned menu and has been answered.
bool MeasureSkinnedMenuItem(MEASUREITEMSTRUCT& item);
bool PaintSkinnedMenuItem(HWND owner, const DRAWITEMSTRUCT& item);
bool AnswerSkinnedMenuChar(HMENU menu, wchar_t key, LRESULT* result);
// Rows are kept as drawn, so the highlight moving over an open menu only copies them. A menu's
// rows are forgotten as it opens (its items may have changed since), every menu's when the
// system's colours or menu font change.
void ForgetKeptMenuRows();
void ForgetKeptMenuRows(HMENU menu);

} // namespace moban::skin
