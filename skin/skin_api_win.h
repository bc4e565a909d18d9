#pragma once
// The skin engine's entry points as the windows call them. Until the engine draws
// frames and controls, these keep what they are given (the options of each skinned
// window, the global background) so windows and tests can rely on the final calls,
// and the background is painted plainly behind the skinned windows.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "base/gbk.h"

namespace moban {

struct SkinOptions {
    std::optional<int> captionHeight, framed, resizable, helpButton, menuButton, showTitle, captionBand;
    std::optional<int> fillColor, fillAlpha, noCloseButton, noIcon, dragAnywhere;
};

struct SkinBackground {
    std::optional<GbkString> picturePath;
    std::optional<std::string> picture; // encoded image bytes
    std::optional<COLORREF> color;
    std::optional<int> theme; // -1: follow the background colour
    std::optional<int> mode;
};

// The global state the calls leave behind (read by the painting and by tests).
struct SkinGlobalState {
    bool initialised = false;
    int skinControlsEnabled = 0;
    int controlAlpha = 160;
    int controlTransparency = 0;
    int trackbarStyle = 1;
    COLORREF themeColor = 0xDDCA22;
    std::optional<COLORREF> backgroundColor;
    std::string backgroundPicture; // encoded bytes; empty when the background is a colour
    int backgroundMode = 4;
    int applyBackgroundCalls = 0;
};

void SkinInitGlobals();
void SkinInit();
void SkinShutdown();
void SkinSetControlOptions(int enabled, std::optional<int> alpha = {}, std::optional<int> trackbarOption = {});
void ApplySkin(HWND window, const SkinOptions& options = {});
void SetMenuButtonHandler(HWND window, std::function<void()> routine);
void ApplyBackground(const SkinBackground& background);
// Gives one skinned window a picture of its own (encoded image bytes): 1 when done, 0 when
// the window is not skinned or the picture is empty.
int SetWindowBackground(HWND window, std::string_view picture, std::optional<int> mode = {});
// Containers and tab controls whose pages the skin paints; a window already registered
// is left as it is. Until the control families paint them they are only recorded.
void RegisterContainer(HWND container, std::optional<COLORREF> panelColor = {}, std::optional<int> opacity = {},
                       std::optional<int> inset = {});
void RegisterTabControl(HWND tab, std::optional<COLORREF> keyColor = {}, COLORREF panelColor = 0,
                        int panelOpacity = 255);

const SkinGlobalState& SkinGlobals();
// The options a window was skinned with; nullopt when it is not skinned.
std::optional<SkinOptions> SkinOptionsOf(HWND window);
// Runs the window's menu-button routine (the caption's menu button, when it is drawn).
bool InvokeMenuButton(HWND window);
// The picture a window was given with SetWindowBackground (empty when none), and whether a
// control was registered as a container or tab control.
std::string WindowBackgroundOf(HWND window);
bool IsRegisteredContainer(HWND control);

// Paints the global background (colour, or picture stretched over it) into rc.
void PaintSkinBackground(HDC dc, const RECT& rc);

} // namespace moban
