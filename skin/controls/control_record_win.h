#pragma once
// One record per skinned control. It is made when the control is subclassed, travels to the
// family's procedure as the subclass's reference data, owns everything the skin made for the
// control (the colour reply's brush and its picture; the families add their covers, kept
// pictures and state) and is freed at WM_NCDESTROY, after the family's procedure has seen it.
// The window properties other code reads (Hw_FuID, Hw_lbID, Hw_hProc, Kj_dxjb, Kj_wtjb ...)
// are still set; the skin itself reads the record.
#include <windows.h>

#include <memory>

#include "services/subclass_win.h"
#include "skin/controls/control_services_win.h"
#include "skin/controls/scroll_cover_win.h"

namespace moban::skin {

struct SkinnedControl {
    SkinnedControl() = default;
    SkinnedControl(const SkinnedControl&) = delete;
    SkinnedControl& operator=(const SkinnedControl&) = delete;
    virtual ~SkinnedControl();

    HWND handle = nullptr;
    ControlFamily family = ControlFamily::Buttons;
    int windowIndex = 0; // Hw_FuID
    int listIndex = 0;   // Hw_lbID: 1-based place in the window's family list
    WNDPROC oldProc = nullptr;
    bool focused = false;
    bool hot = false;
    bool mouseDown = false;
    // The glass covers over the control's scroll bars, when it has them: destroyed with it.
    std::unique_ptr<ScrollCovers> covers;
    // What the Kj_Ztys / Kj_Jzzts and Kj_bjys / Kj_bjystmd properties say, set with them by the
    // skin's own setters (nothing sets the Zqk_ override pair of a skinned control). The
    // painters read these: under Wine each reading of a window property is a round trip to the
    // window server, and a keystroke's paints read dozens.
    COLORREF textColor = 0;
    COLORREF disabledTextColor = RGB(96, 96, 96);
    COLORREF backColor = 0;
    int backOpacity = 0;

    // The colour reply's pattern brush and the picture it was made from: the previous pair is
    // deleted, and both are published as Kj_dxjb / Kj_wtjb for readers outside the skin.
    void KeepBrush(HBRUSH brush, HBITMAP picture = nullptr);
    HBRUSH Brush() const { return brush_; }
    HBITMAP Picture() const { return picture_; }

    // Whether the control has child windows: asked of the window server once, then kept by
    // the notices of children made and destroyed (NoteChildNotice, from the shared layer of
    // every skinned control). Under Wine each walk is a round trip, and paints ask at every
    // keystroke.
    bool HasChildren();
    void NoteChildNotice(WPARAM wp);

private:
    bool hasChildren_ = false;
    bool childrenKnown_ = false;
    HBRUSH brush_ = nullptr;
    HBITMAP picture_ = nullptr;
    bool published_ = false; // the properties name brush_ and picture_
};

// The record of a skinned control; null when the control has none. A look-up in this
// process (no window property), for code that is not inside the control's own procedure.
SkinnedControl* ControlRecordOf(HWND control);
template <class Record> Record* ControlRecordAs(HWND control) {
    return dynamic_cast<Record*>(ControlRecordOf(control));
}
// The record a family procedure was given as its reference data.
template <class Record> Record* RecordFromRef(DWORD_PTR ref) {
    return static_cast<Record*>(reinterpret_cast<SkinnedControl*>(ref));
}

// Registers `control` in its window's family list with `record` (a plain SkinnedControl when
// null) and subclasses it with `proc` (null: the shared procedure that only keeps containers
// informed), passing the record as the reference data. Returns the record, or the existing one
// when the control is already registered in that family; null when no skinned window holds it.
// `windowIndex` names the window for a control outside its parent chain (an open drop-down list
// is a window of the desktop); 0 finds it through the parents.
SkinnedControl* RegisterControlRecord(HWND control, ControlFamily family, ChainedProc proc,
                                      std::unique_ptr<SkinnedControl> record, int windowIndex = 0);
template <class Record>
Record* RegisterControl(HWND control, ControlFamily family, ChainedProc proc, int windowIndex = 0) {
    return dynamic_cast<Record*>(RegisterControlRecord(control, family, proc, std::make_unique<Record>(), windowIndex));
}

// The brush of a colour reply kept with the control: in its record when it has one, else in
// the Kj_dxjb / Kj_wtjb properties of a child no family took. The previous pair is deleted.
void KeepControlBrush(HWND control, HBRUSH brush, HBITMAP picture = nullptr);
// Deletes the kept pair, wherever it is kept.
void ReleaseControlBrush(HWND control);

// The text colour the painters use for `control`: Kj_Jzzts when `disabled`, else Kj_Ztys;
// from its record when it has one.
COLORREF ControlTextColor(HWND control, bool disabled = false);
// The same, disabled when the control is.
COLORREF ControlTextColorNow(HWND control);

// The skinned window holding the control, when it is still skinned.
SkinWindow* WindowOf(const SkinnedControl& control);

// Controls with a record, for the count tests.
size_t LiveControlRecords();

} // namespace moban::skin
