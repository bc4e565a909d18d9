#include "skin/controls/control_families_win.h"

#include "skin/controls/control_services_win.h"
#include "skin/controls/edits_win.h"
#include "skin/controls/toolbars_win.h"

namespace moban::skin {

void InstallToolbars(SkinWindow& w, HWND parent) { InstallFirstToolbar(w, parent); }

// Rich edit boxes have no list entry: they only carry the window's index and colours.
void InstallRichEdits(SkinWindow& w, HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::wstring name = ClassNameOf(child);
        if (name == L"RichEdit20W" || name == L"RichEdit20A") RegisterSkinnedControl(child, ControlFamily::RichEdits);
    }
}

void InstallControlFamilies(SkinWindow& w, HWND parent) {
    InstallPushButtons(w, parent);
    InstallCheckBoxesAndRadios(w, parent);
    InstallEditsAndComboBoxes(w, parent);
    InstallTrackbars(w, parent);
    InstallProgressBars(w, parent);
    InstallListControls(w, parent);
    InstallUpDowns(w, parent);
    InstallHeaders(w, parent);
    InstallToolbars(w, parent);
    InstallRichEdits(w, parent);
}

bool FamilyAnswersColor(HWND control, UINT msg, HDC dc, LRESULT* brush) {
    // A read-only or disabled edit asks with WM_CTLCOLORSTATIC; it lies on the same veil.
    if (msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORSTATIC) return false;
    if (!Engine().globals.controlTransparency || !Engine().globals.skinControlsEnabled) return false;
    if (!EditRecordOf(control) || ClassNameOf(GetParent(control)) == L"ComboBox") return false;
    *brush = reinterpret_cast<LRESULT>(EditColorBrush(control, dc));
    return true;
}

} // namespace moban::skin
