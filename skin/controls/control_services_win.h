#pragma once
// What every skinned control shares: how it is registered and subclassed, the background
// it is painted over, how its finished picture goes back into the window's image, and the
// hover fade-in.
#include <windows.h>

#include "services/subclass_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

enum class ControlFamily {
    Buttons,
    Edits,
    ListControls,
    Trackbars,
    ProgressBars,
    ComboBoxes,
    UpDowns,
    Headers,
    ToolbarItems,
    Statics,
    RichEdits
};
std::vector<ControlEntry>& FamilyList(SkinWindow& w, ControlFamily family);

// Enters a control in its window's family list and subclasses it with `proc` (null: the
// shared procedure that only keeps containers informed). Sets Hw_FuID, Hw_lbID (0 for rich
// edits), Hw_hProc, Kj_Ztys 0 and Kj_Jzzts RGB(96, 96, 96). Returns the entry's index, or
// the existing one when the control is already in the list.
int RegisterSkinnedControl(HWND control, ControlFamily family, ChainedProc proc = nullptr);
// The shared part of a control's subclass procedure: call first from each family's.
LRESULT ControlSubclassDefault(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Messages that only ask a control something or have it draw itself, whatever its class.
bool OnlyAsksOrDraws(UINT msg);
// Handles a message of a control that keeps what it last asked of the control in its record
// (`known` says whether that still holds): a message that may change the control forgets it
// before and after, since a paint that comes while the message is handled may ask before
// the change. `leavesAlone` is the family's verdict on the message.
template <class Handle> LRESULT HandleForgetting(bool& known, bool leavesAlone, Handle handle) {
    if (leavesAlone) return handle();
    known = false;
    const LRESULT result = handle();
    known = false;
    return result;
}

// A new 32-bit memory picture of the control's client size holding what the skinned
// window shows behind it (black where no skinned window is found). Caller owns it.
void ComposeControlBackground(HWND control, BackBuffer& out, int inset = 0, bool shaped = false, int radius = 5,
                              bool plain = true);
// A pattern brush holding a copy of the picture's pixels (the picture may go); null when
// none can be made. The caller owns it.
HBRUSH PatternBrushOf(const BackBuffer& picture);
// The same from 32-bit top-down pixels of a DIB section.
HBRUSH PatternBrushOfPixels(const void* bits, int width, int height);
// Copies a finished control picture into the window's composite image.
void CommitToWindowCache(HWND control, HDC picture, bool tabIndex = false, bool wholeWindow = false);
// The same for a control's whole client picture, left out where the window's image already
// holds it (a clean repaint): unless something drew over the control's place since, the copy
// would change nothing.
void CommitUnlessHeld(const SkinnedControl& control, const BackBuffer& picture, bool tabIndex = false);
// Where a control's client area lies in its skinned window's image, and the count of that
// window's background drawings: what a kept picture of the control was drawn over.
struct PlaceInImage {
    POINT at{0, 0};
    long background = -1; // -1: no skinned window holds the control
};
PlaceInImage PlaceInImageOf(const SkinnedControl& control);
// The same for one part of the control's client area (client coordinates): a paint of a
// few lines commits those lines.
void CommitPartToWindowCache(HWND control, HDC picture, const RECT& part);
// The same for a control whose window is known (no property look-ups: each is a round trip to
// the window system under Wine, and an edit box commits at every keystroke).
void CommitPartToWindowCache(SkinWindow* w, HWND control, HDC picture, const RECT& part);

// Hover fade-in: at most one runs; ten 20 ms ticks at opacity 25, 50 ... 250.
void StartFadeIn(HWND window, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                 HDC destination = nullptr, bool layered = false, bool keepSource = false);
void CancelFades();
// Ends the fades drawing into a window that is going away.
void CancelFadesOf(HWND window);
size_t RunningFades();
// One tick of the fade with that timer (tests and the timer procedure).
void FadeTick(UINT_PTR timer);
UINT_PTR CurrentFadeTimer();

void MarkContainerDirty(HWND control);

// Rounded rectangles of the control painters, and the inner glow.
void AddRoundRectInt(Gdiplus::GraphicsPath& path, int x, int y, int w, int h, int d);
void InnerGlow(Gdiplus::Graphics& g, Gdiplus::GraphicsPath& path, int count, COLORREF color, int opacity);
// The mark of the control that has the keyboard: a colour of its own, since the theme colour
// may be black, and the program's panels are dark.
inline constexpr COLORREF kFocusMarkColor = RGB(34, 202, 221);

// Small class tests.
std::wstring ClassNameOf(HWND window);
bool HasVScroll(HWND window);
bool HasHScroll(HWND window);
bool IsVisibleStyle(HWND window);
bool IsTransparentEx(HWND window);
int ContainerIndexOf(const SkinWindow& w, HWND control);
// A registered container's entry in whichever skinned window holds it (and that window's
// index); null when it is none.
ContainerEntry* FindContainerEntry(HWND container, int* windowIndex = nullptr);

} // namespace moban::skin
