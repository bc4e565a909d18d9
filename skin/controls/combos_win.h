#pragma once
// Skinned combo boxes: drawn whole by the skin, a white veil over the window's background
// with a thin frame, a glass drop button with a chevron and, for the styles without an edit
// field, the selected text. An editable combo's edit field is a skinned edit box.
#include <windows.h>

#include <optional>
#include <string>

#include "services/gdi_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/kept_pictures_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

inline constexpr int kLastHoveredCombo = 3; // the window's last-hovered family code for combo boxes

struct ComboRecord : SkinnedControl {
    ~ComboRecord() override;

    struct Look {
        bool hot = false, focused = false;
        RECT place{}; // in the skinned window's client coordinates
        LONG style = 0;
        COLORREF textColor = 0;
        int veil = 0; // opacity of the white veil
        std::wstring text;
        bool operator==(const Look&) const;
    };
    using Picture = KeptPictures<Look>::Picture;
    KeptPictures<Look> pictures;
    HWND editField = nullptr; // of an editable combo
    // The text the combo showed when last asked, until a message that may change it comes:
    // a clean repaint then asks nothing of the combo.
    std::wstring text;
    bool textKnown = false;
    // The colour reply for a child the skin does not otherwise know (none of its own record).
    HBRUSH strayChildBrush = nullptr;
};

// Registers and subclasses the direct "ComboBox" children of `parent`, each editable one's
// edit field as a skinned edit box.
void InstallComboBoxes(SkinWindow& w, HWND parent);

// Draws the combo to the screen and into its window's image. Focus left out is the record's;
// hot left out is the record's (set from the first mouse move until the mouse leaves).
void PaintCombo(HWND combo, std::optional<bool> hot = {}, std::optional<bool> focused = {});

// The reply to a combo child's WM_CTLCOLOREDIT/WM_CTLCOLORSTATIC: text colour and
// transparent mode set on `dc`, and a new pattern brush of the child's background that
// replaces the child's previous one.
HBRUSH ComboChildColorBrush(HWND combo, HWND child, HDC dc);

} // namespace moban::skin
