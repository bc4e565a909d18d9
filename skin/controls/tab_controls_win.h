#pragma once
// Skinned tab controls and the pages inside them. A tab control with a page is a container:
// the skin draws its tabs as shapes opening towards the page, over the window's image, and
// the page shows the same picture behind its controls. A tab control without a page, and a
// toolbar, paint themselves into a picture whose plain background is keyed out over the skin.
#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "skin/controls/control_record_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

// The record of a tab control or toolbar in its window's toolbarItems list.
struct TabControlRecord : SkinnedControl {
    COLORREF keyColor = 0; // the colour the control paints its own background with
    std::wstring fontFace = L"宋体";
    int fontSize = 12;
    int fontStyle = 0; // Gdiplus::FontStyle bits
    bool toolbar = false;
    int drawnHotItem = -1; // toolbars: the button last drawn hot
    // The last full picture of a tab control with pages: a page shows its part of it while
    // the tab control is not stale, rather than drawing every tab again.
    BackBuffer picture;
    // Toolbars: what `picture` was last drawn from; a repaint with the same only copies it.
    std::vector<long> drawnFrom;
    // Toolbars: the buttons shown with their places, the hot one and the font, as last asked,
    // until a message that may change them reaches the toolbar.
    std::vector<std::pair<TBBUTTON, RECT>> buttons;
    int hotButton = -1;
    LONG_PTR buttonFont = 0;
    bool buttonsKnown = false;
};

// Enters a tab control or toolbar in toolbarItems and puts the tab procedure on it; the
// existing record when it is there already, null when no skinned window holds it.
TabControlRecord* InstallTabEntry(HWND control, std::optional<COLORREF> keyColor = {});

// A page: a plain window (not a control of a family) inside a tab control.
bool IsTabPage(HWND window);
// The tab controls' pages made containers, with the tab control's panel.
void RegisterTabPages(HWND tab);

// The tabs and the page frame over the composed picture of a tab control's container.
void DrawTabControl(HWND tab, const ContainerEntry& c, BackBuffer& picture);
// The picture of a page: the part of its tab control's picture that it covers.
void PaintTabPagePicture(HWND page, BackBuffer& out);

// The tabs changed: the tab control's container is drawn again from the background at its
// next paint; after a change of selection its pages are too.
void MarkTabControlStale(HWND tab, bool pages = true);

} // namespace moban::skin
