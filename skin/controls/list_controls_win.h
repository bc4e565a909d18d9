#pragma once
// Skinned list-type controls: list boxes, the drop-down lists of combo boxes, list views,
// tree views, IP-address and date-time controls. The controls still draw their own items,
// but into a picture whose ground is the window's skin under a white veil; their frame is a
// thin line that takes the theme colour on focus and hover, and their scroll bars lie under
// scroll covers.
#include <windows.h>

#include <vector>

#include <optional>

#include "services/gdi_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

inline constexpr int kLastHoveredList = 4; // the window's last-hovered family code for list-type controls
// The ground tree views and list boxes paint their items on; it is keyed out over the skin.
inline constexpr COLORREF kTreeKeyColor = RGB(255, 0, 255);

enum class ListKind { ListBox, DropList, ListView, TreeView, IpAddress, DateTime };

struct ListRecord : SkinnedControl {
    ListKind kind = ListKind::ListBox;
    bool keyboardScrolling = false; // an arrow key is held
    bool needsRedraw = true;
    bool hoverSeen = false;
    // The cover part under the mouse (kCoverThumb, kCoverFirstArrow, kCoverSecondArrow), per bar.
    int verticalHot = 0, horizontalHot = 0;
    // The veiled ground, kept while the control's place, size and the window's background hold.
    BackBuffer veil;
    RECT veilPlace{};
    bool veilStale = true;
    unsigned veilVersion = 0, brushVersion = ~0u;
    // The veiled ground's mean colour, for rows the control draws outside the skin's paint.
    COLORREF average = RGB(255, 255, 255);
    unsigned averageVersion = ~0u;
    // The finished picture of the client area, and for a tree view its own drawing.
    BackBuffer image, items;
    // The ring around the client area as last drawn, and the look it was drawn for.
    BackBuffer frame;
    int frameLook = -1;
    RECT framePlace{};
    // The frame on screen is the kept one; cleared whenever the control shows, moves or changes.
    bool frameShown = false;
    // The control's own children (a list view's header, a label being edited) as found at its
    // last full paint: a paint while the window is dragged leaves them out without walking
    // them again, each step of a walk being a round trip to the window server under Wine.
    std::vector<HWND> children;
};

ListRecord* ListRecordOf(HWND control);
// A clean repaint of a list while nothing in it can change (its window being dragged): its
// rectangle of the window's image into `dc`, its shown children left out.
void PaintListFromWindowImage(HWND control, SkinWindow& w, HDC dc);

// Registers one list-type control with its covers (list boxes, list views and tree views).
// Returns its record; the existing one when registered before; null when it is not skinned.
// `windowIndex`: the skinned window of a control outside its parent chain (a drop-down list).
ListRecord* InstallListControl(HWND control, int windowIndex = 0);

// The frame around a list-type control; a flag left out is taken from its record.
// `onlyWhenStale`: nothing when the frame on screen is the one that would be drawn (a paint
// of the items alone leaves the frame as it is).
void PaintListFrame(HWND control, std::optional<bool> hot = {}, std::optional<bool> focused = {},
                    bool onlyWhenStale = false);

// The skinned window's reply to WM_CTLCOLORLISTBOX: true with the brush when the skin answers.
bool AnswerListColor(HWND control, HDC dc, LRESULT* brush);

} // namespace moban::skin
