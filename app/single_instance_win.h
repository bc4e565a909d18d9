#pragma once
// One program per run folder. Two programs on the same folder would write the same tree,
// chapter and card files and undo each other's saves, so a second start on a folder finds
// the first one's main window, brings it forward and ends without writing anything.
// Programs started from different folders know nothing of each other.
#include <windows.h>

#include "base/gbk.h"

namespace moban {

// The claim on a run folder, held for as long as the object lives (the whole run in the program).
class RunFolderClaim {
public:
    // Claims run, as the folder it names however it is spelt (case, short names, a trailing
    // "\", links to it). held() is false when another claim on the folder exists, in this
    // process or another one. When the claim cannot be checked at all the program is let run.
    explicit RunFolderClaim(GbkView run);
    ~RunFolderClaim();
    RunFolderClaim(const RunFolderClaim&) = delete;
    RunFolderClaim& operator=(const RunFolderClaim&) = delete;

    bool held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = true;
};

// Marks hwnd as the main window of the program that runs on run, for a later start to find.
void MarkMainWindowOfRunFolder(HWND hwnd, GbkView run);
// Called as the window goes: a start from then on finds nothing to bring forward.
void ForgetMainWindowOfRunFolder(HWND hwnd);

// What the main window does with kShowRunningInstanceMessage, which a later start posts
// it: show it, from the tray or from the task bar, and bring it to the front.
void BringMainWindowForward(HWND hwnd);

// Finds the main window marked for run, waiting up to waitMs while the first program may
// still be starting, and posts it kShowRunningInstanceMessage. False when no such window came.
bool BringRunningProgramForward(GbkView run, DWORD waitMs);

} // namespace moban
