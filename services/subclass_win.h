#pragma once
// Window subclassing with a chain kept in this process: several subclasses of one window
// can come and go in any order, as with the common controls' SetWindowSubclass, but a
// message costs no window-property lookup. Under Wine every GetProp is a round trip to
// the wineserver, and the common controls' chain does two of them per message and layer,
// which made every message to a subclassed window cost as much as copying 10 KB of text.
#include <windows.h>

namespace moban {

// Same form as the common controls' SUBCLASSPROC.
using ChainedProc = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM, UINT_PTR id, DWORD_PTR ref);

// The newest subclass sees a message first. Adding the same proc and id again only
// replaces its ref. Call from the window's own thread.
bool AddSubclass(HWND hwnd, ChainedProc proc, UINT_PTR id, DWORD_PTR ref);
// Safe from inside the proc being removed; the window's own procedure is put back once
// nothing is left in the chain. Removing what was never added returns false.
bool RemoveSubclass(HWND hwnd, ChainedProc proc, UINT_PTR id);
// Passes the message on to the next older subclass, or to the window's own procedure.
// Only valid inside a ChainedProc for hwnd.
LRESULT CallNextSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

} // namespace moban
