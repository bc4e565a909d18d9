#pragma once
// Every private window message and window-timer identifier of the program, in one list,
// so no two parts pick the same number by hand. Each subsystem has its own block.
// Timers whose identifier is fixed by what they stand for (the caption fade's is its
// window handle, a progress bar's shine its entry index) are not listed.
#include <windows.h>

namespace moban {

// Start-up splash.
inline constexpr UINT kSplashDismissMessage = WM_APP + 1;
inline constexpr UINT_PTR kSplashFadeTimer = 1;  // 时钟1, 10 ms
inline constexpr UINT_PTR kSplashPauseTimer = 2; // the pause before the main window opens

// Main window and its parts.
inline constexpr UINT kCanvasDropMessage = WM_APP + 40;      // wParam: the HDROP
inline constexpr UINT kSaveDoneMessage = WM_APP + 41;        // lParam owns a SaveOutcome
inline constexpr UINT kTrayMessage = WM_APP + 42;            // the tray icon's callback
inline constexpr UINT kRemoveItemLaterMessage = WM_APP + 44; // a tree item removed outside its notification
inline constexpr UINT kFirstStartQuestionMessage = WM_APP + 45;
inline constexpr UINT kUsageTextMessage = WM_APP + 46;           // the usage label's text from the online check
inline constexpr UINT kNewVersionMessage = WM_APP + 47;          // the online check found a newer version
inline constexpr UINT kNoticeMessage = WM_APP + 48;              // the notice page's text
inline constexpr UINT kShowRunningInstanceMessage = WM_APP + 49; // a second start asks this one to come forward
inline constexpr UINT kBackupDoneMessage = WM_APP + 50;          // a library backup on its worker has ended
inline constexpr UINT_PTR kTimer时钟保存 = 3001;                 // auto-save tick, 1000 ms
inline constexpr UINT_PTR kChapterLoadTimer = 0x4C4F4144;        // the next piece of a long chapter
inline constexpr UINT_PTR kWorkingSetTrimTimer = 0x4D454D31;
inline constexpr UINT_PTR kWritingRecordTimer = 0x57524954; // writes the writing record when due, 5 s

// Card window and templates.
inline constexpr UINT kCardWindowMessageBase = WM_APP + 60; // WM_APP + 60 ... 69
inline constexpr UINT_PTR kTemplateBarDockTimer = 4001;     // 时钟1 of the template bar, 500 ms
inline constexpr UINT_PTR kCopyBalloonTimer = 4002;         // hides 气球提示框1 after a copy
inline constexpr UINT_PTR kCardTextPieceTimer = 4003;       // the next piece of a long card into 编辑框内容

// Find and replace, research window.
inline constexpr UINT kFindWindowMessageBase = WM_APP + 70; // WM_APP + 70 ... 79
inline constexpr UINT kResearchNavigateLaterMessage = WM_APP + 80;
inline constexpr UINT_PTR kResearchClockTimer = 5001;   // 时钟1 of the research window, 1000 ms
inline constexpr UINT_PTR kResearchHistoryTimer = 5002; // the navigation 100 ms after a history pick

// Versions window.
inline constexpr UINT kVersionsDiffDoneMessage = WM_APP + 90; // lParam owns the finished comparison

// Word-list check window.
inline constexpr UINT kWordCheckProgressMessage = WM_APP + 150; // wParam: the check, lParam: chapters done
inline constexpr UINT kWordCheckDoneMessage = WM_APP + 151;     // lParam owns the checked chapters
// The window 全书查找替换.
inline constexpr UINT kFindAllHitsMessage = WM_APP + 160; // matches wait in the search's shared list
inline constexpr UINT kFindAllDoneMessage = WM_APP + 161; // lParam owns the finished search or replacement
inline constexpr UINT_PTR kFindAllProgressTimer = 7001;   // the progress bar and count, 100 ms
inline constexpr UINT_PTR kFindAllShowTimer = 7002;       // a match waits for its chapter to come in

// Skin engine and skinned controls.
inline constexpr UINT kSkinMessageBase = WM_APP + 100;         // WM_APP + 100 ... 139
inline constexpr UINT kMessageBoxLayoutMessage = WM_APP + 139; // a skinned box lays itself out after the system
inline constexpr UINT_PTR kButtonFadeTimer = 6001;             // a push button's hover fade, 20 ms
inline constexpr UINT_PTR kMessageBoxFadeTimer = 6002;

} // namespace moban
