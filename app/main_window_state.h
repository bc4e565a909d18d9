#pragma once
// The main window's run-time state: one instance, living as long as the window.
#include "base/gbk.h"

namespace moban {

struct MainWindowState {
    int fixedWidth = 0;
    int fixedHeight = 0;
    GbkString chapterFilePath;
    GbkString plotFilePath;
    GbkString noteFilePath;
    bool captionClean = false;
    int currentWordCount = 0;
    bool targetReachedShown = false;
    bool namingNewItem = false;
    int autoSaveCountdown = 0;
    bool boldOn = false;
    bool italicOn = false;
};

} // namespace moban
