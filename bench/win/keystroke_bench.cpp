// The chapter text's change handler against a bare WM_GETTEXT of the same text, as it is
// and with the count read straight from the box's UTF-16 text.
#include <string>
#include <vector>

#include "app/label_win.h"
#include "base/codepage.h"
#include "bench_support.h"
#include "editor/chapter_editor_win.h"
#include "editor/count_texts.h"
#include "editor/word_count.h"
#include "editor/word_count_utf16.h"
#include "services/message_box_win.h"
#include "services/working_set_win.h"

namespace moban::bench {

namespace {

std::wstring WindowTextOf(HWND hwnd) {
    int len = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    int got = GetWindowTextW(hwnd, text.data(), len + 1);
    text.resize(static_cast<std::size_t>(got));
    return text;
}

// On编辑框文本Changed step for step, with the count taken by `count` instead.
template <typename Count> void ChangedHandlerCountingWith(MainWindow& w, Count count) {
    ++w.editCount;
    if (w.state.captionClean) {
        SetWindowTextW(w.hwnd, (WindowTextOf(w.hwnd) + L" *").c_str());
        w.state.captionClean = false;
    }
    w.state.currentWordCount = static_cast<int>(count().Shown());
    GbkString target = BoxText(w.编辑框预计字数);
    if (!target.empty()) {
        TargetDistance d = DistanceToTarget(target, static_cast<std::uint64_t>(w.state.currentWordCount));
        SetWindowTextW(w.编辑框已有字数, Utf8ToWide(d.text).c_str());
        if (!w.state.targetReachedShown && d.exceeded) {
            w.state.targetReachedShown = true;
            ShowPlainMessageBox("今日已达标！请注意休息！");
        }
    }
    WorkingSetTrimmer(w.hwnd, 0, false);
    SetTransparentLabelText(w.标签当前数字,
                            Utf8ToWide(CountLabelText(static_cast<std::uint64_t>(w.state.currentWordCount))));
}

// The box's text read into a buffer kept from one keystroke to the next: a chapter of
// megabytes is then not allocated, and its pages not faulted in, on every keystroke.
WordCounts CountBoxText(HWND box, std::vector<wchar_t>& buffer) {
    const std::size_t length = static_cast<std::size_t>(GetWindowTextLengthW(box));
    if (buffer.size() < length + 1) buffer.resize(length + 1);
    const int got = GetWindowTextW(box, buffer.data(), static_cast<int>(buffer.size()));
    return CountWordsUtf16(std::wstring_view(buffer.data(), static_cast<std::size_t>(got)));
}

struct Size {
    const char* name;
    std::size_t gbkBytes;
    int runs;
};

void BenchSize(MainWindow& w, const Size& size) {
    const std::wstring text = MixedChapter(size.gbkBytes, 7);
    SetChapterText(w, WideToGbk(text));
    Pump();
    HWND box = w.编辑框文本;
    const int length = GetWindowTextLengthW(box);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);

    char title[160];
    std::snprintf(title, sizeof title, "Chapter text changed, %s chapter (%d UTF-16 units in the box, %zu wanted)",
                  size.name, length, text.size());
    PrintHeading(title);
    const Timing getText = Measure(
        size.runs, [&] { SendMessageW(box, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())); });
    const Timing handler = Measure(size.runs, [&] { On编辑框文本Changed(w); });
    const int gbkCount = w.state.currentWordCount;
    Pump();
    const Timing handlerUtf16 =
        Measure(size.runs, [&] { ChangedHandlerCountingWith(w, [&] { return CountWordsUtf16(WindowTextOf(box)); }); });
    const int utf16Count = w.state.currentWordCount;
    Pump();
    std::vector<wchar_t> kept;
    const Timing handlerKept =
        Measure(size.runs, [&] { ChangedHandlerCountingWith(w, [&] { return CountBoxText(box, kept); }); });
    const int keptCount = w.state.currentWordCount;
    Pump();
    PrintRow("bare WM_GETTEXT into a ready buffer", getText);
    PrintRow("On编辑框文本Changed (GetWindowTextW, WideToGbk, CountWords)", handler);
    PrintRow("same handler counting with CountWordsUtf16", handlerUtf16);
    PrintRow("same, reading the text into a buffer kept between keystrokes", handlerKept);

    // Where the current handler's time goes.
    std::wstring wide;
    GbkString gbk;
    PrintRow("  part: GetWindowTextW into a new string", Measure(size.runs, [&] { wide = WindowTextOf(box); }));
    PrintRow("  part: WideToGbk", Measure(size.runs, [&] { gbk = WideToGbk(wide); }));
    PrintRow("  part: CountWords of the GBK bytes", Measure(size.runs, [&] { (void)CountWords(gbk); }));
    PrintRow("  part: CountWordsUtf16 of the wide text", Measure(size.runs, [&] { (void)CountWordsUtf16(wide); }));
    PrintRow("  part: the steps after the count (target, trimmer, label)",
             Measure(size.runs, [&] { ChangedHandlerCountingWith(w, [] { return WordCounts{}; }); }));
    PrintRow("    of which: target read, distance worked out and set", Measure(size.runs, [&] {
                 TargetDistance d = DistanceToTarget(BoxText(w.编辑框预计字数), 1);
                 SetWindowTextW(w.编辑框已有字数, Utf8ToWide(d.text).c_str());
             }));
    PrintRow("    of which: WorkingSetTrimmer re-armed",
             Measure(size.runs, [&] { WorkingSetTrimmer(w.hwnd, 0, false); }));
    PrintRow("    of which: SetTransparentLabelText of the count label",
             Measure(size.runs, [&] { SetTransparentLabelText(w.标签当前数字, Utf8ToWide(CountLabelText(1))); }));

    PrintRatio("handler / WM_GETTEXT", handler, getText, 2.0);
    PrintRatio("handler with CountWordsUtf16 / WM_GETTEXT", handlerUtf16, getText, 2.0);
    PrintRatio("handler with CountWordsUtf16 and a kept buffer / WM_GETTEXT", handlerKept, getText, 2.0);
    std::printf("  shown counts: %d from GBK, %d and %d from UTF-16 (%s)\n", gbkCount, utf16Count, keptCount,
                gbkCount == utf16Count && gbkCount == keptCount ? "same" : "DIFFERENT");
}

} // namespace

void BenchKeystroke(MainWindow& w) {
    // An author with a daily target: the handler's target step runs too.
    SetWindowTextW(w.编辑框预计字数, L"3000");
    for (const Size& size : {Size{"10 KB", 10 << 10, 200}, Size{"1 MB", 1 << 20, 30}, Size{"5 MB", 5 << 20, 10}})
        BenchSize(w, size);
    SetChapterText(w, "");
    SetWindowTextW(w.编辑框预计字数, L"");
    Pump();
}

} // namespace moban::bench
