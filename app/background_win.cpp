/*
 * Applies the skin background and keeps color.ini in step with it: key a/a1 holds "1" for a colour
 * (stored under color/color1), "2" for a picture kept in the background picture file, and anything
 * else means the built-in resource picture. ApplyStoredBackground replays that stored choice when
 * the window is created. The colour picker path applies the new colour and then writes the ini.
 * The dropped-picture path writes the ini only after the skin reports the picture applied. Both
 * paths then repaint the two canvases, whose panels show the skin background.
 */
#include "app/background_win.h"

#include "app/canvas_win.h"
#include "skin/resources_win.h"
#include "services/resource_ids.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "base/settings_paths.h"
#include "services/color_picker_win.h"
#include "services/message_box_win.h"
#include "skin/skin_api_win.h"

namespace moban {

namespace {

// The mode given to every picture background; colour backgrounds leave mode at its default.
constexpr int kStretched = 3;

// Canvas 2 is repainted before canvas 1; a canvas that is null is skipped.
void RedrawCanvases(MainWindow& w) {
    if (w.canvas2) w.canvas2->Redraw();
    if (w.canvas1) w.canvas1->Redraw();
}

} // namespace

void ApplyStoredBackground(MainWindow& w) {
    GbkString ini = ColorIniPath(w.run);
    // A missing key reads as "", which falls through to the built-in picture.
    GbkString kind = IniReadString(ini, "a", "a1", "");
    SkinBackground bg;
    if (kind == "1") {
        auto color = static_cast<COLORREF>(IniReadInt(ini, "color", "color1", 0));
        bg.color = color;
        // The stored colour also goes in as theme, while a freshly picked colour passes theme 0.
        bg.theme = static_cast<int>(color);
        ApplyBackground(bg);
        // The picker is set without notifying, so showing the stored colour does not count as a
        // new choice.
        SetPickerColor(w.颜色选择器1, color);
        return;
    }
    // A stored file that cannot be read becomes an empty picture, which is passed on to
    // ApplyBackground.
    bg.picture = kind == "2" ? ReadFileBytes(BackgroundPictureFile(w.run)).value_or(std::string())
                             : LoadResourceBytes(IDR_BACKGROUND_JPG);
    bg.theme = 0;
    bg.mode = kStretched;
    // A stored picture that can no longer be used (damaged, replaced by hand) gives way to
    // the built-in one.
    if (ApplyBackground(bg) == BackgroundResult::PictureUnusable && kind == "2") {
        bg.picture = LoadResourceBytes(IDR_BACKGROUND_JPG);
        ApplyBackground(bg);
    }
}

void On颜色选择器1ColorChosen(MainWindow& w) {
    COLORREF color = GetPickerColor(w.颜色选择器1);
    SkinBackground bg;
    bg.color = color;
    bg.theme = 0;
    ApplyBackground(bg);
    RedrawCanvases(w);
    GbkString ini = ColorIniPath(w.run);
    IniWriteInt(ini, "color", "color1", static_cast<long long>(color));
    IniWriteString(ini, "a", "a1", "1");
}

void OnBackgroundPictureDropped(MainWindow& w, const GbkString& path) {
    GbkString ext = AsciiLower(ExtensionOf(path));
    // The suffix is compared after lowercasing, so "A.JPG" passes; any other type is ignored
    // without a message.
    if (ext != ".jpg" && ext != ".bmp" && ext != ".gif") return;
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) return;
    SkinBackground bg;
    bg.picture = *bytes;
    bg.theme = 0;
    bg.mode = kStretched;
    // A picture the skin rejects leaves both the old background and color.ini untouched.
    if (ApplyBackground(bg) != BackgroundResult::Applied) {
        ShowSkinnedMessageBox(w.hwnd, "这张图片无法使用，背景没有更换。", MB_OK, "提示", true);
        return;
    }
    // The bytes are copied into the program's own picture file, so the background does not depend
    // on the dropped file staying where it was.
    WriteFileAtomic(BackgroundPictureFile(w.run), *bytes);
    IniWriteString(ColorIniPath(w.run), "a", "a1", "2");
    RedrawCanvases(w);
}

} // namespace moban
