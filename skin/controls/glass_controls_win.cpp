/*
 * Keeps and shows a control's composed background picture within its window's control lists.
 * StartPicture recomposes the kept image only when the client size, the caller's state values, a
 * move or a stale window background make it differ. It returns true exactly when it recomposed, so
 * the caller draws its content on top before ShowPicture copies the picture out and commits it to
 * the window's image. ShowFrameAndPicture paints the ring between the window and client rectangles
 * from the window's background snapshot. The small helpers track mouse leave, set the window's
 * hover fields and draw the scroll covers' chevron.
 */
#include "skin/controls/glass_controls_win.h"

#include <algorithm>
#include <cmath>

#include "skin/controls/control_services_win.h"

namespace moban::skin {

// A record counts only when its 1-based list index is in range and the entry at that index points
// back to this very record; anything else gives null.
ControlEntry* EntryOfRecord(const SkinnedControl& record) {
    SkinWindow* w = RecordAt(record.windowIndex);
    if (!w || record.listIndex < 1) return nullptr;
    std::vector<ControlEntry>& list = FamilyList(*w, record.family);
    if (record.listIndex > static_cast<int>(list.size())) return nullptr;
    ControlEntry& entry = list[static_cast<size_t>(record.listIndex - 1)];
    return entry.record == &record ? &entry : nullptr;
}

bool StartPicture(SkinnedControl& record, KeptPicture& kept, std::vector<long> state) {
    RECT client;
    GetClientRect(record.handle, &client);
    // The client size joins the caller's state, so a resize alone forces a new picture.
    state.push_back(client.right);
    state.push_back(client.bottom);
    ControlEntry* entry = EntryOfRecord(record);
    const bool backgroundChanged = entry && entry->backgroundStale;
    if (kept.image && !backgroundChanged && !kept.moved && kept.image.Width() == client.right &&
        kept.image.Height() == client.bottom && kept.drawnFrom == state)
        return false;
    // The stale flag is cleared only on the path that recomposes, so the background change is used
    // up by this picture.
    if (entry) entry->backgroundStale = false;
    kept.moved = false;
    kept.drawnFrom = std::move(state);
    ComposeControlBackground(record.handle, kept.image);
    return true;
}

void ShowPicture(const SkinnedControl& record, const BackBuffer& picture, HDC dc) {
    if (!picture) return;
    if (dc) {
        BitBlt(dc, 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
    } else {
        WindowDc own(record.handle);
        if (own) BitBlt(own.Get(), 0, 0, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
    }
    // The picture is committed to the window's image after it is shown, into either DC.
    CommitUnlessHeld(record, picture);
}

POINT ClientOriginInWindow(HWND control) {
    RECT window;
    GetWindowRect(control, &window);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    return {origin.x - window.left, origin.y - window.top};
}

void ShowFrameAndPicture(const SkinnedControl& record, const BackBuffer& picture) {
    RECT window;
    GetWindowRect(record.handle, &window);
    const int W = window.right - window.left, H = window.bottom - window.top;
    // When the window and client sizes match there is no ring, so nothing is drawn.
    if (W == picture.Width() && H == picture.Height()) return;
    const POINT origin = ClientOriginInWindow(record.handle);
    WindowDc dc(record.handle, true);
    if (!dc) return;
    if (SkinWindow* w = RecordAt(record.windowIndex); w && w->backgroundSnapshot) {
        // The window's own background lies where the frame would be; the client picture goes
        // on top of it, so nothing of the frame is ever seen.
        POINT at{window.left, window.top};
        ScreenToClient(w->window, &at);
        // Saving and restoring the DC drops the client-area exclusion before the picture is copied
        // in.
        const int saved = SaveDC(dc.Get());
        ExcludeClipRect(dc.Get(), origin.x, origin.y, origin.x + picture.Width(), origin.y + picture.Height());
        BitBlt(dc.Get(), 0, 0, W, H, w->backgroundSnapshot.Dc(), at.x, at.y, SRCCOPY);
        RestoreDC(dc.Get(), saved);
    }
    if (picture) BitBlt(dc.Get(), origin.x, origin.y, picture.Width(), picture.Height(), picture.Dc(), 0, 0, SRCCOPY);
}

void TrackLeave(HWND control) {
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, control, 0};
    TrackMouseEvent(&track);
}

void SetHoverFamily(const SkinnedControl& record, int familyCode) {
    if (SkinWindow* w = RecordAt(record.windowIndex)) w->controlHoverFamily = familyCode;
}

void ClearPaintedHot(const SkinnedControl& record) {
    if (SkinWindow* w = RecordAt(record.windowIndex)) w->controlHover2 = 0;
}

void DrawArrowGlyph(Gdiplus::Graphics& g, const Gdiplus::RectF& box, ArrowDirection direction, COLORREF color) {
    // The scroll covers' chevron is 8 wide and 4 deep in a 14-pixel box; smaller boxes shrink it.
    const bool pointsAlongY = direction == ArrowDirection::Up || direction == ArrowDirection::Down;
    const float room = std::min(box.Width, box.Height);
    // The half-width uses the side across the arrow's direction and stays between 2 and 4. The
    // depth is at most the half-width. For example, a 14 by 14 box gives half 4 and depth 4, and
    // an 8 by 8 box gives 2 and 2.
    const float half = std::clamp(std::floor((pointsAlongY ? box.Width : box.Height) / 2 - 2), 2.0f, 4.0f);
    const float depth = std::min(half, std::max(2.0f, std::floor(room / 2 - 1)));
    const float cx = box.X + box.Width / 2, cy = box.Y + box.Height / 2;
    // The upward chevron about the box's middle, turned for the other directions.
    const Gdiplus::PointF up[3] = {{-half, depth / 2}, {0, -depth / 2}, {half, depth / 2}};
    Gdiplus::PointF points[3];
    for (int i = 0; i < 3; ++i) {
        const float x = up[i].X, y = up[i].Y;
        switch (direction) {
        case ArrowDirection::Up: points[i] = {cx + x, cy + y}; break;
        case ArrowDirection::Down: points[i] = {cx + x, cy - y}; break;
        // Swapping x and y turns the upward chevron toward the left; negating the new x for Right
        // turns it the other way.
        case ArrowDirection::Left: points[i] = {cx + y, cy + x}; break;
        case ArrowDirection::Right: points[i] = {cx - y, cy + x}; break;
        }
    }
    Gdiplus::Pen pen(GlassArgb(color), 2);
    // Round joins keep the tip of the 2-pixel-wide pen from ending in a sharp point.
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    g.DrawLines(&pen, points, 3);
}

} // namespace moban::skin
