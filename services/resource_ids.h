#pragma once
// Resource ids shared by res/moban.rc and the code. Plain #defines so the resource compiler reads them too.

// The program icon: id 1, so the shell shows it for moban.exe.
#define IDI_APP 1

// JPEG pictures stored as raw data.
#define IDR_SPLASH_JPG 101
#define IDR_BACKGROUND_JPG 102

// The skin's pictures (PNG stored as raw data): caption-button glyphs and the control strip.
#define IDR_SKIN_HELP_PNG 110
#define IDR_SKIN_MENU_PNG 111
#define IDR_SKIN_MINIMIZE_PNG 112
#define IDR_SKIN_MAXIMIZE_PNG 113
#define IDR_SKIN_RESTORE_PNG 114
#define IDR_SKIN_CLOSE_PNG 115
#define IDR_SKIN_CONTROLS_PNG 116
