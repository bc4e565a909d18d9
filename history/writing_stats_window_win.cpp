/*
 * Shows the one writing-statistics window: three range buttons, an export button, and a chart
 * child window. The chart paints today's summary, net bars with a target line, a calendar of the
 * year, a per-book table and a hover tip. The data is read from the source callbacks once, when
 * the window is created, into a StatsModel that the chart reads through a pointer. A range change
 * only lays out the bars and the range's book sums again. g_openWindow keeps a second window from
 * opening, and the exported functions work only on that handle.
 */
#include "history/writing_stats_window_win.h"

#include <commdlg.h>
#include <gdiplus.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/files.h"
#include "services/tool_window_win.h"
#include "services/gdi_win.h"
#include "services/window_class_win.h"
#include "skin/skin_api_win.h"

namespace moban {

namespace {

constexpr wchar_t kWindowClass[] = L"MobanWritingStatsWindow";
constexpr wchar_t kChartClass[] = L"MobanWritingStatsChart";
constexpr int kWidth = 780;
// The skin draws the caption and frame inside the window: the controls start below its caption.
constexpr int kHeight = 700;
constexpr int kButtonsTop = 36;
constexpr int kChartTop = 68;
constexpr int kIdRange30 = 101, kIdRange90 = 102, kIdRange12 = 103, kIdExport = 104;

// Places inside the chart, in its client coordinates.
constexpr int kPad = 16;
// Chart client coordinates. The calendar's seven rows, kCellStep apart, start at kCalendarTop + 22
// and reach about 404, which leaves room above the table at 428.
constexpr int kBarsTop = 78, kBarsHeight = 170;
constexpr int kCalendarTop = 300, kCell = 11, kCellStep = 13;
constexpr int kTableTop = 428, kRowHeight = 18;

// Set after creation and cleared in WM_DESTROY. StatsOf accepts no other handle.
HWND g_openWindow = nullptr;

std::wstring W(const std::string& utf8) { return Utf8ToWide(utf8); }
// Groups thousands from the right. 1234567 gains commas at 4 and then 1, giving 1,234,567, and
// -1234 gives -1,234.
std::wstring Number(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return W((n < 0 ? "-" : "") + digits);
}

struct Bar {
    RECT place{};
    // A day in the 30 and 90 day views, or a whole calendar month in the 12-month view.
    DayNumber first = 0, last = 0; // the days it stands for
    DayCounts counts;
    // The target for all the days the bar stands for, so a month's bar compares against a month of
    // targets.
    std::int64_t target = 0;
};

struct Cell {
    RECT place{};
    DayNumber day = 0;
    DayCounts counts;
};

struct StatsModel {
    WritingRecord record;
    DayNumber today = 0;
    std::int64_t target = 0;
    WritingRange range = WritingRange::Days30;
    DayCounts todayCounts;
    Streaks streaks;
    std::int64_t speed = 0;
    std::vector<Bar> bars;
    // Kept at 1 or more, because yOf divides by it. cellMax likewise is the divisor Level falls
    // back on.
    std::int64_t barMax = 1;
    std::vector<Cell> cells;
    std::int64_t cellMax = 1;
    std::vector<std::pair<GbkString, DayCounts>> booksAll, booksRange;
    DayNumber rangeFirst = 0;
};

// Builds 12, 30 or 90 bars, since any range other than Months12 gives 30 or 90 days. So m.bars is
// never empty and front() and back() are always valid here and in OnPaint.
void LayOut(StatsModel& m, int width) {
    m.bars.clear();
    const int chartLeft = kPad + 48, chartWidth = width - chartLeft - kPad;
    if (m.range == WritingRange::Months12) {
        const std::vector<DayCounts> months = MonthlyTotals(m.record, m.today, 12);
        const int lastMonth = MonthIndexOfDay(m.today);
        for (int i = 0; i < 12; ++i) {
            const int index = lastMonth - 11 + i;
            Bar b;
            // The month index is turned back into a date with index / 12 and index % 12 + 1. The
            // bar's last day is the day before the next month's first, so an index for December
            // rolls over into January of the next year.
            b.first = DayFromCivil({index / 12, index % 12 + 1, 1});
            const int next = index + 1;
            b.last = DayFromCivil({next / 12, next % 12 + 1, 1}) - 1;
            b.counts = months[static_cast<std::size_t>(i)];
            // For example, a daily target of 500 over a 31-day month gives 15500.
            b.target = m.target * (b.last - b.first + 1);
            m.bars.push_back(b);
        }
    } else {
        const int days = m.range == WritingRange::Days30 ? 30 : 90;
        // With 30 days, the first bar is today - 29, so today is the last bar.
        const DayNumber first = m.today - days + 1;
        const std::vector<DayCounts> daily = DailyTotals(m.record, first, m.today);
        for (int i = 0; i < days; ++i) {
            Bar b;
            b.first = b.last = first + i;
            b.counts = daily[static_cast<std::size_t>(i)];
            b.target = m.target;
            m.bars.push_back(b);
        }
    }
    m.rangeFirst = m.bars.front().first;
    m.barMax = 1;
    for (const Bar& b : m.bars)
        m.barMax = std::max({m.barMax, b.counts.Net(), b.target});
    // Adds 10% headroom so the tallest bar does not touch the top. For example, 2000 becomes 2200.
    m.barMax = m.barMax + m.barMax / 10;
    const int n = static_cast<int>(m.bars.size());
    for (int i = 0; i < n; ++i) {
        Bar& b = m.bars[static_cast<std::size_t>(i)];
        // Edges are computed proportionally, so the bars fill chartWidth exactly and differ in
        // width by at most a pixel.
        const int left = chartLeft + chartWidth * i / n;
        const int right = chartLeft + chartWidth * (i + 1) / n;
        b.place = {left, kBarsTop, right, kBarsTop + kBarsHeight};
    }
    m.booksRange = BookTotals(m.record, m.rangeFirst, m.today);
}

StatsModel MakeModel(const WritingStatsSource& source, WritingRange range, int width) {
    StatsModel m;
    // A missing callback gives an empty record, day 0, or no target. A negative target is treated
    // as none.
    m.record = source.record ? source.record() : WritingRecord();
    m.today = source.today ? source.today() : 0;
    m.target = source.target ? std::max<std::int64_t>(0, source.target()) : 0;
    m.range = range;
    m.todayCounts = TotalOf(m.record, m.today, m.today);
    m.streaks = StreaksOf(m.record, m.today, m.target);
    DayCounts all;
    // INT32_MIN as the first day covers the whole record up to today.
    m.booksAll = BookTotals(m.record, INT32_MIN, m.today);
    for (const auto& [book, counts] : m.booksAll)
        all += counts;
    m.speed = CharactersPerHour(all);
    // The calendar: the 53 weeks ending with this one, a column a week, Monday on top.
    const int weekday = static_cast<int>(((m.today % 7) + 7 + 3) % 7); // 0 = Monday (1970-01-01 was a Thursday)
    // The first cell is the Monday 52 weeks before this week's Monday. That makes 52 full columns
    // and a last column that ends at today.
    const DayNumber first = m.today - weekday - 52 * 7;
    const std::vector<DayCounts> days = DailyTotals(m.record, first, m.today);
    for (std::size_t i = 0; i < days.size(); ++i) {
        Cell c;
        c.day = first + static_cast<DayNumber>(i);
        c.counts = days[i];
        // Because the first day is a Monday, i % 7 is the weekday row and i / 7 the week column.
        const int column = static_cast<int>(i / 7), row = static_cast<int>(i % 7);
        const int x = kPad + 36 + column * kCellStep, y = kCalendarTop + 22 + row * kCellStep;
        c.place = {x, y, x + kCell, y + kCell};
        m.cellMax = std::max(m.cellMax, c.counts.Net());
        m.cells.push_back(c);
    }
    LayOut(m, width);
    return m;
}

// A span longer than one day only comes from a month bar, so its first day names the month.
std::wstring DaysText(DayNumber first, DayNumber last) {
    if (first == last) return W(DayText(first));
    const CivilDate c = CivilFromDay(first);
    return std::to_wstring(c.year) + W("年") + std::to_wstring(c.month) + W("月");
}

std::wstring HoverLine(DayNumber first, DayNumber last, const DayCounts& c) {
    return DaysText(first, last) + W("  净增 ") + Number(c.Net()) + W(" 字  新增 ") + Number(c.added) + W("  删除 ") +
           Number(c.removed) + W("  ") + Number(c.minutes) + W(" 分钟");
}

struct WritingStatsChart {
    HWND hwnd = nullptr;
    // Points into the owning window's model and is set only after the chart is created. While it
    // is null, painting and hover do nothing.
    StatsModel* model = nullptr;
    BackBuffer buffer;
    FontOwner font{CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体")};
    FontOwner bold{CreateFontW(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体")};
    // {-1, -1} means outside. No bar or cell has a negative coordinate, so no hover matches it.
    POINT mouse{-1, -1};

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnPaint();
    std::wstring HoverAt(POINT p) const;
};

std::wstring WritingStatsChart::HoverAt(POINT p) const {
    if (!model) return {};
    // Bars are tested before cells, and the first place that holds the point gives the text.
    for (const Bar& b : model->bars) {
        if (PtInRect(&b.place, p)) return HoverLine(b.first, b.last, b.counts);
    }
    for (const Cell& c : model->cells) {
        if (PtInRect(&c.place, p)) return HoverLine(c.day, c.day, c.counts);
    }
    return {};
}

Gdiplus::Color Level(std::int64_t net, std::int64_t target, std::int64_t max) {
    if (net <= 0) return Gdiplus::Color(255, 204, 209, 215);
    // The share is measured against the daily target, or without one against the calendar's
    // largest net day. For example, a target of 1000 and a net of 600 gives 0.6, the second
    // darkest green.
    const double share = static_cast<double>(net) / static_cast<double>(target > 0 ? target : max);
    if (share >= 1.0) return Gdiplus::Color(255, 33, 110, 57);
    if (share >= 0.5) return Gdiplus::Color(255, 48, 161, 78);
    if (share >= 0.25) return Gdiplus::Color(255, 110, 200, 120);
    return Gdiplus::Color(255, 172, 228, 170);
}

void WritingStatsChart::OnPaint() {
    PaintDc paint(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int w = rc.right, h = rc.bottom;
    // When there is no buffer or no model, it returns without drawing, and the PaintDc still ends
    // the paint.
    if (!buffer.Ensure(paint.Get(), w, h) || !model) return;
    HDC mem = buffer.Dc();
    // Everything is drawn into the back buffer first and then copied with a single BitBlt.
    PaintSkinBackground(hwnd, mem);
    const StatsModel& m = *model;
    {
        Gdiplus::Graphics g(mem);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
        // A light panel under everything: the text reads the same on a picture or a dark colour.
        Gdiplus::SolidBrush panel(Gdiplus::Color(225, 250, 250, 247));
        g.FillRectangle(&panel, 4, 4, w - 8, h - 8);
        Gdiplus::Font plain(mem, font.Get());
        Gdiplus::Font title(mem, bold.Get());
        Gdiplus::SolidBrush ink(Gdiplus::Color(255, 40, 40, 40));
        Gdiplus::SolidBrush grey(Gdiplus::Color(255, 110, 110, 110));
        auto text = [&](const std::wstring& s, float x, float y, const Gdiplus::Font& f, const Gdiplus::Brush& b) {
            g.DrawString(s.c_str(), static_cast<INT>(s.size()), &f, Gdiplus::PointF(x, y), &b);
        };

        // Today, the streaks and the speed.
        text(WritingStatsSummary(GetParent(hwnd)), kPad, 14, title, ink);
        std::wstring second =
            W("连续达标 ") + Number(m.streaks.current) + W(" 天   最长 ") + Number(m.streaks.longest) +
            W(" 天   平均速度 ") + Number(m.speed) + W(" 字/小时   ") +
            (m.target > 0 ? W("每日目标 ") + Number(m.target) + W(" 字") : W("未设每日目标（预写字数）"));
        text(second, kPad, 38, plain, grey);

        // The bars: net characters, the target as a line.
        const float base = static_cast<float>(kBarsTop + kBarsHeight);
        // For example, with barMax 2200, a net of 1100 sits 85 pixels above the axis.
        auto yOf = [&](std::int64_t v) {
            return base - static_cast<float>(kBarsHeight) * static_cast<float>(v) / static_cast<float>(m.barMax);
        };
        Gdiplus::Pen axis(Gdiplus::Color(255, 150, 150, 150), 1.0f);
        g.DrawLine(&axis, static_cast<float>(m.bars.front().place.left), base,
                   static_cast<float>(m.bars.back().place.right), base);
        text(Number(m.barMax), kPad - 4, kBarsTop - 6, plain, grey);
        text(L"0", kPad + 30, base - 7, plain, grey);
        Gdiplus::SolidBrush barBrush(Gdiplus::Color(255, 58, 128, 196));
        Gdiplus::SolidBrush barHover(Gdiplus::Color(255, 240, 150, 40));
        Gdiplus::SolidBrush lossBrush(Gdiplus::Color(255, 205, 80, 70));
        // Labels every fifth day for 30 days, every fifteenth for 90, and every month for 12. The
        // last bar is always labelled.
        const std::size_t labelEvery = m.bars.size() == 30 ? 5 : m.bars.size() == 90 ? 15 : 1;
        for (std::size_t i = 0; i < m.bars.size(); ++i) {
            const Bar& b = m.bars[i];
            const float left = static_cast<float>(b.place.left), width = static_cast<float>(b.place.right - left);
            const float gap = std::max(1.0f, width * 0.18f);
            const bool hovered = PtInRect(&b.place, mouse) != FALSE;
            const std::int64_t net = b.counts.Net();
            if (net > 0) {
                g.FillRectangle(hovered ? &barHover : &barBrush, left + gap / 2, yOf(net), width - gap,
                                base - yOf(net));
            } else if (net < 0) {
                // A loss is shown as a fixed 4-pixel red strip under the axis, because the scale
                // starts at 0.
                g.FillRectangle(&lossBrush, left + gap / 2, base + 1, width - gap, 4.0f);
            }
            if (i % labelEvery == 0 || i + 1 == m.bars.size()) {
                const CivilDate c = CivilFromDay(b.first);
                std::wstring label = m.range == WritingRange::Months12
                                         ? std::to_wstring(c.month) + W("月")
                                         : std::to_wstring(c.month) + L"/" + std::to_wstring(c.day);
                text(label, left, base + 6, plain, grey);
            }
        }
        if (m.target > 0) {
            Gdiplus::Pen targetPen(Gdiplus::Color(255, 230, 90, 30), 1.6f);
            targetPen.SetDashStyle(Gdiplus::DashStyleDash);
            // Month targets differ with the number of days in each month, so each bar gets its own
            // line segment.
            if (m.range == WritingRange::Months12) {
                for (const Bar& b : m.bars)
                    g.DrawLine(&targetPen, static_cast<float>(b.place.left), yOf(b.target),
                               static_cast<float>(b.place.right), yOf(b.target));
            } else {
                g.DrawLine(&targetPen, static_cast<float>(m.bars.front().place.left), yOf(m.target),
                           static_cast<float>(m.bars.back().place.right), yOf(m.target));
            }
            text(W("目标"), static_cast<float>(m.bars.back().place.right) - 26, yOf(m.bars.back().target) - 16, plain,
                 grey);
        }

        // The calendar of the year.
        text(W("一年的日历（颜色越深写得越多）"), kPad, kCalendarTop, plain, ink);
        // The labels fall on rows 0, 2, 4 and 6: Monday, Wednesday, Friday and Sunday.
        const wchar_t* rows[] = {L"一", L"三", L"五", L"日"};
        for (int r = 0; r < 4; ++r)
            text(rows[r], kPad + 12, static_cast<float>(kCalendarTop + 20 + r * 2 * kCellStep), plain, grey);
        for (const Cell& c : m.cells) {
            Gdiplus::SolidBrush fill(Level(c.counts.Net(), m.target, m.cellMax));
            g.FillRectangle(&fill, c.place.left, c.place.top, kCell, kCell);
            if (PtInRect(&c.place, mouse)) {
                Gdiplus::Pen edge(Gdiplus::Color(255, 240, 150, 40), 2.0f);
                g.DrawRectangle(&edge, c.place.left, c.place.top, kCell, kCell);
            }
        }

        // Per book: this range and all of the record.
        const float cols[] = {kPad, kPad + 260.0f, kPad + 380.0f, kPad + 480.0f, kPad + 600.0f};
        const wchar_t* heads[] = {L"书名", L"本期净增", L"本期分钟", L"累计净增", L"累计分钟"};
        for (int i = 0; i < 5; ++i)
            text(heads[i], cols[i], kTableTop, title, ink);
        // One row is held back for the "还有" line. With the chart's 622-pixel height, (622 - 428 -
        // 28) / 18 - 1 gives 8 books.
        const int fits = std::max(0, (h - kTableTop - 28) / kRowHeight - 1);
        std::vector<std::pair<GbkString, DayCounts>> books = m.booksAll;
        // Books are sorted by total net, largest first. The range's sums are found by name, and a
        // book with nothing in the range shows zeros.
        std::sort(books.begin(), books.end(),
                  [](const auto& a, const auto& b) { return a.second.Net() > b.second.Net(); });
        for (int i = 0; i < static_cast<int>(books.size()) && i < fits; ++i) {
            const auto& [name, all] = books[static_cast<std::size_t>(i)];
            DayCounts inRange;
            for (const auto& [n, c] : m.booksRange) {
                if (n == name) inRange = c;
            }
            const float y = static_cast<float>(kTableTop + 22 + i * kRowHeight);
            text(GbkToWide(name), cols[0], y, plain, ink);
            text(Number(inRange.Net()), cols[1], y, plain, ink);
            text(Number(inRange.minutes), cols[2], y, plain, ink);
            text(Number(all.Net()), cols[3], y, plain, ink);
            text(Number(all.minutes), cols[4], y, plain, ink);
        }
        if (static_cast<int>(books.size()) > fits)
            text(W("……还有 ") + Number(static_cast<std::int64_t>(books.size()) - fits) + W(" 本"), cols[0],
                 static_cast<float>(kTableTop + 22 + fits * kRowHeight), plain, grey);
        if (books.empty()) text(W("还没有写作记录。打开一章开始写吧。"), cols[0], kTableTop + 22.0f, plain, grey);

        // The value under the mouse.
        const std::wstring hover = HoverAt(mouse);
        if (!hover.empty()) {
            Gdiplus::RectF box;
            g.MeasureString(hover.c_str(), static_cast<INT>(hover.size()), &plain, Gdiplus::PointF(0, 0), &box);
            // Shifts the tip left when it would run past the right edge.
            float x = std::min(static_cast<float>(mouse.x + 14), static_cast<float>(w) - box.Width - 12);
            float y = static_cast<float>(mouse.y + 18);
            Gdiplus::SolidBrush tip(Gdiplus::Color(240, 45, 45, 48));
            g.FillRectangle(&tip, x - 6, y - 4, box.Width + 12, box.Height + 8);
            Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
            text(hover, x, y, plain, white);
        }
    }
    BitBlt(paint.Get(), 0, 0, w, h, mem, 0, 0, SRCCOPY);
}

LRESULT WritingStatsChart::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: OnPaint(); return 0;
    // Returning 1 without erasing avoids flicker, because OnPaint covers the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: {
        // Cast through short so that points to the left of or above the window keep their negative
        // sign.
        const POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        // Repaints when the hover text changes, and on every move while it is shown, so the tip
        // follows the mouse.
        if (HoverAt(p) != HoverAt(mouse) || !HoverAt(p).empty()) InvalidateRect(hwnd, nullptr, FALSE);
        mouse = p;
        // Requested again on each move, so WM_MOUSELEAVE arrives and clears the hover.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        return 0;
    }
    case WM_MOUSELEAVE:
        mouse = {-1, -1};
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

struct WritingStatsWindow {
    HWND hwnd = nullptr;
    WritingStatsSource source;
    WritingRange range = WritingRange::Days30;
    StatsModel model;
    FontOwner font{CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体")};
    HWND chart = nullptr;
    HWND buttons[3] = {};

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnCreate();
    void SetRange(WritingRange r);
    void On导出Clicked();
    int ChartWidth() const {
        RECT rc{};
        GetClientRect(chart, &rc);
        return rc.right;
    }
};

// The Export button is not kept in buttons, so only the three range buttons can be reached through
// it.
void WritingStatsWindow::OnCreate() {
    // In the coordinates the window has once skinned: its whole place is its client area.
    const RECT rc{0, 0, kWidth, kHeight};
    auto button = [&](const char* text, int x, int id) {
        HWND b = CreateWindowExW(0, L"Button", W(text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x,
                                 kButtonsTop, 84, 26, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                                 nullptr);
        SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
        return b;
    };
    buttons[0] = button("近30天", 12, kIdRange30);
    buttons[1] = button("近90天", 104, kIdRange90);
    buttons[2] = button("近12个月", 196, kIdRange12);
    button("导出", rc.right - 104, kIdExport);
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
    RegisterObjectWindowClass<WritingStatsChart>(instance, {kChartClass});
    // The window takes ownership of the chart object. c stays valid for setting the model pointer,
    // and the pointer is set only when the window was made.
    auto chartObject = std::make_unique<WritingStatsChart>();
    WritingStatsChart* c = chartObject.get();
    chart = CreateObjectWindow(std::move(chartObject), 0, kChartClass, L"", WS_CHILD | WS_VISIBLE, 8, kChartTop,
                               rc.right - 16, rc.bottom - kChartTop - 10, hwnd, nullptr, instance);
    // The model is built after the chart exists, because the bar layout needs the chart's client
    // width.
    model = MakeModel(source, range, ChartWidth());
    if (chart) c->model = &model;
    // The skin is applied after the children are created.
    ApplySkin(hwnd);
}

// The record is not read again, so a range change shows the same data the window opened with.
void WritingStatsWindow::SetRange(WritingRange r) {
    range = r;
    model.range = r;
    LayOut(model, ChartWidth());
    InvalidateRect(chart, nullptr, FALSE);
}

void WritingStatsWindow::On导出Clicked() {
    wchar_t file[MAX_PATH] = L"码字统计.csv";
    // A filter is pairs of strings, each ending in a null, with an extra null closing the list.
    // The string's own terminator adds one more.
    const std::wstring filter = W("CSV 表格 (*.csv)") + std::wstring(1, L'\0') + L"*.csv" + std::wstring(2, L'\0');
    OPENFILENAMEW ofn = {sizeof ofn};
    ofn.hwndOwner = hwnd;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"csv";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&ofn)) return;
    // The export goes back through StatsOf and writes the record held in the model, as read when
    // the window opened.
    if (!ExportWritingStats(hwnd, WideToGbk(file)))
        MessageBoxW(hwnd, W("导出失败：文件没有写成。").c_str(), W("写作统计").c_str(), MB_OK | MB_ICONWARNING);
}

LRESULT WritingStatsWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case kIdRange30: SetRange(WritingRange::Days30); return 0;
        case kIdRange90: SetRange(WritingRange::Days90); return 0;
        case kIdRange12: SetRange(WritingRange::Months12); return 0;
        case kIdExport: On导出Clicked(); return 0;
        case IDCANCEL: DestroyWindow(hwnd); return 0;
        }
        break;
    case WM_DESTROY:
        // Cleared only when it still names this window.
        if (g_openWindow == hwnd) g_openWindow = nullptr;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Only the open window's handle is accepted, so any other HWND is never read as a
// WritingStatsWindow.
WritingStatsWindow* StatsOf(HWND window) {
    return window && window == g_openWindow ? WindowObject<WritingStatsWindow>(window) : nullptr;
}

WritingStatsChart* ChartOf(WritingStatsWindow* w) { return w ? WindowObject<WritingStatsChart>(w->chart) : nullptr; }

} // namespace

HWND WritingStatsWindowHandle() { return g_openWindow; }

HWND OpenWritingStatsWindow(HWND owner, WritingStatsSource source) {
    // Brings an existing window forward. The new source is dropped, and the window keeps the data
    // it opened with.
    if (g_openWindow && IsWindow(g_openWindow)) {
        ShowWindow(g_openWindow, SW_SHOWNORMAL);
        SetForegroundWindow(g_openWindow);
        return g_openWindow;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassInfo classInfo;
    classInfo.name = kWindowClass;
    classInfo.background = GetSysColorBrush(COLOR_BTNFACE);
    if (!RegisterObjectWindowClass<WritingStatsWindow>(instance, classInfo)) return nullptr;
    auto window = std::make_unique<WritingStatsWindow>();
    window->source = std::move(source);
    const auto [x, y] = PlaceOverOwner(owner, kWidth, kHeight, 20);
    HWND hwnd = CreateObjectWindow(std::move(window), 0, kWindowClass, W("写作统计").c_str(),
                                   WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, kWidth, kHeight,
                                   owner, nullptr, instance);
    if (!hwnd) return nullptr;
    // Set after CreateObjectWindow returns, so while WM_CREATE runs, StatsOf does not yet find
    // this window.
    g_openWindow = hwnd;
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

void SetWritingStatsRange(HWND window, WritingRange range) {
    if (WritingStatsWindow* w = StatsOf(window)) w->SetRange(range);
}

std::wstring WritingStatsHoverText(HWND window, POINT at) {
    WritingStatsWindow* w = StatsOf(window);
    WritingStatsChart* c = ChartOf(w);
    if (!c) return {};
    // Converts the point from the statistics window's client coordinates to the chart's, where the
    // bars and cells are placed.
    MapWindowPoints(window, w->chart, &at, 1);
    return c->HoverAt(at);
}

bool ExportWritingStats(HWND window, GbkView path) {
    WritingStatsWindow* w = StatsOf(window);
    if (!w) return false;
    // INT32_MIN..INT32_MAX takes in every day of the record.
    return WriteFileAtomic(path, ExportCsv(w->model.record, INT32_MIN, INT32_MAX));
}

std::wstring WritingStatsSummary(HWND window) {
    WritingStatsWindow* w = StatsOf(window);
    if (!w) return {};
    // These are the counts from when the window was built, not live ones.
    const DayCounts& t = w->model.todayCounts;
    return W("今天  净增 ") + Number(t.Net()) + W(" 字    新增 ") + Number(t.added) + W(" 字    写了 ") +
           Number(t.minutes) + W(" 分钟");
}

} // namespace moban
