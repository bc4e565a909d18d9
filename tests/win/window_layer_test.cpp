// The scoped GDI owners and the window-object helper: nothing leaks and every object is
// freed exactly once, whichever way a window's creation ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "gui_counts.h"
#include "services/gdi_win.h"
#include "services/window_class_win.h"
#include "services/window_text_win.h"

namespace moban {
namespace {

long GdiCount() { return test::GdiObjectsInUse(); }

TEST(GdiOwners, ObjectsAreDeletedOnceAndMovesTransferOwnership) {
    // Counted before any object is made; the end of the test compares against it.
    const long before = GdiCount();
    HBRUSH moved = nullptr;
    {
        BrushOwner a(CreateSolidBrush(RGB(1, 2, 3)));
        moved = a.Get();
        BrushOwner b(std::move(a));
        // A moved-from owner tests false.
        EXPECT_FALSE(a);
        EXPECT_EQ(b.Get(), moved);
        EXPECT_EQ(GetObjectType(moved), static_cast<DWORD>(OBJ_BRUSH)); // the move deleted nothing
        b.Reset(CreateSolidBrush(RGB(4, 5, 6)));
        EXPECT_EQ(GetObjectType(moved), 0u); // replaced: the old brush is gone
        // 200 fonts are made and freed, one per iteration; any leak would show in the count below.
        for (int i = 0; i < 200; ++i)
            FontOwner font(CreateFontW(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"宋体"));
    }
    EXPECT_EQ(GdiCount(), before);
}

TEST(GdiOwners, SelectionPutsThePreviousObjectBack) {
    MemoryDc dc(nullptr);
    ASSERT_TRUE(dc);
    HGDIOBJ original = GetCurrentObject(dc.Get(), OBJ_BRUSH);
    BrushOwner brush(CreateSolidBrush(RGB(9, 9, 9)));
    {
        // Selection selects the brush for its scope and puts the previous object back when the
        // scope ends.
        Selection selected(dc.Get(), brush.Get());
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), brush.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), original);
}

TEST(GdiOwners, BackBufferIsRebuiltOnlyWhenItsSizeChanges) {
    auto exercise = [] {
        HDC screen = GetDC(nullptr);
        BackBuffer buffer;
        // Calling Ensure again with the same size keeps the same bitmap, so 100 repeats must not
        // rebuild it.
        ASSERT_TRUE(buffer.Ensure(screen, 300, 200));
        HBITMAP first = buffer.Bitmap();
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(buffer.Ensure(screen, 300, 200));
        EXPECT_EQ(buffer.Bitmap(), first);
        // One pixel wider forces a rebuild.
        ASSERT_TRUE(buffer.Ensure(screen, 301, 200));
        EXPECT_EQ(buffer.Width(), 301);

        ASSERT_TRUE(buffer.EnsureDib(64, 32));
        ASSERT_NE(buffer.Bits(), nullptr);
        // Index 64 × 31 + 63 = 2047 is the last of 64 × 32 = 2048 pixels; the DWORD layout
        // 0x00RRGGBB makes 0x00FF0000 pure red.
        static_cast<DWORD*>(buffer.Bits())[64 * 31 + 63] = 0x00FF0000; // last pixel, rows top down
        EXPECT_EQ(GetPixel(buffer.Dc(), 63, 31), RGB(255, 0, 0));
        // A zero width fails and leaves the buffer empty, so it tests false.
        EXPECT_FALSE(buffer.Ensure(screen, 0, 10));
        EXPECT_FALSE(buffer);
        ReleaseDC(nullptr, screen);
    };
    // The first round lets the system fill its own caches (the screen DC's among them).
    exercise();
    const long before = GdiCount();
    // Three more rounds after the warm-up must leave the count unchanged.
    for (int round = 0; round < 3; ++round)
        exercise();
    EXPECT_EQ(GdiCount(), before);
}

// Counts live Probe objects, so the test sees when the object given to CreateObjectWindow is
// destroyed.
int liveProbes = 0;

struct Probe {
    HWND hwnd = nullptr;
    bool refuseCreation = false;
    Probe() { ++liveProbes; }
    ~Probe() { --liveProbes; }
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
        // Returning -1 from WM_CREATE makes window creation fail, a case in which the helper must
        // still free the object.
        if (msg == WM_CREATE && refuseCreation) return -1;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
};

TEST(ObjectWindow, AttachesTheObjectAndFreesItWithTheWindowOrAFailedCreation) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    ASSERT_TRUE(RegisterObjectWindowClass<Probe>(instance, {L"MobanProbeWindow"}));
    // Registering the same class a second time still returns true.
    ASSERT_TRUE(RegisterObjectWindowClass<Probe>(instance, {L"MobanProbeWindow"})); // twice is fine

    auto probe = std::make_unique<Probe>();
    Probe* raw = probe.get();
    HWND hwnd = CreateObjectWindow(std::move(probe), 0, L"MobanProbeWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                   nullptr, instance);
    ASSERT_NE(hwnd, nullptr);
    // The helper stores the object with the window and sets the object's hwnd.
    EXPECT_EQ(WindowObject<Probe>(hwnd), raw);
    EXPECT_EQ(raw->hwnd, hwnd);
    EXPECT_EQ(liveProbes, 1);
    DestroyWindow(hwnd);
    // Destroying the window deletes the object it owned.
    EXPECT_EQ(liveProbes, 0);

    auto refusing = std::make_unique<Probe>();
    refusing->refuseCreation = true;
    EXPECT_EQ(CreateObjectWindow(std::move(refusing), 0, L"MobanProbeWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, instance),
              nullptr);
    // The refused creation returns null and frees the object.
    EXPECT_EQ(liveProbes, 0);

    EXPECT_EQ(CreateObjectWindow(std::make_unique<Probe>(), 0, L"NoSuchClassHere", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, instance),
              nullptr);
    // An unknown class fails before any message is sent, and the object is freed there too.
    EXPECT_EQ(liveProbes, 0);
}

TEST(WindowText, ReadsTheWholeTextWhateverItsLength) {
    HWND edit = CreateWindowExW(0, L"Edit", L"", WS_POPUP | ES_MULTILINE, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    // Raises the edit control's limit so that the long text below fits.
    SendMessageW(edit, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    EXPECT_EQ(WindowText(edit), L"");
    std::wstring lines;
    for (int i = 0; i < 400; ++i)
        lines += L"一行正文，一行正文。\r\n"; // past the 4 K a fixed buffer would hold
    // One character, then 400 lines of 12 characters plus a two-unit emoji, 4802 wide characters
    // in all.
    for (const std::wstring& text : {std::wstring(L"中"), lines + L"\U0001F600"}) {
        SetWindowTextW(edit, text.c_str());
        EXPECT_EQ(WindowText(edit), text);
    }
    DestroyWindow(edit);
}

} // namespace
} // namespace moban
