#pragma once
// Scroll covers: small "Static" windows laid over a control's real scroll bars that draw a
// slim glass track, thumb and chevron buttons. A static answers hit tests with
// HTTRANSPARENT, so every click still reaches the scroll bar underneath.
#include <windows.h>

#include <array>
#include <optional>

#include "services/gdi_win.h"

namespace Gdiplus {
class Graphics;
}

namespace moban::skin {

inline constexpr wchar_t kPropCoveredControl[] = L"Mngd_zct";

// Hit parts of a cover, as its painter and hit test number them.
inline constexpr int kCoverThumb = 1;
inline constexpr int kCoverFirstArrow = 3;
inline constexpr int kCoverSecondArrow = 4;

// The parts of one cover in cover coordinates, edges inclusive.
struct CoverGeometry {
    RECT firstArrow{}, secondArrow{}, thumb{};
};

struct ScrollCovers {
    HWND vertical = nullptr, horizontal = nullptr;
    CoverGeometry verticalParts, horizontalParts;
    // What each cover last showed: a bar that reports no arrow size keeps it.
    BackBuffer verticalImage, horizontalImage;
    int verticalHot = 0, horizontalHot = 0;
    // The bar and hot part each image was drawn for: a repaint that would draw the same
    // picture again (every keystroke asks) does nothing.
    std::array<int, 7> verticalDrawn{}, horizontalDrawn{};
};

// Makes the cover of one scroll bar of `control` (a child of the control's parent) and keeps
// it in the control's record; null for a control without one. Visible only when the control
// is. Returns the existing one when made.
HWND CreateScrollCover(HWND control, bool vertical);
// The control's covers, or null when it has none.
ScrollCovers* CoversOf(HWND control);
// Destroys the control's covers; a control going away takes them along.
void DestroyScrollCovers(HWND control);
// Destroys the cover windows that still exist (the record's end).
void DestroyCoverWindows(ScrollCovers& covers);

// Shows or hides each cover with its scroll bar and moves it over the bar. For list-type
// controls a caller's show command decides instead of the control's visibility.
void PlaceCovers(HWND control, std::optional<bool> show = {});
// Draws one cover with `hotPart` (0, kCoverThumb, kCoverFirstArrow, kCoverSecondArrow).
void PaintCover(HWND control, bool vertical, int hotPart, HDC target = nullptr);
// Repaints each cover that exists and whose scroll style the control has.
void RepaintCovers(HWND control, int verticalHot = 0, int horizontalHot = 0);
// The part of one cover under a screen point: kCoverFirstArrow, kCoverSecondArrow, kCoverThumb or 0.
int HitCoverPart(HWND control, bool vertical, POINT screen);

// The covers' down chevron, kChevronSize pixels square, its box's corner at (x, y); the combo
// boxes' drop button shows the same glyph.
inline constexpr int kChevronSize = 14;
void DrawDownChevron(Gdiplus::Graphics& g, float x, float y);

// The cover's size and position over its bar, in the parent's client coordinates; false
// when the bar reports nothing to cover.
bool ScrollBarPlace(HWND control, bool vertical, RECT& place);

// The non-client paint of a control with covers: the system draws its scroll bars alone (the
// covers lie over them; the `wp` region of WM_NCPAINT limits it), never the ring around the
// client area, which is the skin's. Returns what the default procedure returned.
LRESULT PaintSystemScrollBarsOnly(HWND control, WPARAM wp);

} // namespace moban::skin
