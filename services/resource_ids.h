#pragma once
// Resource ids shared by res/moban.rc and the code. Plain #defines so the resource compiler reads them too.

// The program icon: id 1, so the shell shows it for moban.exe.
#define IDI_APP 1

// JPEG pictures stored as raw data.
#define IDR_SPLASH_JPG 101
#define IDR_BACKGROUND_JPG 102
