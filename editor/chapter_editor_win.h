#pragma once
// The chapter editor of the main window: opening and saving a chapter, the modified
// marker, the word count and daily target, emptying the text, and auto-save.
#include <windows.h>

#include "app/main_window_win.h"
#include "services/app_messages_win.h"

namespace moban {

// Saves the open chapter's three boxes and both tree files now, on the GUI thread.
// False when a file could not be written (the author has been told).
bool SaveChapter(MainWindow& w);
// Saves on a worker thread from a snapshot taken now; the result comes back as kSaveDoneMessage.
void SaveChapterInBackground(MainWindow& w);
void OnSaveDone(MainWindow& w, LPARAM result);
// The two halves of a save on the GUI thread: the snapshot of the boxes and the library,
// and handing its byte buffers back to be reused by the next save once it is written.
SaveSnapshot TakeSaveSnapshot(MainWindow& w);
void KeepSnapshotBuffers(MainWindow& w, SaveSnapshot& snapshot);

// Opens the chapter at the item index; a long chapter finishes coming in on
// kChapterLoadTimer ticks, one piece per tick.
void OpenChapter(MainWindow& w, int item);
void OnChapterLoadPiece(MainWindow& w);

void On编辑框文本Changed(MainWindow& w);
// Puts the distance and count texts of the last change on screen; the chapter box's paint
// calls it, so call it only where the texts are needed before the next frame.
void ShowChapterStatus(MainWindow& w);
void On按钮清空Clicked(MainWindow& w);
void On编辑框文本DoubleClicked(MainWindow& w);

void On按钮1Clicked(MainWindow& w);
void On按钮2Clicked(MainWindow& w);
void On时钟保存Tick(MainWindow& w);

// Text of a box as GBK bytes, and back.
GbkString BoxText(HWND box);
void SetBoxText(HWND box, GbkView text);
// Sets the chapter text as the program does (open, empty, replace) and runs its change handler.
void SetChapterText(MainWindow& w, GbkView text);
void SetChapterText(MainWindow& w, const std::wstring& text);

// Subclasses the chapter text box so a double-click selects as the editor wants and what
// the author types or pastes follows the case mode.
void AttachChapterTextBox(MainWindow& w);
// ES_LEFT, ES_CENTER or ES_RIGHT for the chapter text. The box takes an alignment only when
// it is created, so a new one replaces it, carrying over its text, selection, scroll
// position, font, limit, read-only state, modified flag, handlers and place in the tab order.
void SetChapterTextAlignment(MainWindow& w, DWORD alignment);

} // namespace moban
