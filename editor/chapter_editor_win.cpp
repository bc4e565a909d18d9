#include "editor/chapter_editor_win.h"

#include <algorithm>
#include <climits>
#include <thread>

#include "app/label_win.h"
#include "app/main_window_ids_win.h"
#include "app/settings_paths.h"
#include "app/start_recovery_win.h"
#include "base/codepage.h"
#include "base/files.h"
#include "editor/count_texts.h"
#include "editor/letter_case.h"
#include "editor/word_count_utf16.h"
#include "library/chapter_tree_win.h"
#include "library/library_paths.h"
#include "services/message_box_win.h"
#include "services/subclass_win.h"
#include "services/working_set_win.h"

namespace moban {

namespace {

constexpr int kAutoSaveSeconds = 5;
constexpr UINT kAutoSaveTickMs = 1000;
constexpr UINT_PTR kChapterTextSubclassId = 0x43485054;
// Above this many UTF-16 units the text goes in by pieces of about kLoadPiece each.
constexpr std::size_t kPiecewiseLoadAbove = 256 * 1024;
constexpr std::size_t kLoadPiece = 64 * 1024;
// Pieces come on a timer, not posted messages: the author's input and the window's
// painting go before timer ticks, so the window keeps answering while it fills.
constexpr UINT_PTR kLoadTimerId = kChapterLoadTimer;

struct BackgroundSaveResult {
    SaveOutcome outcome;
    std::uint64_t editCount = 0;
};

std::wstring WindowTextOf(HWND hwnd) {
    int len = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    int got = GetWindowTextW(hwnd, text.data(), len + 1);
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::wstring VersionText(MainWindow& w) { return WindowTextOf(w.透明标签更新); }

void SetCaption(MainWindow& w, const std::wstring& caption) { SetWindowTextW(w.hwnd, caption.c_str()); }

// A box's text as GBK into out, through the buffer the word count also uses.
void BoxTextInto(MainWindow& w, HWND box, GbkString& out) {
    const std::size_t length = static_cast<std::size_t>(GetWindowTextLengthW(box));
    if (w.chapterTextBuffer.size() < length + 1) w.chapterTextBuffer.resize(length + 1);
    const int got = GetWindowTextW(box, w.chapterTextBuffer.data(), static_cast<int>(w.chapterTextBuffer.size()));
    WideToGbkInto(std::wstring_view(w.chapterTextBuffer.data(), static_cast<std::size_t>(got)), out);
}

} // namespace

SaveSnapshot TakeSaveSnapshot(MainWindow& w) {
    SaveSnapshot s;
    s.generation = w.saves->NextGeneration();
    // A chapter still coming in is unchanged on disk, and the box holds only part of it.
    const GbkString* paths[3] = {&w.state.chapterFilePath, &w.state.plotFilePath, &w.state.noteFilePath};
    HWND boxes[3] = {w.编辑框文本, w.编辑框单张大纲, w.编辑框便签};
    s.files.resize(3);
    for (int i = 0; i < 3; ++i) {
        s.files[i].bytes = std::move(w.saveBytes[i]);
        if (i == 0 && w.loadingChapter) {
            s.files[i].bytes.clear();
            continue;
        }
        s.files[i].path = *paths[i];
        BoxTextInto(w, boxes[i], s.files[i].bytes);
    }
    s.configFolder = ConfigFolder(w.run);
    s.chapterTreeFile = ChapterTreeFile(w.run);
    s.pathTreeFile = PathTreeFile(w.run);
    if (!w.savedTree || w.savedTree->Revision() != w.library.Revision())
        w.savedTree = std::make_shared<const LibraryTree>(w.library);
    s.tree = w.savedTree;
    return s;
}

void KeepSnapshotBuffers(MainWindow& w, SaveSnapshot& snapshot) {
    for (std::size_t i = 0; i < 3 && i < snapshot.files.size(); ++i) w.saveBytes[i] = std::move(snapshot.files[i].bytes);
}

namespace {

// After a save: the caption loses its marker only when the boxes still hold what was
// written; a failed write keeps the marker and tells the author once per failing run.
bool FinishSave(MainWindow& w, const SaveOutcome& outcome, std::uint64_t editCountAtSnapshot) {
    if (outcome.superseded) return true;
    if (!outcome.ok()) {
        if (!w.saveFailureShown) {
            w.saveFailureShown = true;
            std::string text = "保存失败，以下文件没有写入（原文件保持不变）：";
            for (const GbkString& f : outcome.failed) text += "\r\n" + GbkToUtf8(f);
            text += "\r\n请检查文件是否只读、磁盘是否已满，然后再次保存。";
            ShowSkinnedMessageBox(w.hwnd, text, MB_OK | MB_ICONWARNING, "提示", true);
        }
        return false;
    }
    w.saveFailureShown = false;
    if (!w.state.captionClean && w.editCount == editCountAtSnapshot) {
        int selected = SelectedChapterTreeItem(w);
        SetCaption(w, VersionText(w) + L"   " + GbkToWide(w.library.Path(selected)));
        w.state.captionClean = true;
    }
    return true;
}

// The box's own paste would take the clipboard's letters as they are. The converted text
// goes in as one replacement, so one undo takes the whole paste back, as with the box's own.
// True when the paste is done with (a read-only box or an empty clipboard pastes nothing).
bool PasteInCaseMode(MainWindow& w, HWND box) {
    if (w.chapterCase == LetterCase::None) return false;
    if (GetWindowLongW(box, GWL_STYLE) & ES_READONLY) return true;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(box)) return true;
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    ConvertLetters(text, w.chapterCase);
    if (!text.empty()) SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
}

LRESULT CALLBACK ChapterTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    MainWindow& w = *reinterpret_cast<MainWindow*>(ref);
    switch (msg) {
    // The frame that shows the typed text shows its count too.
    case WM_PAINT: ShowChapterStatus(w); break;
    case WM_LBUTTONDBLCLK: On编辑框文本DoubleClicked(w); return 0;
    case WM_CHAR:
    case WM_IME_CHAR:
        if (wp < 0x80) wp = static_cast<WPARAM>(ConvertLetter(static_cast<wchar_t>(wp), w.chapterCase));
        break;
    case WM_PASTE:
        if (PasteInCaseMode(w, hwnd)) return 0;
        break;
    case WM_KEYDOWN:
        // Wine's box pastes Shift+Insert itself, without a WM_PASTE to convert.
        if (wp == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 && PasteInCaseMode(w, hwnd))
            return 0;
        break;
    case WM_NCDESTROY: RemoveSubclass(hwnd, ChapterTextProc, kChapterTextSubclassId); break;
    }
    return CallNextSubclass(hwnd, msg, wp, lp);
}

// The chapter is counted straight from the box's UTF-16 text into a buffer kept
// between keystrokes: a fresh multi-megabyte string per keystroke costs more than the count.
// The buffer has room to spare, so a keystroke reads the text with one message; only a
// text that fills it is measured and read again.
WordCounts CountChapterText(MainWindow& w) {
    std::vector<wchar_t>& buffer = w.chapterTextBuffer;
    auto read = [&] {
        return static_cast<std::size_t>(
            GetWindowTextW(w.编辑框文本, buffer.data(), static_cast<int>(std::min<std::size_t>(buffer.size(), INT_MAX))));
    };
    if (buffer.empty()) buffer.resize(4096);
    std::size_t got = read();
    if (got + 1 >= buffer.size()) {
        const std::size_t length = static_cast<std::size_t>(GetWindowTextLengthW(w.编辑框文本));
        buffer.resize(length + length / 8 + 4096);
        got = read();
    }
    return CountWordsUtf16(std::wstring_view(buffer.data(), got));
}

// The target box holds a few characters: read without measuring it first.
GbkString TargetText(MainWindow& w) {
    wchar_t small[64];
    const int got = GetWindowTextW(w.编辑框预计字数, small, 64);
    if (got < 63) return WideToGbk(std::wstring_view(small, static_cast<std::size_t>(got)));
    return BoxText(w.编辑框预计字数);
}

} // namespace

GbkString BoxText(HWND box) { return WideToGbk(WindowTextOf(box)); }

void SetBoxText(HWND box, GbkView text) { SetWindowTextW(box, GbkToWide(text).c_str()); }

void StopPiecewiseLoad(MainWindow& w) {
    KillTimer(w.hwnd, kLoadTimerId);
    w.loadingChapter = false;
    w.pendingChapterText = std::wstring();
    w.pendingChapterPos = 0;
    SendMessageW(w.编辑框文本, EM_SETREADONLY, FALSE, 0);
}

void OnChapterLoadPiece(MainWindow& w) {
    if (!w.loadingChapter) return;
    const std::wstring& text = w.pendingChapterText;
    std::size_t end = std::min(text.size(), w.pendingChapterPos + kLoadPiece);
    // Never split a surrogate pair between two pieces.
    if (end < text.size() && end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) ++end;
    std::wstring piece = text.substr(w.pendingChapterPos, end - w.pendingChapterPos);
    w.settingChapterText = true;
    int length = GetWindowTextLengthW(w.编辑框文本);
    SendMessageW(w.编辑框文本, EM_SETSEL, length, length);
    SendMessageW(w.编辑框文本, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
    w.settingChapterText = false;
    w.pendingChapterPos = end;
    if (end < text.size()) {
        ShowChapterStatus(w); // or its next paint would put the count over the progress
        std::string progress = "正在载入… " + std::to_string(end * 100 / text.size()) + "%";
        SetTransparentLabelText(w.标签当前数字, Utf8ToWide(progress));
        return;
    }
    StopPiecewiseLoad(w);
    SendMessageW(w.编辑框文本, EM_SETSEL, 0, 0);
    SendMessageW(w.编辑框文本, EM_SCROLLCARET, 0, 0);
    On编辑框文本Changed(w);
    ShowChapterStatus(w);
}

void SetChapterText(MainWindow& w, const std::wstring& text) {
    // The author's or the program's new text replaces a chapter still coming in.
    if (w.loadingChapter) StopPiecewiseLoad(w);
    // A multiline edit box reports no change for text the program sets, yet the count,
    // the target and the marker must follow it: run the handler once, here.
    w.settingChapterText = true;
    SetWindowTextW(w.编辑框文本, text.c_str());
    w.settingChapterText = false;
    On编辑框文本Changed(w);
    // Not left for the box's next paint: a window over the box (the find window replacing
    // text) would keep the counts under it stale.
    ShowChapterStatus(w);
}

void SetChapterText(MainWindow& w, GbkView text) { SetChapterText(w, GbkToWide(text)); }

bool SaveChapter(MainWindow& w) {
    SaveSnapshot snapshot = TakeSaveSnapshot(w);
    SaveOutcome outcome = w.saves->Write(snapshot);
    KeepSnapshotBuffers(w, snapshot);
    return FinishSave(w, outcome, w.editCount);
}

void SaveChapterInBackground(MainWindow& w) {
    auto snapshot = std::make_shared<SaveSnapshot>(TakeSaveSnapshot(w));
    std::uint64_t editCount = w.editCount;
    // The worker only writes and posts: it never waits for the GUI thread.
    std::thread([saves = w.saves, snapshot, editCount, hwnd = w.hwnd] {
        auto* result = new BackgroundSaveResult{saves->Write(*snapshot), editCount};
        if (!PostMessageW(hwnd, kSaveDoneMessage, 0, reinterpret_cast<LPARAM>(result))) delete result;
    }).detach();
}

void OnSaveDone(MainWindow& w, LPARAM lp) {
    std::unique_ptr<BackgroundSaveResult> result(reinterpret_cast<BackgroundSaveResult*>(lp));
    FinishSave(w, result->outcome, result->editCount);
}

void OpenChapter(MainWindow& w, int item) {
    // One chapter at a time: the one still coming in finishes first.
    if (w.loadingChapter) return;
    SaveChapter(w);
    SetChapterText(w, "");
    SetBoxText(w.编辑框单张大纲, "");
    SetBoxText(w.编辑框便签, "");
    w.state.captionClean = true;
    SetCaption(w, VersionText(w) + L"   " + GbkToWide(w.library.Path(item)));
    ChapterFiles files = ChapterFilesOf(w.library, w.run, item);
    w.state.chapterFilePath = files.chapter;
    // A damaged tree file can hold a name such as "..\x": outline and notes named after
    // it would lie outside their folders, so such a chapter gets none.
    bool safeName = FileNameProblem(w.library.Text(item) + Gbk("情节.txt")).empty();
    w.state.plotFilePath = safeName ? files.outline : GbkString();
    w.state.noteFilePath = safeName ? files.notes : GbkString();
    // A save of this chapter killed half-way can have left a file only in its leftovers.
    RecoverFilesBeforeReading(w.run, {w.state.chapterFilePath, w.state.plotFilePath, w.state.noteFilePath});
    for (auto [path, box] : {std::pair{&w.state.plotFilePath, w.编辑框单张大纲}, {&w.state.noteFilePath, w.编辑框便签}}) {
        if (path->empty()) continue;
        if (!FileExists(*path)) CreateEmptyFile(*path, 0);
        SetBoxText(box, ReadTextFile(*path));
    }
    std::wstring text = GbkToWide(ReadTextFile(w.state.chapterFilePath));
    if (text.size() <= kPiecewiseLoadAbove) {
        SetChapterText(w, text);
    } else {
        w.loadingChapter = true;
        w.pendingChapterText = std::move(text);
        w.pendingChapterPos = 0;
        SendMessageW(w.编辑框文本, EM_SETREADONLY, TRUE, 0);
        SetTimer(w.hwnd, kLoadTimerId, USER_TIMER_MINIMUM, nullptr);
    }
    w.lastProgramSelStart = 0;
    EnableWindow(w.编辑框文本, TRUE);
    EnableWindow(w.编辑框单张大纲, TRUE);
    EnableWindow(w.编辑框便签, TRUE);
}

void On编辑框文本Changed(MainWindow& w) {
    ++w.editCount;
    if (w.state.captionClean) {
        SetCaption(w, WindowTextOf(w.hwnd) + L" *");
        w.state.captionClean = false;
    }
    w.state.currentWordCount = static_cast<int>(CountChapterText(w).Shown());
    GbkString target = TargetText(w);
    if (!target.empty()) {
        TargetDistance d = DistanceToTarget(target, static_cast<std::uint64_t>(w.state.currentWordCount));
        w.pendingDistanceText = Utf8ToWide(d.text);
        if (!w.state.targetReachedShown && d.exceeded) {
            // Set first: the box's own message loop must not show it a second time.
            w.state.targetReachedShown = true;
            w.chapterStatusPending = true;
            ShowChapterStatus(w); // the author sees the distance the message speaks of
            ShowPlainMessageBox("今日已达标！请注意休息！");
        }
    }
    WorkingSetTrimmer(w.hwnd, 0, false);
    w.chapterStatusPending = true;
    // A box that is not shown gets no paint to show the texts with.
    if (!IsWindowVisible(w.编辑框文本)) ShowChapterStatus(w);
}

void ShowChapterStatus(MainWindow& w) {
    if (!w.chapterStatusPending) return;
    w.chapterStatusPending = false;
    // Only a text that differs is set: each set repaints through the window system, and
    // many keystrokes (punctuation, line breaks) leave the count as it was.
    if (!w.pendingDistanceText.empty() && WindowTextOf(w.编辑框已有字数) != w.pendingDistanceText)
        SetWindowTextW(w.编辑框已有字数, w.pendingDistanceText.c_str());
    w.pendingDistanceText.clear();
    std::wstring label = Utf8ToWide(CountLabelText(static_cast<std::uint64_t>(w.state.currentWordCount)));
    if (WindowTextOf(w.标签当前数字) != label) SetTransparentLabelText(w.标签当前数字, label);
}

void On按钮清空Clicked(MainWindow& w) { SetChapterText(w, ""); }

void On编辑框文本DoubleClicked(MainWindow& w) {
    GbkString text = BoxText(w.编辑框文本);
    std::size_t startBytes = std::min(w.lastProgramSelStart, text.size());
    // The selection runs from the program's start for the text's length, which always
    // reaches the end; the edit box counts UTF-16 units, so convert the start.
    int start = static_cast<int>(GbkToWide(GbkView(text).substr(0, startBytes)).size());
    SendMessageW(w.编辑框文本, EM_SETSEL, start, GetWindowTextLengthW(w.编辑框文本));
}

void On按钮1Clicked(MainWindow& w) {
    SetTimer(w.hwnd, kTimer时钟保存, kAutoSaveTickMs, nullptr);
    w.state.autoSaveCountdown = kAutoSaveSeconds;
}

void On按钮2Clicked(MainWindow& w) { KillTimer(w.hwnd, kTimer时钟保存); }

void On时钟保存Tick(MainWindow& w) {
    w.state.autoSaveCountdown -= 1;
    if (w.state.autoSaveCountdown > 0) {
        std::string text = "还有" + std::to_string(w.state.autoSaveCountdown) + "秒保存";
        SetTransparentLabelText(w.透明标签8, Utf8ToWide(text));
        return;
    }
    SaveChapterInBackground(w);
    w.state.autoSaveCountdown = kAutoSaveSeconds;
}

void AttachChapterTextBox(MainWindow& w) {
    AddSubclass(w.编辑框文本, ChapterTextProc, kChapterTextSubclassId, reinterpret_cast<DWORD_PTR>(&w));
}

void SetChapterTextAlignment(MainWindow& w, DWORD alignment) {
    constexpr DWORD kAlignmentStyles = ES_CENTER | ES_RIGHT;
    HWND old = w.编辑框文本;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(old, GWL_STYLE));
    if ((style & kAlignmentStyles) == alignment) return;
    RECT place;
    GetWindowRect(old, &place);
    MapWindowPoints(nullptr, w.hwnd, reinterpret_cast<POINT*>(&place), 2);
    // Built hidden and filled before it takes the old one's place, so no half-made box shows.
    HWND box = CreateWindowExW(static_cast<DWORD>(GetWindowLongW(old, GWL_EXSTYLE)), L"Edit", L"",
                               ((style & ~kAlignmentStyles) | alignment) & ~WS_VISIBLE, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, w.hwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(old))), w.instance, nullptr);
    if (!box) return; // the old box stays, in its old alignment
    SendMessageW(box, WM_SETFONT, static_cast<WPARAM>(SendMessageW(old, WM_GETFONT, 0, 0)), FALSE);
    SendMessageW(box, EM_SETLIMITTEXT, static_cast<WPARAM>(SendMessageW(old, EM_GETLIMITTEXT, 0, 0)), 0);
    // Moving the text is no change of the chapter: no marker, no count, no case conversion.
    w.settingChapterText = true;
    SetWindowTextW(box, WindowTextOf(old).c_str());
    w.settingChapterText = false;
    SendMessageW(box, EM_SETMODIFY, static_cast<WPARAM>(SendMessageW(old, EM_GETMODIFY, 0, 0)), 0);
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(old, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    SendMessageW(box, EM_SETSEL, selStart, selEnd);
    // Setting the selection may have scrolled to it already.
    SendMessageW(box, EM_LINESCROLL, 0,
                 SendMessageW(old, EM_GETFIRSTVISIBLELINE, 0, 0) - SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    const bool focused = GetFocus() == old;
    w.编辑框文本 = box;
    AttachChapterTextBox(w);
    // Right behind the old box in the Z order, which is also the tab order.
    SetWindowPos(box, old, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | ((style & WS_VISIBLE) ? SWP_SHOWWINDOW : 0));
    if (focused) SetFocus(box);
    DestroyWindow(old);
}

} // namespace moban
