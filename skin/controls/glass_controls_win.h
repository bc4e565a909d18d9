#pragma once
// What the trackbars, progress bars and up-down controls share: their finished pictures kept
// between paints, showing a picture in the control and in the window's image, the frame the
// system would draw and the arrow glyphs. All three draw the glass of the push buttons: white
// and theme-tinted translucent shapes over the composed window background.
#include <windows.h>

#include <vector>

#include "services/gdi_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/skin_engine_win.h"

namespace moban::skin {

inline constexpr COLORREF kGlassWhite = RGB(255, 255, 255);
inline constexpr COLORREF kGlassBlack = RGB(0, 0, 0);

inline Gdiplus::Color GlassArgb(COLORREF color, int opacity = 255) {
    return Gdiplus::Color(ArgbFromColorref(color, opacity));
}
inline COLORREF GlassTheme() { return Engine().globals.themeColor; }

// A control's finished picture and what it was drawn from. Painting the same state again (a
// repaint after another window went away, every tick of a shine that is outside the bar) only
// copies it.
struct KeptPicture {
    BackBuffer image;
    std::vector<long> drawnFrom;
    bool moved = true; // the control changed place: other pixels lie behind it
};

// The control's entry in its window's family list; null when the record leads to none.
ControlEntry* EntryOfRecord(const SkinnedControl& record);
// True when `state` differs from what the kept picture shows, the window's background changed
// or the control moved; the picture then holds the background behind the control, ready to
// be drawn on. False leaves the picture as it is. Either way the picture is the client size.
bool StartPicture(SkinnedControl& record, KeptPicture& kept, std::vector<long> state);
// Copies the picture into `dc` (the control's own DC when null) and into the window's image
// where that does not hold it already.
void ShowPicture(const SkinnedControl& record, const BackBuffer& picture, HDC dc);
// The frame the system would draw around the client area (WS_BORDER, the edges) is covered
// with the window's background, and the client picture is shown inside it again. A control
// without a frame is left alone.
void ShowFrameAndPicture(const SkinnedControl& record, const BackBuffer& picture);

// Asks for the WM_MOUSELEAVE that ends a hot state.
void TrackLeave(HWND control);
// The window's painted-hot index goes back to none and the family code is set.
void SetHoverFamily(const SkinnedControl& record, int familyCode);
void ClearPaintedHot(const SkinnedControl& record);

enum class ArrowDirection { Up, Down, Left, Right };
// A chevron like those of the scroll covers, centred in `box` and scaled down to fit it.
void DrawArrowGlyph(Gdiplus::Graphics& g, const Gdiplus::RectF& box, ArrowDirection direction, COLORREF color);

// The client rectangle's corner in the control's window rectangle.
POINT ClientOriginInWindow(HWND control);

// The paint rows every glass control answers alike, over the family's painter
// `paint(record, dc)` (a null DC: the control's own). WM_PAINT paints into the DC the message
// brings, or between BeginPaint and EndPaint; WM_NCPAINT paints and covers the system's frame.
template <class Record, class Painter> LRESULT AnswerGlassPaint(Record& r, WPARAM wp, Painter paint) {
    if (wp) {
        paint(r, reinterpret_cast<HDC>(wp));
        return 0;
    }
    PaintDc dc(r.handle);
    paint(r, dc.Get());
    return 0;
}
template <class Record, class Painter> LRESULT AnswerGlassNcPaint(Record& r, Painter paint) {
    paint(r, nullptr);
    ShowFrameAndPicture(r, r.picture.image);
    return 1;
}

// The record of entry `entryIndex` (counted from 1) of a window's family list, when it is a
// `Record`; null otherwise.
template <class Record>
Record* GlassRecordAt(int windowIndex, std::vector<ControlEntry> SkinWindow::*family, int entryIndex) {
    SkinWindow* w = RecordAt(windowIndex);
    if (!w || entryIndex < 1 || entryIndex > static_cast<int>((w->*family).size())) return nullptr;
    return dynamic_cast<Record*>((w->*family)[static_cast<size_t>(entryIndex - 1)].record);
}

} // namespace moban::skin
