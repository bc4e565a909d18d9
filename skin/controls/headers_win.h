#pragma once
// Skinned column headers, alone or inside a list view: every item a glassy cell over the
// window's skin, the one under the mouse tinted.
#include <windows.h>

#include <string>
#include <vector>

#include "services/gdi_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

inline constexpr int kLastHoveredHeader = 9; // the window's last-hovered family code for headers
// Pixels at each side of an item where the mouse resizes the column and highlights nothing.
inline constexpr int kHeaderResizeZone = 5;

struct HeaderRecord : SkinnedControl {
    bool mouseOver = false;
    int hotItem = 0;        // 1-based, 0 none
    int paintedHotItem = 0; // the hot item the header last showed
    int pressedItem = 0;
    // The list view's font for a header inside one, else the header's own.
    std::wstring fontFace = L"宋体";
    float fontSize = 12; // pixels
    int fontStyle = 0;   // Gdiplus::FontStyle bits
    BackBuffer image;
    // The items as last asked, until a message that may change them reaches the header.
    struct Item {
        RECT place{};
        std::wstring text;
        long textHash = 0; // of text, for the comparison of what the picture was drawn from
        int format = 0, image = 0;
    };
    std::vector<Item> items;
    bool itemsKnown = false;
    // What the image was last drawn from: a repaint with the same only copies it.
    std::vector<long> drawnFrom;
};

HeaderRecord* HeaderRecordOf(HWND header);

// The 1-based item whose rectangle, less its resize zones, holds client x; 0 for none.
int HeaderItemAt(HWND header, int x);

// Draws every item into `dc` (the header's own DC when null) and into the window's image.
void PaintHeader(HWND header, HDC dc = nullptr);

} // namespace moban::skin
