#pragma once
// The skin's rules of geometry and colour that need no window: where the caption buttons
// sit, which edge a point resizes, how a hover fade steps, where a background picture
// goes, and the shapes of the drop shadow. The Win32 engine draws with these.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace moban::skin {

inline constexpr int kFrameBorder = 3;
inline constexpr int kMinCaptionHeight = 25;
inline constexpr int kStripHeight = 22;
inline constexpr int kButtonHeight = 18;
inline constexpr int kButtonWidth = 26;
inline constexpr int kCloseButtonWidth = 38;
inline constexpr int kCloseButtonHitWidth = 40; // the close picture is drawn 38 wide in a 40-wide rectangle
inline constexpr int kButtonPitch = 27;
inline constexpr int kFadeSteps = 8;
inline constexpr int kFadeStepIntensity = 30;
inline constexpr uint32_t kDefaultThemeColor = 0xDDCA22;

struct IRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const IRect&) const = default;
};

struct FRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FRect&) const = default;
};

// COLORREF 0x00BBGGRR with an opacity -> GDI+ 0xAARRGGBB.
uint32_t ArgbFromColorref(uint32_t colorref, int opacity = 255);

enum class CaptionKind { Close = 0, Maximize = 1, Minimize = 2, Menu = 3, Help = 4, Custom = 5 };

struct CaptionFlags {
    bool help = false, menu = false, minimize = false, maximize = false, close = true;
};

// The buttons a caption shows, left to right.
std::vector<CaptionKind> CaptionButtonKinds(const CaptionFlags& flags);
int CaptionButtonWidth(CaptionKind kind);
// Sum of the widths, one pixel between buttons, three of margin; 0 without buttons.
int CaptionStripWidth(const std::vector<CaptionKind>& kinds);

struct CaptionLayout {
    IRect strip;                // left, top, width, height of the button strip
    std::vector<IRect> buttons; // one per button, in the order of the kinds
};
CaptionLayout LayoutCaptionStrip(const std::vector<CaptionKind>& kinds, int clientWidth);
// 1-based index of the button under a client point, 0 when none.
int CaptionButtonAt(const CaptionLayout& layout, int x, int y);
// The band the hover fade watches: a little wider than the strip on its left.
bool PointInButtonStrip(const IRect& strip, int x, int y);
// The part of the strip a press leaves to the buttons instead of the frame.
bool PressInButtonStrip(const IRect& strip, int x, int y);

enum class CursorKind { None, SizeWE, SizeNS, SizeNWSE, SizeNESW };
struct ResizeZone {
    unsigned command = 0; // SC_SIZE + edge: 0xF001 ... 0xF008; 0 = no zone
    CursorKind cursor = CursorKind::None;
    bool operator==(const ResizeZone&) const = default;
};
ResizeZone ResizeZoneAt(int width, int height, int x, int y, int border = kFrameBorder);

// Caption hover: the button fading in and the one fading out, each with its step 0-8.
struct HoverFade {
    int button = 0;
    int step = 0;
};
struct FadeDraw {
    int button;
    int intensity;
    bool operator==(const FadeDraw&) const = default;
};
// One 20 ms tick: advances both fades and says what to draw at which intensity.
std::vector<FadeDraw> AdvanceFades(HoverFade& in, HoverFade& out);
inline bool FadeOutFinished(const HoverFade& out) { return out.button < 1 || out.step >= kFadeSteps; }

// Where a background picture of w x h goes in a client area of W x H. Mode 4 tiles
// along the top: the rectangle is the strip to fill, the picture repeats inside it.
struct Placement {
    IRect rect;
    bool tiled = false;
};
Placement PlacePicture(int mode, int W, int H, int w, int h);

// The edge fade of a picture W x H: the side band (right edge, or left with left set)
// and the bottom band, both floor(0.3 W) deep.
struct EdgeFade {
    int depth = 0;
    IRect side, bottom;
};
EdgeFade EdgeFadeBands(int W, int H, bool left);

// Average colour of random points in the rightmost tenth of a picture. pixel(x, y)
// gives 0x00BBGGRR; points stay inside the picture.
uint32_t AverageEdgeColor(int width, int height, const std::function<uint32_t(int, int)>& pixel, int samples,
                          std::mt19937& random);

// The drop shadow's dark shape inside a shadow window of W x H with depth d.
enum class ShadowSides { All = 15, Plate = 16 };
FRect ShadowShapeRect(int W, int H, int depth, bool square, int sides);
// The size the shape is shrunk to before it is scaled back up (the blur).
struct ISize {
    int w = 0, h = 0;
    bool operator==(const ISize&) const = default;
};
ISize ShadowBlurSize(int W, int H, int depth);

// A command of a skinned popup menu: the menu's index followed by four digits of item.
struct MenuCommand {
    int menu = 0;
    int item = 0;
};
std::optional<MenuCommand> DecodeMenuCommand(unsigned command);

// A skinned pop-up menu item: a 22-pixel icon column for the tick, the caption, its shortcut
// (the part after a tab) set apart from it, and room at the right for a submenu arrow. A
// separator is a thin band; an empty caption still gets a usable row.
inline constexpr int kMenuIconColumn = 22;
inline constexpr int kMenuSeparatorHeight = 7;
inline constexpr int kMenuMinItemHeight = 22;
struct MenuItemText {
    int captionWidth = 0, shortcutWidth = 0, textHeight = 0;
};
ISize MenuItemSize(const MenuItemText& text, bool separator);

// The caption shown (before the tab) and the shortcut (after it).
struct MenuCaptionParts {
    std::wstring caption, shortcut;
};
MenuCaptionParts SplitMenuCaption(std::wstring_view text);
// The key of a caption's mnemonic ("&x"), upper-cased for the ASCII letters; 0 when it has
// none ("&&" is a literal ampersand).
wchar_t MenuMnemonic(std::wstring_view caption);

} // namespace moban::skin
