// The chapter text's change handler against a bare WM_GETTEXT of the same text, and what
// the frame after a change adds: the distance and count texts put on screen.
#include <string>
#include <vector>

#include "base/codepage.h"
#include "bench_support.h"
#include "editor/chapter_editor_win.h"
#include "editor/count_texts.h"
#include "editor/word_count_utf16.h"
#include "services/working_set_win.h"

namespace moban::bench {

namespace {

struct Size {
    const char* name;
    std::size_t gbkBytes;
    int runs;
};

void BenchSize(MainWindow& w, const Size& size) {
    const std::wstring text = MixedChapter(size.gbkBytes, 7);
    SetChapterText(*w.editor, WideToGbk(text));
    Pump();
    HWND box = w.editor->编辑框文本;
    const int length = GetWindowTextLengthW(box);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);

    char title[160];
    std::snprintf(title, sizeof title, "Chapter text changed, %s chapter (%d UTF-16 units in the box)", size.name,
                  length);
    PrintHeading(title);
    const Timing getText = Measure(
        size.runs, [&] { SendMessageW(box, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())); });
    const Timing handler = Measure(size.runs, [&] { On编辑框文本Changed(*w.editor); });
    Pump();
    // Every keystroke its own frame, and each one changing the count: the status texts are
    // set every time (a keystroke that leaves the count alone sets nothing).
    int flip = 0;
    auto changedCount = [&] {
        w.editor->currentWordCount += (flip ^= 1) ? 1 : -1;
        w.editor->pendingCountLabel =
            Utf8ToWide(CountLabelText(static_cast<std::uint64_t>(w.editor->currentWordCount)));
        w.editor->pendingDistanceText = (flip ? L"还差2字" : L"还差1字");
        w.editor->chapterStatusPending = true;
    };
    const Timing status = Measure(size.runs, [&] {
        changedCount();
        ShowChapterStatus(*w.editor);
    });
    const Timing keystroke = Measure(size.runs, [&] {
        On编辑框文本Changed(*w.editor);
        changedCount();
        ShowChapterStatus(*w.editor);
    });
    Pump();
    PrintRow("bare WM_GETTEXT into a ready buffer", getText);
    PrintRow("On编辑框文本Changed", handler);
    PrintRow("  part: the text read and counted", Measure(size.runs, [&] {
                 SendMessageW(box, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
                 (void)CountWordsUtf16(std::wstring_view(buffer.data(), static_cast<std::size_t>(length)));
             }));
    PrintRow("  part: the trimmer restarted", Measure(size.runs, [&] { WorkingSetTrimmer(w.hwnd, 0, false); }));
    PrintRow("at the next paint: both status texts set (count changed)", status);
    PrintRow("handler + status texts, a frame per keystroke", keystroke);
    PrintRatio("handler / WM_GETTEXT", handler, getText, 2.0);
    // The writing record's share of the handler: the handler as the author's change (recorded)
    // and as the program's (not recorded), and the recording step alone over many calls.
    // An auto-save that comes while typing writes into the benchmark's own program folder.
    w.editor->chapterFilePath = w.run + "\\bench.txt";
    w.editor->writing.book = Gbk("书");
    const Timing recorded = Measure(size.runs, [&] { On编辑框文本Changed(*w.editor); });
    w.editor->programText = true;
    const Timing unrecorded = Measure(size.runs, [&] { On编辑框文本Changed(*w.editor); });
    w.editor->programText = false;
    constexpr int kCalls = 10000;
    const Timing step = Measure(5, [&] {
        for (int i = 0; i < kCalls; ++i)
            RecordChapterWriting(*w.editor, (i & 1) ? 1 : -1);
    });
    w.editor->chapterFilePath.clear();
    w.editor->writing.keeper.session.ClearPending();
    PrintRow("handler, the change recorded as writing", recorded);
    PrintRow("handler, not recorded (the program's text)", unrecorded);
    std::printf("  the recording step alone: %.3f us a keystroke, %.4f%% of the handler (target under 1%%)\n",
                step.medianMs * 1000.0 / kCalls, 100.0 * step.medianMs / kCalls / unrecorded.medianMs);
    std::printf("  (recorded / not recorded: %.3fx)\n", recorded.medianMs / unrecorded.medianMs);
    std::printf("  (handler + status texts / WM_GETTEXT: %.2fx)\n", keystroke.medianMs / getText.medianMs);
}

} // namespace

void BenchKeystroke(MainWindow& w) {
    // An author with a daily target: the handler's target step runs too.
    SetWindowTextW(w.editor->编辑框预计字数, L"3000");
    for (const Size& size : {Size{"10 KB", 10 << 10, 200}, Size{"1 MB", 1 << 20, 30}, Size{"5 MB", 5 << 20, 10}})
        BenchSize(w, size);
    SetChapterText(*w.editor, "");
    SetWindowTextW(w.editor->编辑框预计字数, L"");
    Pump();
}

} // namespace moban::bench
