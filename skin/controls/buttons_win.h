#pragma once
// Push buttons, check boxes and radio buttons of a skinned window: their entries, the
// subclass procedure that follows their state, and the painters. Push buttons become
// owner-drawn and are painted when their parent answers WM_DRAWITEM; check boxes and radio
// buttons paint in their own WM_PAINT. The installers are in control_families_win.h.
#include <string>

#include "skin/controls/button_kind.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/kept_pictures_win.h"
#include "skin/controls/glass_controls_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

// Set on check boxes: they take the look of the control picture strip and the tick animation.
inline constexpr wchar_t kPropCheckBoxLook[] = L"Xzk_dhxg";

// Item-state bits the painters read (those of DRAWITEMSTRUCT; the hot bit is set only by
// the skin's own hover repaint).
inline constexpr UINT kButtonPressed = ODS_SELECTED;  // 1
inline constexpr UINT kButtonDisabled = ODS_DISABLED; // 4
inline constexpr UINT kButtonFocus = ODS_FOCUS;       // 16
inline constexpr UINT kButtonHot = ODS_HOTLIGHT;      // 64

// What the painters keep of a push button, check box or radio button beside the shared
// focus and mouse state.
struct ButtonRecord : SkinnedControl {
    ButtonKind kind = ButtonKind::Push;
    std::wstring caption; // follows WM_SETTEXT
    bool checked = false;
    HWND parent = nullptr;
    std::wstring fontFace = L"宋体";
    float fontSize = 12; // pixels
    int fontStyle = 0;   // Gdiplus::FontStyle bits
    int textEffect = -1; // plain text
    // A push button's last two pictures and what each was drawn from: a repaint with nothing
    // changed (an exposure, a neighbour's focus moving) and the hover going on and off only copy.
    struct PushLook {
        UINT state = 0;
        int x = 0, y = 0, w = 0, h = 0; // the client area in the window's client coordinates
        unsigned background = 0;        // the window's background as drawn
        COLORREF ink = 0, theme = 0;
        std::wstring caption, face;
        float size = 0;
        int style = 0, effect = 0;
        bool operator==(const PushLook&) const = default;
    };
    KeptPictures<PushLook> pushPictures;
    // A check box's or radio button's picture as last drawn (the tick's animation aside).
    KeptPicture boxPicture;
};

// The record of a registered button whose window is still skinned; null otherwise.
ButtonRecord* ButtonRecordOf(HWND button);

void PaintPushButton(HWND button, HDC dc, UINT state, const RECT& client);
void PaintCheckBox(HWND button, UINT state, bool animating, int frame);
void PaintRadioButton(HWND button, UINT state);
// Draws the button for its kind into its own DC, hot or not.
void HoverRepaint(HWND button, UINT state, bool hot);

// The WM_DRAWITEM of a window or container: true when the item was a skinned push button
// and has been painted.
bool PaintOwnerDrawnButton(const DRAWITEMSTRUCT& item);

} // namespace moban::skin
