#pragma once
// The chapter editor: the chapter text, outline and notes boxes of one chapter, opening
// it (a long chapter by pieces), saving it (the snapshot and its writing), the modified
// marker, the word count and daily target, emptying the text and auto-save.
//
// What other windows use (the find, card and research windows take a ChapterEditor):
//   ChapterBox(editor)                the chapter text box
//   SetChapterText(editor, text)      sets the text as a program change: marker, count
//                                     and distance follow, as after typing
//   editor.lastProgramSelStart        where the program last put the selection start
//   SaveChapter(editor)               saves the chapter and both tree files now
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "editor/chapter_change.h"
#include "editor/chapter_count.h"
#include "editor/chapter_writing_win.h"
#include "editor/letter_case.h"
#include "editor/outside_change.h"
#include "editor/save_queue.h"
#include "library/library_tree.h"

namespace moban {

// The controls the editor works with, made by the window that holds them.
struct ChapterEditorControls {
    HWND window = nullptr;         // holds the boxes: its caption, timers and messages
    HWND 编辑框文本 = nullptr;     // chapter text
    HWND 编辑框单张大纲 = nullptr; // outline
    HWND 编辑框便签 = nullptr;     // notes
    HWND 标签当前数字 = nullptr;   // count label
    HWND 编辑框预计字数 = nullptr; // daily target
    HWND 编辑框已有字数 = nullptr; // distance to the target
    HWND 透明标签8 = nullptr;      // auto-save countdown
    HWND 透明标签更新 = nullptr;   // version text, the start of the caption
};

// The chapter box's key for 一键排版.
inline constexpr WPARAM kTypesetKey = VK_F8;

struct ChapterEditorCallbacks {
    // The tree item whose path a clean caption shows.
    std::function<int()> selectedItem;
    // A save failed; the text (UTF-8) lists the files and is shown once per failing run.
    std::function<void(const std::string& text)> saveFailed;
    // The chapter's files are about to be read: a save killed half-way may have left one
    // only in its leftovers, which this recovers.
    std::function<void(const std::vector<GbkString>& paths)> beforeReading;
    // Files of the open chapter were changed by something else: the question (UTF-8) is put
    // to the author; the answer is kAnswerYes (keep mine), kAnswerNo (take theirs) or
    // anything else (keep both).
    std::function<int(const std::string& question)> askOutsideChange;
    // "Keep both": the outside texts (chapter, outline, notes; nullopt where that file did not
    // change) become a new chapter beside the open one.
    std::function<void(const std::optional<std::string> (&theirs)[3])> keepTheirsBeside;
    // The tree files changed on disk and items from them joined the library.
    std::function<void()> treeMerged;
    // A save has written the chapter and the trees (the library's daily backup starts here).
    std::function<void()> saved;
    // F8 in the chapter box: 一键排版.
    std::function<void()> typesetKey;
};

struct ChapterEditor : ChapterEditorControls {
    ChapterEditor(const ChapterEditorControls& controls, GbkString run, LibraryTree& library,
                  ChapterEditorCallbacks callbacks);
    ~ChapterEditor();
    ChapterEditor(const ChapterEditor&) = delete;
    ChapterEditor& operator=(const ChapterEditor&) = delete;

    GbkString run; // the program's folder
    LibraryTree& library;
    ChapterEditorCallbacks callbacks;

    GbkString chapterFilePath;
    GbkString plotFilePath;
    GbkString noteFilePath;
    ChapterChangeState change; // caption marker and target message
    int currentWordCount = 0;
    // Applied to what the author types or pastes into the chapter text, never to text the
    // program puts there: the platform's case styles would rewrite every chapter opened.
    LetterCase chapterCase = LetterCase::None;
    int autoSaveCountdown = 0;
    // Byte position in the chapter text where the program last put the selection start
    // (the find window sets it); a double-click in the text selects from there.
    std::size_t lastProgramSelStart = 0;

    // The library as the last save's snapshot took it; shared while it is unchanged.
    std::shared_ptr<const LibraryTree> savedTree;
    std::shared_ptr<SaveQueue> saves = std::make_shared<SaveQueue>();
    // Edits of the three boxes since start; a finished save marks the caption clean
    // only when nothing changed after its snapshot was taken.
    std::uint64_t editCount = 0;
    bool saveFailureShown = false;
    // How often saves keep versions and how much disk they may take (color.ini, "版本").
    VersionSettings versionSettings;
    bool versionFailureShown = false; // told once per run
    // What the chapter's three files and the two tree files held when last read or written
    // here, so a change made by something else is never overwritten unasked.
    FileWitness fileWitness[3];
    std::optional<FileStamp> treeStamps[2];
    std::uint64_t witnessGeneration = 0; // of the save the witnesses come from
    bool askingOutsideChange = false;
    bool settingChapterText = false; // the program is setting the chapter text itself
    // Enter starts the new line with the paragraph indent (color.ini, "排版", "回车自动缩进").
    bool indentOnEnter = false;
    // A long chapter comes into its box a piece at a time, so the window stays alive;
    // until the last piece is in, the box is read-only and saves leave its file alone.
    bool loadingChapter = false;
    std::wstring pendingChapterText;
    std::size_t pendingChapterPos = 0;
    std::vector<wchar_t> chapterTextBuffer; // the text read by copying, where the box's own buffer is not at hand
    // The chapter box's own text buffer (EM_GETHANDLE): the count reads the text where it
    // is instead of copying megabytes out at every keystroke. Freed with the box.
    HLOCAL chapterTextHandle = nullptr;
    // The count followed from keystroke to keystroke: the box's own keys announce the range
    // they change, and only the stretch around it is counted again.
    ChapterCount chapterCount;
    // The distance and count texts worked out by the last change, shown at the chapter
    // box's next paint: a burst of changes between two frames sets them once.
    bool chapterStatusPending = false;
    std::wstring pendingDistanceText; // empty: the distance box keeps its text
    std::wstring pendingCountLabel;
    // The three boxes' bytes of the last synchronous save, kept so the next one reuses
    // their memory instead of touching megabytes of fresh pages.
    std::string saveBytes[3];
    // The writing record (码字统计): what the author writes, per day and book.
    ChapterWriting writing;
    bool programText = false; // the text being set is not the author's writing
};

inline HWND ChapterBox(const ChapterEditor& e) { return e.编辑框文本; }
// A new chapter text box (the formatting strip makes one for a new alignment): it takes
// the old box's place in the editor and gets the editor's handling.
void ReplaceChapterBox(ChapterEditor& e, HWND box);

// ES_LEFT, ES_CENTER or ES_RIGHT for the chapter text. The box takes an alignment only when
// it is created, so a new one replaces it, carrying over its text, selection, scroll
// position, font, limit, read-only state, modified flag, handlers and place in the tab order.
void SetChapterTextAlignment(ChapterEditor& e, DWORD alignment);

// Saves the open chapter's three boxes and both tree files now, on the GUI thread.
// False when a file could not be written (the author has been told).
bool SaveChapter(ChapterEditor& e);
// Saves on a worker thread from a snapshot taken now; the result comes back as kSaveDoneMessage.
void SaveChapterInBackground(ChapterEditor& e);
void OnSaveDone(ChapterEditor& e, LPARAM result);
// The two halves of a save on the GUI thread: the snapshot of the boxes and the library,
// and handing its byte buffers back to be reused by the next save once it is written.
SaveSnapshot TakeSaveSnapshot(ChapterEditor& e);
void KeepSnapshotBuffers(ChapterEditor& e, SaveSnapshot& snapshot);

enum class OutsideChange {
    None,     // nothing changed on disk
    Resolved, // something had changed and the author has decided
    Waiting,  // the author is being asked: no save now
};
// Before a save, and when the program comes back to the foreground: merges tree files
// changed on disk into the library, and asks the author about chapter files changed on
// disk (the outside text is kept as a version first, whatever the answer).
OutsideChange ResolveOutsideChanges(ChapterEditor& e);
// After the trees were loaded: what the tree files hold now is what the program knows.
void RememberTreeFiles(ChapterEditor& e);

// How saves and the program keep the open chapter's versions, as of now.
VersionPolicy VersionPolicyNow(const ChapterEditor& e);
// Keeps the chapter box's text as a version now: before the program changes the chapter in
// bulk, or when the author asks. Nothing while no chapter is open or one is still coming in.
KeepOutcome KeepChapterVersion(ChapterEditor& e);

// Opens the chapter at the item index; a long chapter finishes coming in on
// kChapterLoadTimer ticks, one piece per tick.
void OpenChapter(ChapterEditor& e, int item);
void OnChapterLoadPiece(ChapterEditor& e);

// The window's WM_COMMAND from one of the boxes; false when the control is not the editor's.
bool OnChapterEditorCommand(ChapterEditor& e, HWND control, int code);
// The window's WM_TIMER; false when the timer is not the editor's.
bool OnChapterEditorTimer(ChapterEditor& e, UINT_PTR id);

void On编辑框文本Changed(ChapterEditor& e);
// Puts the distance and count texts of the last change on screen; the chapter box's paint
// calls it, so call it only where the texts are needed before the next frame.
void ShowChapterStatus(ChapterEditor& e);
void On编辑框文本DoubleClicked(ChapterEditor& e);

// The buttons of the window that drive the editor: 清空 empties the text, 开始 and 停止
// start and stop auto-save.
void ClearChapterText(ChapterEditor& e);
void StartAutoSave(ChapterEditor& e);
void StopAutoSave(ChapterEditor& e);
void On时钟保存Tick(ChapterEditor& e);

// Text of a box as GBK bytes, and back.
GbkString BoxText(HWND box);
void SetBoxText(HWND box, GbkView text);
// Sets the chapter text as the program does (open, empty, replace) and runs its change handler.
// The writing record counts it only when the author asked for it (authorsChange): opening a
// chapter, an outside change taken, a version restored are no writing.
void SetChapterText(ChapterEditor& e, GbkView text, bool authorsChange = false);
void SetChapterText(ChapterEditor& e, const std::wstring& text, bool authorsChange = false);

} // namespace moban
