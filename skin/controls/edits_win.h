#pragma once
// Skinned edit boxes: the window's skin under a white veil as their background, a thin
// frame that takes the theme colour on focus and hover, and scroll covers over their bars.
// Also the children with WS_EX_TRANSPARENT, which only get the skin painted behind them.
#include <windows.h>

#include <optional>

#include "services/gdi_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

// The colour a control lays over the skin, and a second pair that overrides it.
inline constexpr wchar_t kPropBackColor[] = L"Kj_bjys";
inline constexpr wchar_t kPropBackOpacity[] = L"Kj_bjystmd";
inline constexpr wchar_t kPropOverrideOn[] = L"Zqk_Szqk";
inline constexpr wchar_t kPropOverrideColor[] = L"Zqk_bjs";
inline constexpr wchar_t kPropOverrideOpacity[] = L"Zqk_bjstmd";
inline constexpr wchar_t kPropCompanion[] = L"Zqk_gljb"; // a window shown and hidden with the edit

inline constexpr int kLastHoveredEdit = 1; // the window's last-hovered family code for edit boxes

struct VeilColor {
    COLORREF color;
    int opacity;
};
// White at controlAlpha unless the control carries a colour of its own; `override` also
// reads the Zqk_ pair. A given opacity replaces the one found.
VeilColor ControlVeil(HWND control, bool useOverride, std::optional<int> opacity = {});

// An edit box's record: its focus and mouse state, its covers and brush (in the shared
// part), and the pictures its painters keep.
struct EditRecord : SkinnedControl {
    // The veiled client background and the frame, kept until the edit's size, place, look
    // or the window's background changes.
    BackBuffer veil;
    int veilOpacity = -1;
    RECT veilPlace{};
    // Counts the veil's compositions: the colour reply's brush is made again only for a new one.
    unsigned veilVersion = 0;
    unsigned brushVersion = ~0u;
    BackBuffer frame;
    int frameLook = -1;
    RECT framePlace{};
    // The frame on screen is the kept one: a paint of the text alone (every keystroke) leaves
    // it. Cleared whenever the box shows, moves or changes its look.
    bool frameShown = false;
    // The program is setting the box's text and draws it at once after: the window's own
    // invalidation of the changed box is left out.
    bool settingNow = false;
};
EditRecord* EditRecordOf(HWND edit);

// Registers and subclasses one edit box of a skinned window and gives it its covers;
// an edit already registered is left as it is. Returns its list index, 0 when not skinned.
int InstallEdit(HWND edit);
// The window's direct see-through children other than edit boxes.
void InstallTransparentChildren(SkinWindow& w, HWND parent);

// The painters. A flag left out is taken from the edit's record. `onlyWhenStale`: nothing when
// the frame shown is the one that would be drawn.
void PaintEditFrame(HWND edit, std::optional<bool> focused = {}, std::optional<bool> hot = {},
                    bool onlyWhenStale = false);
void PaintEditFrame(EditRecord& edit, std::optional<bool> focused = {}, std::optional<bool> hot = {},
                    bool onlyWhenStale = false);
// Into `dc` at (0, 0), or into the edit's window DC at the client area when `dc` is null.
void EraseEditBackground(HWND control, HDC dc, std::optional<int> opacity = {});
void EraseEditBackground(EditRecord& edit, HDC dc, std::optional<int> opacity = {});

// The reply to WM_CTLCOLOREDIT for a skinned edit: text colours set on `dc` and a pattern
// brush of what lies behind the text, which replaces the edit's previous one.
HBRUSH EditColorBrush(HWND edit, HDC dc);

} // namespace moban::skin
