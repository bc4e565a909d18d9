#include "editor/chapter_editor_win.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <thread>

#include "base/codepage.h"
#include "base/files.h"
#include "base/settings_paths.h"
#include "editor/letter_case.h"
#include "editor/word_count_utf16.h"
#include "library/library_paths.h"
#include "library/tree_file.h"
#include "library/tree_merge.h"
#include "services/app_messages_win.h"
#include "services/label_win.h"
#include "services/message_box_win.h"
#include "services/subclass_win.h"
#include "services/window_text_win.h"
#include "services/working_set_win.h"
#include "versions/local_clock.h"
#include "skin/skin_api_win.h"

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

std::wstring VersionText(ChapterEditor& e) { return WindowText(e.透明标签更新); }

void SetCaption(ChapterEditor& e, const std::wstring& caption) { SetWindowTextW(e.window, caption.c_str()); }

// A box's text as GBK into out, through the buffer the word count also uses.
void BoxTextInto(ChapterEditor& e, HWND box, GbkString& out) {
    const std::size_t length = static_cast<std::size_t>(GetWindowTextLengthW(box));
    if (e.chapterTextBuffer.size() < length + 1) e.chapterTextBuffer.resize(length + 1);
    const int got = GetWindowTextW(box, e.chapterTextBuffer.data(), static_cast<int>(e.chapterTextBuffer.size()));
    WideToGbkInto(std::wstring_view(e.chapterTextBuffer.data(), static_cast<std::size_t>(got)), out);
}

// After a save: the caption loses its marker only when the boxes still hold what was
// written; a failed write keeps the marker and tells the author once per failing run.
// What a save wrote is what the program now knows the files to hold; a background save
// finishing after a newer one tells nothing new.
void RememberWrittenFiles(ChapterEditor& e, const SaveOutcome& outcome) {
    if (outcome.generation < e.witnessGeneration) return;
    e.witnessGeneration = outcome.generation;
    const GbkString* paths[3] = {&e.chapterFilePath, &e.plotFilePath, &e.noteFilePath};
    for (const SaveOutcome::Written& w : outcome.written) {
        for (int i = 0; i < 3; ++i) {
            if (!paths[i]->empty() && *paths[i] == w.path) e.fileWitness[i] = w.witness;
        }
    }
    for (int side = 0; side < 2; ++side) {
        if (outcome.treeStamps[side]) e.treeStamps[side] = outcome.treeStamps[side];
    }
}

bool FinishSave(ChapterEditor& e, const SaveOutcome& outcome, std::uint64_t editCountAtSnapshot) {
    if (outcome.superseded) return true;
    RememberWrittenFiles(e, outcome);
    if (!outcome.ok()) {
        if (!e.saveFailureShown) {
            e.saveFailureShown = true;
            std::string text = "保存失败，以下文件没有写入（原文件保持不变）：";
            for (const GbkString& f : outcome.failed)
                text += "\r\n" + GbkToUtf8(f);
            text += "\r\n请检查文件是否只读、磁盘是否已满，然后再次保存。";
            if (e.callbacks.saveFailed) e.callbacks.saveFailed(text);
        }
        return false;
    }
    e.saveFailureShown = false;
    if (e.callbacks.saved) e.callbacks.saved();
    if (outcome.versionFailed && !e.versionFailureShown) {
        e.versionFailureShown = true;
        if (e.callbacks.saveFailed)
            e.callbacks.saveFailed("章节已保存，但历史版本没有保存到“配置\\版本”文件夹。\r\n"
                                   "请检查磁盘是否已满、文件夹是否只读。");
    }
    if (!e.change.captionClean && e.editCount == editCountAtSnapshot) {
        int selected = e.callbacks.selectedItem ? e.callbacks.selectedItem() : -1;
        SetCaption(e, VersionText(e) + L"   " + GbkToWide(e.library.Path(selected)));
        e.change.captionClean = true;
    }
    return true;
}

// The box's own paste would take the clipboard's letters as they are. The converted text
// goes in as one replacement, so one undo takes the whole paste back, as with the box's own.
// True when the paste is done with (a read-only box or an empty clipboard pastes nothing).
bool PasteInCaseMode(ChapterEditor& e, HWND box) {
    if (e.chapterCase == LetterCase::None) return false;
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
    ConvertLetters(text, e.chapterCase);
    if (!text.empty()) SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
}

// 回车自动缩进: Enter puts the line break and the paragraph's two full-width spaces as one typed change.
bool InsertIndentedLineBreak(HWND box) {
    if (GetWindowLongW(box, GWL_STYLE) & ES_READONLY) return false;
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r\n\u3000\u3000"));
    return true;
}

// The box gave its buffer to the program (EM_GETHANDLE): before the box goes, it gets a small
// one of its own back and the big one is freed here.
void ReleaseTextHandle(HWND box, HLOCAL& handle) {
    if (!handle) return;
    if (HLOCAL small = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(wchar_t))) {
        SendMessageW(box, EM_SETHANDLE, reinterpret_cast<WPARAM>(small), 0);
        LocalFree(handle);
    }
    handle = nullptr;
}

// Calls use(text) with the chapter box's whole text: read in place from the box's own
// buffer when the box has given it, else copied into the buffer kept between keystrokes.
template <typename Use> void WithChapterText(ChapterEditor& e, Use use) {
    HWND box = e.编辑框文本;
    const std::size_t length = static_cast<std::size_t>(GetWindowTextLengthW(box));
    if (e.chapterTextHandle && LocalSize(e.chapterTextHandle) >= length * sizeof(wchar_t)) {
        if (const auto* text = static_cast<const char16_t*>(LocalLock(e.chapterTextHandle))) {
            use(std::u16string_view(text, length));
            LocalUnlock(e.chapterTextHandle);
            return;
        }
    }
    std::vector<wchar_t>& buffer = e.chapterTextBuffer;
    if (buffer.size() < length + 1) buffer.resize(length + length / 8 + 4096);
    const int got = GetWindowTextW(box, buffer.data(), static_cast<int>(std::min<std::size_t>(buffer.size(), INT_MAX)));
    use(std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(got)));
}

// The range of the box's text (before the change) that a message can change, as far as the
// box's own handling is known: typing, pasting and cutting replace the selection; Backspace
// and Delete take at most a CR LF or a surrogate pair beside it. Undo, word-wise deleting and
// whatever else is not listed leave the change unannounced, and the whole text is counted.
bool ChangeRangeOf(HWND box, UINT msg, WPARAM wp, std::size_t& first, std::size_t& last) {
    // Asked only where it decides: every message to the box passes here, and under Wine each
    // asking is a round trip to the window server.
    auto control = [] { return GetKeyState(VK_CONTROL) < 0; };
    switch (msg) {
    case WM_CHAR:
        if (wp == 0x1A || wp == 0x7F || (wp == VK_BACK && control())) return false; // undo, word-wise deleting
        break;
    case WM_KEYDOWN:
        if ((wp != VK_DELETE && wp != VK_INSERT) || control()) return false;
        break;
    case WM_IME_CHAR:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case EM_REPLACESEL: break;
    default: return false;
    }
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    first = start;
    last = end;
    if (msg == WM_CHAR && wp == VK_BACK) first = first >= 2 ? first - 2 : 0;
    if (msg == WM_KEYDOWN) last += 2;
    return true;
}

LRESULT CALLBACK ChapterTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto& e = *reinterpret_cast<ChapterEditor*>(ref);
    if (msg == WM_CHAR && wp == L'\r' && e.indentOnEnter && InsertIndentedLineBreak(hwnd)) return 0;
    switch (msg) {
    // The frame that shows the typed text shows its count too.
    case WM_PAINT: ShowChapterStatus(e); break;
    case WM_LBUTTONDBLCLK: On编辑框文本DoubleClicked(e); return 0;
    case WM_CHAR:
    case WM_IME_CHAR:
        if (wp < 0x80) wp = static_cast<WPARAM>(ConvertLetter(static_cast<wchar_t>(wp), e.chapterCase));
        break;
    case WM_PASTE:
        if (PasteInCaseMode(e, hwnd)) return 0;
        break;
    case WM_KEYDOWN:
        // Wine's box pastes Shift+Insert itself, without a WM_PASTE to convert.
        if (wp == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 && PasteInCaseMode(e, hwnd))
            return 0;
        // A key of the box, not of the system: other programs keep F8.
        if (wp == kTypesetKey && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
            GetKeyState(VK_MENU) >= 0 && e.callbacks.typesetKey) {
            e.callbacks.typesetKey();
            return 0;
        }
        break;
    case WM_DESTROY:
        if (hwnd == e.编辑框文本) ReleaseTextHandle(hwnd, e.chapterTextHandle);
        break;
    case WM_NCDESTROY: RemoveSubclass(hwnd, ChapterTextProc, kChapterTextSubclassId); break;
    }
    std::size_t first = 0, last = 0;
    if (hwnd != e.编辑框文本 || e.settingChapterText || !ChangeRangeOf(hwnd, msg, wp, first, last))
        return CallNextSubclass(hwnd, msg, wp, lp);
    WithChapterText(e, [&](std::u16string_view text) { e.chapterCount.BeforeChange(text, first, last); });
    const LRESULT result = CallNextSubclass(hwnd, msg, wp, lp);
    // A change that came was counted at its EN_CHANGE; one the box refused is not waited for.
    e.chapterCount.Forget();
    return result;
}

// The count follows the change the box announced (the stretch around it counted before and
// after), or the whole text is counted when none was. Debug builds count the whole text
// every time and hold the two against each other.
WordCounts CountChapterText(ChapterEditor& e) {
    WithChapterText(e, [&](std::u16string_view text) {
        e.chapterCount.AfterChange(text);
        assert(e.chapterCount.Counts() == CountWordsUtf16(text));
    });
    return e.chapterCount.Counts();
}

// The target box holds a few characters: read without measuring it first.
GbkString TargetText(ChapterEditor& e) {
    wchar_t small[64];
    const int got = GetWindowTextW(e.编辑框预计字数, small, 64);
    if (got < 63) return WideToGbk(std::wstring_view(small, static_cast<std::size_t>(got)));
    return BoxText(e.编辑框预计字数);
}

void StopPiecewiseLoad(ChapterEditor& e) {
    KillTimer(e.window, kLoadTimerId);
    e.loadingChapter = false;
    e.pendingChapterText = std::wstring();
    e.pendingChapterPos = 0;
    SendMessageW(e.编辑框文本, EM_SETREADONLY, FALSE, 0);
}

} // namespace

ChapterEditor::ChapterEditor(const ChapterEditorControls& controls, GbkString run_, LibraryTree& library_,
                             ChapterEditorCallbacks callbacks_)
    : ChapterEditorControls(controls), run(std::move(run_)), library(library_), callbacks(std::move(callbacks_)) {
    ReplaceChapterBox(*this, 编辑框文本);
    StartWritingRecord(*this);
}

ChapterEditor::~ChapterEditor() {
    KillTimer(window, kLoadTimerId);
    KillTimer(window, kTimer时钟保存);
    KillTimer(window, kWritingRecordTimer);
    if (IsWindow(编辑框文本)) RemoveSubclass(编辑框文本, ChapterTextProc, kChapterTextSubclassId);
}

void ReplaceChapterBox(ChapterEditor& e, HWND box) {
    HWND old = e.编辑框文本;
    HLOCAL oldHandle = e.chapterTextHandle;
    e.编辑框文本 = box;
    e.chapterTextHandle = reinterpret_cast<HLOCAL>(SendMessageW(box, EM_GETHANDLE, 0, 0));
    if (old != box) ReleaseTextHandle(old, oldHandle);
    e.chapterCount.Forget();
    AddSubclass(box, ChapterTextProc, kChapterTextSubclassId, reinterpret_cast<DWORD_PTR>(&e));
}

SaveSnapshot TakeSaveSnapshot(ChapterEditor& e) {
    SaveSnapshot s;
    s.generation = e.saves->NextGeneration();
    // A chapter still coming in is unchanged on disk, and the box holds only part of it.
    const GbkString* paths[3] = {&e.chapterFilePath, &e.plotFilePath, &e.noteFilePath};
    HWND boxes[3] = {e.编辑框文本, e.编辑框单张大纲, e.编辑框便签};
    s.files.resize(3);
    for (int i = 0; i < 3; ++i) {
        s.files[i].bytes = std::move(e.saveBytes[i]);
        if (i == 0 && e.loadingChapter) {
            s.files[i].bytes.clear();
            continue;
        }
        s.files[i].path = *paths[i];
        BoxTextInto(e, boxes[i], s.files[i].bytes);
    }
    s.configFolder = ConfigFolder(e.run);
    s.chapterTreeFile = ChapterTreeFile(e.run);
    s.pathTreeFile = PathTreeFile(e.run);
    if (!e.savedTree || e.savedTree->Revision() != e.library.Revision())
        e.savedTree = std::make_shared<const LibraryTree>(e.library);
    s.tree = e.savedTree;
    if (!e.loadingChapter && !e.chapterFilePath.empty()) s.versions = VersionPolicyNow(e);
    return s;
}

// The stamp is taken before the read: a write from outside in between shows as a stamp
// that moved, and is then compared by content.
template <typename Use> FileWitness ReadWitnessed(const GbkString& path, Use use) {
    std::optional<FileStamp> stamp = FileStampOf(path);
    const GbkString bytes = ReadTextFile(path);
    FileWitness witness = WitnessOf(bytes, stamp);
    use(bytes);
    return witness;
}

void MergeOutsideTrees(ChapterEditor& e) {
    const GbkString files[2] = {ChapterTreeFile(e.run), PathTreeFile(e.run)};
    bool changed = false;
    for (int side = 0; side < 2; ++side) {
        std::optional<FileStamp> now = FileStampOf(files[side]);
        changed = changed || (e.treeStamps[side] && now && *now != *e.treeStamps[side]);
        if (now) e.treeStamps[side] = now;
    }
    if (!changed) return;
    if (MergeOutsideTree(e.library, LoadTreeFiles(files[0], files[1])) > 0 && e.callbacks.treeMerged)
        e.callbacks.treeMerged();
}

std::string OutsideChangeQuestion(const std::optional<std::string> (&theirs)[3]) {
    static const char* const kNames[3] = {"正文", "大纲", "便签"};
    std::string which;
    for (int i = 0; i < 3; ++i) {
        if (!theirs[i]) continue;
        if (!which.empty()) which += "、";
        which += kNames[i];
    }
    // Short lines: the box is laid out by the system and a long line is cut, not wrapped.
    return "本章的" + which +
           "在别处被修改过。\r\n外部的内容已存为历史版本。\r\n\r\n"
           "是：保留我的内容\r\n否：采用外部的内容\r\n取消：两者都保留\r\n（外部的内容另存为新章节）";
}

void RememberTreeFiles(ChapterEditor& e) {
    e.treeStamps[0] = FileStampOf(ChapterTreeFile(e.run));
    e.treeStamps[1] = FileStampOf(PathTreeFile(e.run));
}

OutsideChange ResolveOutsideChanges(ChapterEditor& e) {
    if (e.askingOutsideChange) return OutsideChange::Waiting;
    MergeOutsideTrees(e);
    const GbkString* paths[3] = {&e.chapterFilePath, &e.plotFilePath, &e.noteFilePath};
    HWND boxes[3] = {e.编辑框文本, e.编辑框单张大纲, e.编辑框便签};
    std::optional<std::string> theirs[3];
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (paths[i]->empty() || (i == 0 && e.loadingChapter)) continue;
        DiskCheck check = CheckOnDisk(*paths[i], e.fileWitness[i]);
        if (!check.changed) continue;
        theirs[i] = std::move(check.bytes);
        any = true;
    }
    if (!any) return OutsideChange::None;
    const VersionPolicy policy = VersionPolicyNow(e);
    for (int i = 0; i < 3; ++i) {
        if (theirs[i]) e.saves->KeepVersionNow(policy, *paths[i], *theirs[i]);
    }
    e.askingOutsideChange = true;
    const int answer =
        e.callbacks.askOutsideChange ? e.callbacks.askOutsideChange(OutsideChangeQuestion(theirs)) : kAnswerCancel;
    e.askingOutsideChange = false;
    if (answer == kAnswerNo) {
        for (int i = 0; i < 3; ++i) {
            if (!theirs[i]) continue;
            e.saves->KeepVersionNow(policy, *paths[i], BoxText(boxes[i]));
            if (i == 0) {
                SetChapterText(e, GbkView(*theirs[i]));
            } else {
                SetBoxText(boxes[i], *theirs[i]);
            }
        }
    } else if (answer != kAnswerYes && e.callbacks.keepTheirsBeside) {
        e.callbacks.keepTheirsBeside(theirs);
    }
    // Decided: what is on disk now is known, and the save that follows may replace it.
    for (int i = 0; i < 3; ++i) {
        if (theirs[i]) e.fileWitness[i] = WitnessOf(*theirs[i], FileStampOf(*paths[i]));
    }
    return OutsideChange::Resolved;
}

VersionPolicy VersionPolicyNow(const ChapterEditor& e) {
    const std::int64_t now = SecondsNow();
    return {e.run, now, LocalUtcOffset(now), e.versionSettings};
}

KeepOutcome KeepChapterVersion(ChapterEditor& e) {
    if (e.loadingChapter || e.chapterFilePath.empty()) return KeepOutcome::Empty;
    KeepOutcome kept = e.saves->KeepVersionNow(VersionPolicyNow(e), e.chapterFilePath, BoxText(e.编辑框文本));
    if (kept == KeepOutcome::Failed && !e.versionFailureShown) {
        e.versionFailureShown = true;
        if (e.callbacks.saveFailed)
            e.callbacks.saveFailed("历史版本没有保存到“配置\\版本”文件夹。\r\n请检查磁盘是否已满、文件夹是否只读。");
    }
    return kept;
}

void KeepSnapshotBuffers(ChapterEditor& e, SaveSnapshot& snapshot) {
    for (std::size_t i = 0; i < 3 && i < snapshot.files.size(); ++i)
        e.saveBytes[i] = std::move(snapshot.files[i].bytes);
}

GbkString BoxText(HWND box) { return WideToGbk(WindowText(box)); }

void SetBoxText(HWND box, GbkView text) { SetWindowTextW(box, GbkToWide(text).c_str()); }

void OnChapterLoadPiece(ChapterEditor& e) {
    if (!e.loadingChapter) return;
    const std::wstring& text = e.pendingChapterText;
    std::size_t end = std::min(text.size(), e.pendingChapterPos + kLoadPiece);
    // Never split a surrogate pair between two pieces.
    if (end < text.size() && end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) ++end;
    std::wstring piece = text.substr(e.pendingChapterPos, end - e.pendingChapterPos);
    e.settingChapterText = true;
    int length = GetWindowTextLengthW(e.编辑框文本);
    SendMessageW(e.编辑框文本, EM_SETSEL, length, length);
    SendMessageW(e.编辑框文本, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
    e.settingChapterText = false;
    e.pendingChapterPos = end;
    if (end < text.size()) {
        ShowChapterStatus(e); // or its next paint would put the count over the progress
        std::string progress = "正在载入… " + std::to_string(end * 100 / text.size()) + "%";
        SetTransparentLabelText(e.标签当前数字, Utf8ToWide(progress));
        return;
    }
    StopPiecewiseLoad(e);
    SendMessageW(e.编辑框文本, EM_SETSEL, 0, 0);
    SendMessageW(e.编辑框文本, EM_SCROLLCARET, 0, 0);
    e.programText = true;
    On编辑框文本Changed(e);
    e.programText = false;
    ShowChapterStatus(e);
}

void SetChapterText(ChapterEditor& e, const std::wstring& text, bool authorsChange) {
    // The author's or the program's new text replaces a chapter still coming in.
    if (e.loadingChapter) StopPiecewiseLoad(e);
    // A multiline edit box reports no change for text the program sets, yet the count,
    // the target and the marker must follow it: run the handler once, here.
    e.settingChapterText = true;
    SetWindowTextW(e.编辑框文本, text.c_str());
    e.settingChapterText = false;
    e.programText = !authorsChange;
    On编辑框文本Changed(e);
    e.programText = false;
    // Not left for the box's next paint: a window over the box (the find window replacing
    // text) would keep the counts under it stale.
    ShowChapterStatus(e);
}

void SetChapterText(ChapterEditor& e, GbkView text, bool authorsChange) {
    SetChapterText(e, GbkToWide(text), authorsChange);
}

bool SaveChapter(ChapterEditor& e) {
    if (ResolveOutsideChanges(e) == OutsideChange::Waiting) return false;
    SaveSnapshot snapshot = TakeSaveSnapshot(e);
    SaveOutcome outcome = e.saves->Write(snapshot);
    KeepSnapshotBuffers(e, snapshot);
    WriteWritingRecord(e);
    return FinishSave(e, outcome, e.editCount);
}

void SaveChapterInBackground(ChapterEditor& e) {
    // Auto-save never overwrites a file changed from outside: it waits for the answer.
    if (ResolveOutsideChanges(e) == OutsideChange::Waiting) return;
    auto snapshot = std::make_shared<SaveSnapshot>(TakeSaveSnapshot(e));
    std::uint64_t editCount = e.editCount;
    // The worker only writes and posts: it never waits for the GUI thread.
    std::thread([saves = e.saves, snapshot, editCount, hwnd = e.window] {
        auto* result = new BackgroundSaveResult{saves->Write(*snapshot), editCount};
        if (!PostMessageW(hwnd, kSaveDoneMessage, 0, reinterpret_cast<LPARAM>(result))) delete result;
    }).detach();
}

void OnSaveDone(ChapterEditor& e, LPARAM lp) {
    std::unique_ptr<BackgroundSaveResult> result(reinterpret_cast<BackgroundSaveResult*>(lp));
    FinishSave(e, result->outcome, result->editCount);
}

void OpenChapter(ChapterEditor& e, int item) {
    // One chapter at a time: the one still coming in finishes first.
    if (e.loadingChapter) return;
    SaveChapter(e);
    SetChapterText(e, "");
    SetBoxText(e.编辑框单张大纲, "");
    SetBoxText(e.编辑框便签, "");
    e.change.captionClean = true;
    SetCaption(e, VersionText(e) + L"   " + GbkToWide(e.library.Path(item)));
    ChapterFiles files = ChapterFilesOf(e.library, e.run, item);
    e.chapterFilePath = files.chapter;
    e.writing.book = WritingBookOfItem(e.library, item);
    // A damaged tree file can hold a name such as "..\x": outline and notes named after
    // it would lie outside their folders, so such a chapter gets none.
    bool safeName = FileNameProblem(ChapterName(e.library, item) + Gbk("情节.txt")).empty();
    e.plotFilePath = safeName ? files.outline : GbkString();
    e.noteFilePath = safeName ? files.notes : GbkString();
    // A save of this chapter killed half-way can have left a file only in its leftovers.
    if (e.callbacks.beforeReading) e.callbacks.beforeReading({e.chapterFilePath, e.plotFilePath, e.noteFilePath});
    for (auto [path, box, witness] : {std::tuple{&e.plotFilePath, e.编辑框单张大纲, &e.fileWitness[1]},
                                      {&e.noteFilePath, e.编辑框便签, &e.fileWitness[2]}}) {
        *witness = FileWitness();
        if (path->empty()) continue;
        if (!FileExists(*path)) CreateEmptyFile(*path, 0);
        *witness = ReadWitnessed(*path, [box](const GbkString& bytes) { SetBoxText(box, bytes); });
    }
    std::wstring text;
    e.fileWitness[0] = ReadWitnessed(e.chapterFilePath, [&text](const GbkString& bytes) { text = GbkToWide(bytes); });
    if (text.size() <= kPiecewiseLoadAbove) {
        SetChapterText(e, text);
    } else {
        e.loadingChapter = true;
        e.pendingChapterText = std::move(text);
        e.pendingChapterPos = 0;
        SendMessageW(e.编辑框文本, EM_SETREADONLY, TRUE, 0);
        SetTimer(e.window, kLoadTimerId, USER_TIMER_MINIMUM, nullptr);
    }
    e.lastProgramSelStart = 0;
    EnableWindow(e.编辑框文本, TRUE);
    EnableWindow(e.编辑框单张大纲, TRUE);
    EnableWindow(e.编辑框便签, TRUE);
}

bool OnChapterEditorCommand(ChapterEditor& e, HWND control, int code) {
    if (control == e.编辑框文本) {
        if (code == EN_CHANGE && !e.settingChapterText) On编辑框文本Changed(e);
        return true;
    }
    if (control == e.编辑框单张大纲 || control == e.编辑框便签) {
        if (code == EN_CHANGE) ++e.editCount;
        return true;
    }
    return false;
}

bool OnChapterEditorTimer(ChapterEditor& e, UINT_PTR id) {
    switch (id) {
    case kTimer时钟保存: On时钟保存Tick(e); return true;
    case kChapterLoadTimer: OnChapterLoadPiece(e); return true;
    case kWritingRecordTimer: OnWritingRecordTimer(e); return true;
    }
    return false;
}

void On编辑框文本Changed(ChapterEditor& e) {
    ++e.editCount;
    const int shownBefore = e.currentWordCount;
    e.currentWordCount = static_cast<int>(CountChapterText(e).Shown());
    if (!e.programText) RecordChapterWriting(e, e.currentWordCount - shownBefore);
    ChapterChange change = DecideChapterChange(e.change, static_cast<std::uint64_t>(e.currentWordCount), TargetText(e));
    if (change.addMarker) SetCaption(e, WindowText(e.window) + Utf8ToWide(kModifiedMarker));
    e.pendingCountLabel = Utf8ToWide(change.countLabel);
    if (change.distanceText) e.pendingDistanceText = Utf8ToWide(*change.distanceText);
    e.chapterStatusPending = true;
    if (change.showTargetMessage) {
        ShowChapterStatus(e); // the author sees the distance the message speaks of
        ShowPlainMessageBox(kTargetReachedMessage);
    }
    WorkingSetTrimmer(e.window, 0, false);
    e.chapterStatusPending = true;
    // A box that is not shown gets no paint to show the texts with.
    if (!IsWindowVisible(e.编辑框文本)) ShowChapterStatus(e);
}

void ShowChapterStatus(ChapterEditor& e) {
    if (!e.chapterStatusPending) return;
    e.chapterStatusPending = false;
    // Only a text that differs is set: each set repaints through the window system, and
    // many keystrokes (punctuation, line breaks) leave the count as it was.
    if (!e.pendingDistanceText.empty() && WindowText(e.编辑框已有字数) != e.pendingDistanceText) {
        // Drawn now with the count, not in a paint cycle of its own after it.
        SkinSetEditTextNow(e.编辑框已有字数, e.pendingDistanceText.c_str());
    }
    e.pendingDistanceText.clear();
    if (!e.pendingCountLabel.empty() && WindowText(e.标签当前数字) != e.pendingCountLabel) {
        const SkinGlobalState& skin = SkinGlobals();
        if (skin.controlTransparency && skin.skinControlsEnabled == 1) {
            // The skin lays the picture behind a see-through label itself: the label alone is
            // drawn again, not the window under it and then the label.
            // It is drawn at once into its own client area: a paint cycle of its own would cost
            // the window system as much again as the drawing, on every keystroke.
            HWND label = e.标签当前数字;
            DefWindowProcW(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e.pendingCountLabel.c_str()));
            // Setting the text past the label's own procedure leaves it valid: nothing to validate.
            if (HDC dc = IsWindowVisible(label) ? GetDC(label) : nullptr) {
                SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
                ReleaseDC(label, dc);
            } else {
                InvalidateRect(label, nullptr, TRUE);
            }
        } else {
            SetTransparentLabelText(e.标签当前数字, e.pendingCountLabel);
        }
    }
}

// The author empties the chapter: writing, as deleting it by hand would be.
void ClearChapterText(ChapterEditor& e) {
    // One click empties the chapter and the next save writes that: the text goes to a
    // version first, so a mistaken click costs nothing.
    KeepChapterVersion(e);
    SetChapterText(e, "", true);
}

void On编辑框文本DoubleClicked(ChapterEditor& e) {
    GbkString text = BoxText(e.编辑框文本);
    std::size_t startBytes = std::min(e.lastProgramSelStart, text.size());
    // The selection runs from the program's start for the text's length, which always
    // reaches the end; the edit box counts UTF-16 units, so convert the start.
    int start = static_cast<int>(GbkToWide(GbkView(text).substr(0, startBytes)).size());
    SendMessageW(e.编辑框文本, EM_SETSEL, start, GetWindowTextLengthW(e.编辑框文本));
}

void StartAutoSave(ChapterEditor& e) {
    SetTimer(e.window, kTimer时钟保存, kAutoSaveTickMs, nullptr);
    e.autoSaveCountdown = kAutoSaveSeconds;
}

void StopAutoSave(ChapterEditor& e) { KillTimer(e.window, kTimer时钟保存); }

void On时钟保存Tick(ChapterEditor& e) {
    e.autoSaveCountdown -= 1;
    if (e.autoSaveCountdown > 0) {
        std::string text = "还有" + std::to_string(e.autoSaveCountdown) + "秒保存";
        SetTransparentLabelText(e.透明标签8, Utf8ToWide(text));
        return;
    }
    SaveChapterInBackground(e);
    e.autoSaveCountdown = kAutoSaveSeconds;
}

void SetChapterTextAlignment(ChapterEditor& e, DWORD alignment) {
    constexpr DWORD kAlignmentStyles = ES_CENTER | ES_RIGHT;
    HWND old = e.编辑框文本;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(old, GWL_STYLE));
    if ((style & kAlignmentStyles) == alignment) return;
    RECT place;
    GetWindowRect(old, &place);
    MapWindowPoints(nullptr, e.window, reinterpret_cast<POINT*>(&place), 2);
    // Built hidden and filled before it takes the old one's place, so no half-made box shows.
    HWND box = CreateWindowExW(static_cast<DWORD>(GetWindowLongW(old, GWL_EXSTYLE)), L"Edit", L"",
                               ((style & ~kAlignmentStyles) | alignment) & ~WS_VISIBLE, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, e.window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(old))),
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(old, GWLP_HINSTANCE)), nullptr);
    if (!box) return; // the old box stays, in its old alignment
    SkinAddControl(box);
    SetSkinTextColor(box, SkinTextColorOf(old));
    SendMessageW(box, WM_SETFONT, static_cast<WPARAM>(SendMessageW(old, WM_GETFONT, 0, 0)), FALSE);
    SendMessageW(box, EM_SETLIMITTEXT, static_cast<WPARAM>(SendMessageW(old, EM_GETLIMITTEXT, 0, 0)), 0);
    // Moving the text is no change of the chapter: no marker, no count, no case conversion.
    e.settingChapterText = true;
    SetWindowTextW(box, WindowText(old).c_str());
    e.settingChapterText = false;
    SendMessageW(box, EM_SETMODIFY, static_cast<WPARAM>(SendMessageW(old, EM_GETMODIFY, 0, 0)), 0);
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(old, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    SendMessageW(box, EM_SETSEL, selStart, selEnd);
    // Setting the selection may have scrolled to it already.
    SendMessageW(box, EM_LINESCROLL, 0,
                 SendMessageW(old, EM_GETFIRSTVISIBLELINE, 0, 0) - SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    const bool focused = GetFocus() == old;
    ReplaceChapterBox(e, box);
    // Right behind the old box in the Z order, which is also the tab order.
    SetWindowPos(box, old, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | ((style & WS_VISIBLE) ? SWP_SHOWWINDOW : 0));
    if (focused) SetFocus(box);
    DestroyWindow(old);
}

} // namespace moban
