// Labels stay readable on every colour the author may pick: on the screen, the colour their
// glyphs are drawn in stands out from the background under them by at least 4.5:1.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "app/main_window_win.h"
#include "main_window_fixture.h"
#include "services/color_picker_win.h"
#include "skin/readable_color.h"

namespace moban::test {
namespace {

using LabelContrast = MainWindowTest;

struct Shot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
};

// The label as the screen shows it.
Shot Capture(HWND control) {
    RedrawWindow(GetParent(control), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT r;
    GetWindowRect(control, &r);
    Shot shot;
    shot.width = r.right - r.left;
    shot.height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), shot.width, -shot.height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, r.left, r.top, SRCCOPY);
    const auto* p = static_cast<const std::uint8_t*>(bits);
    for (int i = 0; i < shot.width * shot.height; ++i, p += 4)
        shot.pixels.push_back({p[2], p[1], p[0]});
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

// The background is the colour most of the label shows; the glyphs are the pixels that
// differ from it clearly. (Their colour is not read off the screen: smoothed 12-pixel strokes
// never reach the colour they are drawn in.)
struct Reading {
    Rgb background;
    int inkPixels = 0;
};
Reading ReadShot(const Shot& shot) {
    auto key = [](Rgb c) { return (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3); };
    std::map<int, std::pair<int, Rgb>> counts;
    for (const Rgb& c : shot.pixels) {
        auto& slot = counts[key(c)];
        ++slot.first;
        slot.second = c;
    }
    Reading r;
    int most = 0;
    for (const auto& [k, slot] : counts)
        if (slot.first > most) most = slot.first, r.background = slot.second;
    for (const Rgb& c : shot.pixels)
        r.inkPixels += ContrastRatio(c, r.background) >= 1.5;
    return r;
}

// The colour the window has the label's text drawn in, asked as the label asks when it paints.
Rgb InkOf(HWND label) {
    HDC dc = GetDC(label);
    SendMessageW(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
    const COLORREF c = GetTextColor(dc);
    ReleaseDC(label, dc);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

TEST_F(LabelContrast, LabelsReadOnLightAndDarkColours) {
    MainWindow& w = Open();
    const HWND labels[] = {w.透明标签大纲, w.透明标签预习字数, w.透明标签已有字数};
    const struct {
        const char* name;
        COLORREF color;
    } colours[] = {{"white", RGB(255, 255, 255)},
                   {"light grey", RGB(200, 200, 200)},
                   {"mid blue", RGB(70, 130, 180)},
                   {"dark blue", RGB(0, 0, 128)},
                   {"black", RGB(0, 0, 0)}};
    for (const auto& colour : colours) {
        ChoosePickerColor(w.颜色选择器1, colour.color);
        Pump();
        for (HWND label : labels) {
            const Reading r = ReadShot(Capture(label));
            ASSERT_GT(r.inkPixels, 10) << colour.name << ": no text drawn";
            const Rgb ink = InkOf(label);
            EXPECT_GE(ContrastRatio(ink, r.background), kReadableContrast)
                << colour.name << ": ink " << int(ink.r) << "," << int(ink.g) << "," << int(ink.b) << " on "
                << int(r.background.r) << "," << int(r.background.g) << "," << int(r.background.b);
        }
    }
}

// The caption's title: white with a grey outline reads on the default picture and on dark
// colours, but vanished on a light one.
TEST_F(LabelContrast, CaptionTitleReadsOnLightAndDarkColours) {
    MainWindow& w = Open();
    for (COLORREF colour : {RGB(255, 255, 255), RGB(220, 220, 220), RGB(0, 0, 128), RGB(0, 0, 0)}) {
        ChoosePickerColor(w.颜色选择器1, colour);
        Pump();
        RedrawWindow(w.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        RECT r;
        GetWindowRect(w.hwnd, &r);
        // The title starts after the icon, on the caption's first line.
        HDC screen = GetDC(nullptr);
        Rgb background{};
        double best = 1;
        std::map<int, std::pair<int, Rgb>> counts;
        std::vector<Rgb> pixels;
        for (int y = r.top + 4; y < r.top + 22; ++y)
            for (int x = r.left + 28; x < r.left + 180; ++x) {
                const COLORREF c = GetPixel(screen, x, y);
                pixels.push_back({GetRValue(c), GetGValue(c), GetBValue(c)});
            }
        ReleaseDC(nullptr, screen);
        int most = 0;
        for (const Rgb& c : pixels) {
            auto& slot = counts[(c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3)];
            if (++slot.first > most) most = slot.first, background = c;
        }
        for (const Rgb& c : pixels)
            best = std::max(best, ContrastRatio(c, background));
        EXPECT_GE(best, kReadableContrast) << "colour " << std::hex << colour << ": the title's strongest pixel";
    }
}

} // namespace
} // namespace moban::test
