#pragma once
// The skin engine's entry points as the windows call them: start and stop, skinning a
// window, its background, its menu button, containers and tab controls, and the drop
// shadow. Everything else happens inside the window procedure the engine installs.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk.h"

namespace moban {

// The arguments of ApplySkin after the window; a missing one takes its default.
struct SkinOptions {
    std::optional<int> captionHeight, framed, resizable, helpButton, menuButton, showTitle, captionBand;
    std::optional<int> stripHeight;     // a bottom strip of items: accepted, never drawn
    std::optional<std::string> picture; // the window's own background (encoded bytes)
    std::optional<int> pictureMode;
    std::optional<int> fillColor, fillAlpha, noCloseButton, noIcon, dragAnywhere;
    std::optional<float> titleSize; // the caption's text, 12 pixels and bold unless given
    std::optional<int> titleBold;
};

struct SkinBackground {
    std::optional<GbkString> picturePath;
    std::optional<std::string> picture; // encoded image bytes
    std::optional<COLORREF> color;
    std::optional<int> theme; // -1: follow the background colour
    std::optional<int> mode;
};

// The engine's global settings.
struct SkinGlobalState {
    bool initialised = false;
    COLORREF themeColor = 0xDDCA22;
    std::optional<COLORREF> backgroundColor; // none until the first ApplyBackground
    int backgroundMode = 4;
    std::string backgroundPicture; // encoded bytes; empty when the background is a colour
    int frameBorder = 3;
    int skinControlsEnabled = 1;
    int controlAlpha = 160;
    int controlTransparency = 0;
    int trackbarStyle = 1;
    int listHoverTracking = 0;
    int hoveredCaptionButton = 0;
    int applyBackgroundCalls = 0;
};

void SkinInitGlobals();
void SkinInit();
void SkinShutdown();
void SkinSetControlOptions(int enabled, std::optional<int> alpha = {}, std::optional<int> trackbarOption = {});
void ApplySkin(HWND window, const SkinOptions& options = {});
void SetMenuButtonHandler(HWND window, std::function<void()> routine);
void SetHelpButtonHandler(HWND window, std::function<void()> routine);
// Asked before the window closes; a result other than 1 keeps it open.
void SetCloseQuery(HWND window, std::function<int()> routine);

enum class BackgroundResult { Applied, NothingGiven, PictureUnusable };
// Sets the global background and repaints every visible skinned window. A picture that
// cannot be used (not a picture, cut short, or too large) changes nothing.
BackgroundResult ApplyBackground(const SkinBackground& background);
// Gives one skinned window a picture of its own (encoded image bytes): 1 when done, 0 when
// the window is not skinned or the picture is empty.
int SetWindowBackground(HWND window, std::string_view picture, std::optional<int> mode = {});
// Containers and tab controls whose pages the skin paints; a window already registered
// is left as it is.
void RegisterContainer(HWND container, std::optional<COLORREF> panelColor = {}, std::optional<int> opacity = {},
                       std::optional<int> inset = {});
void RegisterTabControl(HWND tab, std::optional<COLORREF> keyColor = {}, COLORREF panelColor = 0,
                        int panelOpacity = 255);

// A skinned popup menu: a command of one of its items reaches the routine with the item's
// number. Returns the menu's 1-based index; its commands are index * 10000 + item.
int RegisterSkinnedMenu(HMENU menu, std::function<void(int item)> routine);

// Index of a window in the window table (1-based), 0 when absent; the owner's variant also
// walks up the parents.
int FindSkinWindow(HWND window);
int FindOwnerSkinWindow(HWND window);

struct ShadowOptions {
    std::optional<int> depth, sides;
    std::optional<COLORREF> color;
    std::optional<int> opacity;
    std::optional<int> draggable, pictureOnly;
};
// Gives a skinned window a drop shadow (or updates it): 1, or 0 when it is not skinned.
int AttachShadow(HWND owner, const ShadowOptions& options = {});
HWND ShadowOf(HWND owner);

const SkinGlobalState& SkinGlobals();
// The options a window was skinned with; nullopt when it is not skinned.
std::optional<SkinOptions> SkinOptionsOf(HWND window);
// Runs the window's menu-button routine, as a click on the caption's menu button does.
bool InvokeMenuButton(HWND window);
// The picture a window was given with SetWindowBackground (empty when none), and whether a
// control was registered as a container or tab control.
std::string WindowBackgroundOf(HWND window);
bool IsRegisteredContainer(HWND control);
// A control made after its window was skinned (the chapter box made again for another
// alignment) takes the skin its family gives.
void SkinAddControl(HWND control);
// Sets an edit box's text and, for a skinned box that is shown, draws its client area at once
// as its next paint would and takes that paint off its queue: for a box the program sets often
// (a status box at every keystroke), where a paint cycle of its own would cost the window
// system as much again. Any other box is set as usual and paints when its turn comes.
void SkinSetEditTextNow(HWND edit, const wchar_t* text);
// The colour a skinned control's text is drawn in (black until set); the next paint uses it.
void SetSkinTextColor(HWND control, COLORREF color);
COLORREF SkinTextColorOf(HWND control);
// A skinned control's own background colour and opacity (Kj_bjys, Kj_bjystmd) in place of the
// white veil; the program itself sets none.
void SetSkinControlBackground(HWND control, COLORREF color, int opacity);
// WM_CTLCOLORSTATIC for a label that shows the skin through it: a transparent background and
// near-black text, or light text where what lies under the label is dark (a dark colour or
// picture the author chose). Returns the hollow brush to answer with.
LRESULT SkinTransparentLabelColors(HDC dc, HWND label);

// Paints what the skinned window shows behind `control` into dc (the control's client
// area at 0,0): children draw themselves over the skin this way.
void PaintSkinBackground(HWND control, HDC dc);

} // namespace moban
