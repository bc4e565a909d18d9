#pragma once
// The small window in which the author writes the template of the kind the card window
// shows when "确定" is pressed.
#include <windows.h>

#include "base/gbk.h"
#include "services/gdi_win.h"

namespace moban {

enum TemplateEditorControlId : int { kIdEditor编辑框1 = 2201, kIdEditor按钮1 };

struct TemplateEditor {
    HWND hwnd = nullptr;
    GbkString run;
    HWND 编辑框1 = nullptr;
    HWND 按钮1 = nullptr; // 确定
    FontOwner font;

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
};

// Opens an editor with no owner and an empty box; nullptr on failure.
HWND OpenTemplateEditor(GbkView run);
TemplateEditor* TemplateEditorFromHwnd(HWND hwnd);

} // namespace moban
