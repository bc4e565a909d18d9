#pragma once
// A canvas control: paints the skin background behind it, a rounded dark panel with a
// soft shadow, and the texts drawn on it (kept, so every repaint draws them again).
// Child controls placed on it send their notifications on to the canvas's parent.
#include <windows.h>

#include <string>
#include <vector>

#include "services/gdi_win.h"

namespace moban {

class Canvas {
public:
    // Creates the canvas control as a child of parent; the object lives until the control is destroyed.
    static Canvas* Create(HWND parent, int id, int x, int y, int width, int height);
    static Canvas* FromHwnd(HWND hwnd);

    Canvas();
    // Draws text (UTF-8) at (x, y) in "宋体" 12, white, now and at every repaint.
    void DrawTextAt(const std::string& textUtf8, int x, int y);
    // Marks the canvas to be painted again, without erasing.
    void Redraw();
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    struct TextItem {
        std::wstring text;
        int x, y;
    };
    const std::vector<TextItem>& texts() const { return texts_; }

    HWND hwnd = nullptr;

private:
    void OnPaint();

    FontOwner font_;
    BackBuffer buffer_; // kept between paints; remade only when the size changes
    std::vector<TextItem> texts_;
};

} // namespace moban
