/*
 * Shows today's net word count and minutes in a static label and in the tray tooltip, and opens
 * the statistics window. StartWritingToday sets the label once and hooks the editor's
 * todayChanged, so each later count updates both places. OpenWritingStats hands the statistics
 * window closures that read the live record, target and day each time they are called.
 */
#include "app/writing_today_win.h"

#include "app/main_window_win.h"
#include "app/tray_win.h"
#include "base/codepage.h"
#include "editor/number_text.h"
#include "history/writing_stats_window_win.h"
#include "services/label_win.h"
#include "services/window_text_win.h"
#include "versions/local_clock.h"

namespace moban {

namespace {

// Below the chapter box, between the "查找" and "清空" buttons, where the layout has room.
constexpr int kLabelX = 345, kLabelY = 562, kLabelWidth = 270, kLabelHeight = 16;

} // namespace

std::wstring WritingTodayText(const DayCounts& today) {
    return Utf8ToWide("今日码字：" + std::to_string(today.Net()) + " 字，" + std::to_string(today.minutes) + " 分钟");
}

void StartWritingToday(MainWindow& w) {
    HWND label = CreateWindowExW(WS_EX_TRANSPARENT, L"Static", WritingTodayText(WritingToday(*w.editor)).c_str(),
                                 WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOTIFY, kLabelX, kLabelY, kLabelWidth,
                                 kLabelHeight, w.hwnd, nullptr, w.instance, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(w.uiFont.Get()), FALSE);
    MainWindow* self = &w;
    // The closure keeps the label handle and a pointer to w. The label is set only when its text
    // differs, while the tray tip is set on every call.
    w.editor->writing.todayChanged = [self, label](const DayCounts& today) {
        const std::wstring text = WritingTodayText(today);
        if (WindowText(label) != text) SetTransparentLabelText(label, text);
        SetTrayTip(*self, Utf8ToWide("青灯墨伴\n") + text);
    };
}

void OpenWritingStats(MainWindow& w) {
    ChapterEditor* e = w.editor.get();
    WritingStatsSource source;
    source.record = [e] { return e->writing.keeper.Current(); };
    source.target = [e] {
        const double target = ReadNumber(WideToGbk(WindowText(e->编辑框预计字数)));
        // Any target that is not above 0 or not below 1e12 gives 0; otherwise the number is cut to
        // a whole count.
        return target > 0 && target < 1e12 ? static_cast<std::int64_t>(target) : std::int64_t{0};
    };
    source.today = [e] { return DayOfLocalSeconds(e->writing.clock.LocalSeconds(SecondsNow())); };
    OpenWritingStatsWindow(w.hwnd, std::move(source));
}

} // namespace moban
