#pragma once
// Transparent labels show the skin background through them, so a new text must have
// the background under the old one painted again.
#include <windows.h>

#include <string>

namespace moban {

inline void SetTransparentLabelText(HWND label, const std::wstring& text) {
    // The text is stored without the static's own paint: drawn at once over the old text
    // without its background, it would only be painted again by the redraw below.
    DefWindowProcW(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    HWND parent = GetParent(label);
    RECT rc;
    GetWindowRect(label, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    // Painted with the next paint, parent first, so fast typing repaints the label once.
    RedrawWindow(parent, &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

} // namespace moban
