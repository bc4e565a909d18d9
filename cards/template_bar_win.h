#pragma once
// The strip of four template buttons that stays docked under the card window.
#include <windows.h>

#include "base/gbk.h"
#include "services/gdi_win.h"

namespace moban {

enum TemplateBarControlId : int { kIdBar按钮1 = 2101, kIdBar按钮2, kIdBar按钮3, kIdBar按钮4 };

struct TemplateBar {
    HWND hwnd = nullptr;
    HWND cardWindow = nullptr; // the owner it docks under and applies templates in
    GbkString run;
    HWND 按钮1 = nullptr; // 编辑格式
    HWND 按钮2 = nullptr; // 人物格式
    HWND 按钮3 = nullptr; // 道具格式
    HWND 按钮4 = nullptr; // 信息格式
    FontOwner font;

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
};

// Creates the bar owned by cardWindow, hidden, docked under it; nullptr on failure.
HWND OpenTemplateBar(HWND cardWindow, GbkView run);
TemplateBar* TemplateBarFromHwnd(HWND hwnd);
// 时钟1: moves the bar under its card window.
void DockTemplateBar(TemplateBar& bar);

} // namespace moban
