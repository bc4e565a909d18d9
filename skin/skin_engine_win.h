#pragma once
// Inside the skin engine: the window table, each skinned window's record, and the
// routines the engine's files share. Windows of the program use skin_api_win.h.
#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "services/gdi_win.h"
#include "services/subclass_win.h"
#include "skin/skin_api_win.h"
#include "skin/readable_color.h"
#include "skin/skin_geometry.h"

namespace moban::skin {

// Window properties, by the names the engine and the control painters share.
inline constexpr wchar_t kPropLbId[] = L"Hw_lbID";
inline constexpr wchar_t kPropFuId[] = L"Hw_FuID";
inline constexpr wchar_t kPropProc[] = L"Hw_hProc";
inline constexpr wchar_t kPropTextColor[] = L"Kj_Ztys";
inline constexpr wchar_t kPropDisabledTextColor[] = L"Kj_Jzzts";
inline constexpr wchar_t kPropBrush[] = L"Kj_dxjb";
inline constexpr wchar_t kPropBrushBitmap[] = L"Kj_wtjb";
inline constexpr wchar_t kPropToolbarLbId[] = L"Kj_lbID";
inline constexpr wchar_t kPropToolbarFuId[] = L"Kj_FuID";
inline constexpr wchar_t kPropBackgroundSnapshot[] = L"CK_Ggcj";
inline constexpr wchar_t kPropShadowOwner[] = L"Yyck_Glck";
inline constexpr wchar_t kPropShadowDepth[] = L"Yyck_yysd";
inline constexpr wchar_t kPropShadowColor[] = L"Yyck_yyys";
inline constexpr wchar_t kPropShadowSides[] = L"Yyck_yyWz";
inline constexpr wchar_t kPropShadowOpacity[] = L"Yyck_Tmd";

inline constexpr wchar_t kShadowClass[] = L"yinyWindow";

template <class T> T GetPropValue(HWND hwnd, const wchar_t* name) {
    if constexpr (std::is_pointer_v<T>) return static_cast<T>(GetPropW(hwnd, name));
    else return static_cast<T>(reinterpret_cast<INT_PTR>(GetPropW(hwnd, name)));
}
template <class T> void SetPropValue(HWND hwnd, const wchar_t* name, T value) {
    SetPropW(hwnd, name, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(value)));
}

struct CaptionButton {
    int width = 0, height = 0;
    Gdiplus::Bitmap* picture = nullptr;  // built-in pictures, decoded once by SkinInit
    Gdiplus::Bitmap* picture2 = nullptr; // shown while maximised (maximise button)
    int reserved = 0;
    CaptionKind kind = CaptionKind::Close;
    std::wstring tooltip;
    std::function<void()> handler;
    FRect rect;
};

// One control of a family list: its handle and previous procedure; the families add
// their own state.
struct SkinnedControl;
struct ControlEntry {
    HWND handle = nullptr;
    WNDPROC oldProc = nullptr;
    SkinnedControl* record = nullptr; // null once the control is gone
    bool backgroundStale = true;
};

// What a container is, which decides how its panel is drawn.
enum class ContainerKind { Other, GroupBox, TabControl };

// A group box, tab control or toolbar whose panel the skin paints.
struct ContainerEntry {
    HWND handle = nullptr;
    bool tab = false;
    COLORREF panelColor = 0;
    int opacity = 255;
    int inset = 0;
    COLORREF keyColor = 0;
    bool backgroundStale = true;
    bool sizeChanged = false;
    bool drawPanel = false; // the container paints itself (group boxes, tab controls, pages)
    ContainerKind kind = ContainerKind::Other;
    int width = 0, height = 0;
    std::wstring fontFace = L"宋体";
    int fontSize = 12;
    int fontStyle = 0; // Gdiplus::FontStyle bits
};

// A label's colour reply, reused for as long as the window's image and the label's place stay
// the same: a label asks at every paint (the count label at every keystroke), and each
// answer made anew composes its background and makes a brush. The brush itself is kept as
// every control brush is (published on the label, deleted with it or with the next one).
struct KeptLabelReply {
    HWND control = nullptr;
    unsigned generation = 0;
    RECT place{}; // the label's client area in the window's client coordinates
    HBRUSH brush = nullptr;
    bool disabled = false;
    COLORREF ink = 0; // the text colour that reads over the label's background
};

// What a skinned message box keeps beside the rest of its window record.
struct MessageBoxState {
    RECT dragRect = {};
    int closeHot = 0;
    int dragging = 0;
    int fadeStep = 0; // 0 before the first paint, 10 when faded in
    bool fadeStarted = false;
    bool trackingLeave = false;
};

struct ShadowParams {
    int depth = 10;
    int sides = 15;
    COLORREF color = 0;
    int opacity = 80;
    int draggable = 0;
    int pictureOnly = 0;
};

// The caption buttons' tooltips: one tool per button.
class Tooltip {
public:
    void Create(HWND owner);
    void SetTool(int index, const RECT& rect, const std::wstring& text);
    int Count() const;
    void Remove(int index);
    void Relay(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Destroy();
    HWND Hwnd() const { return hwnd_; }
    std::wstring Text(int index) const;

private:
    HWND hwnd_ = nullptr;
    HWND owner_ = nullptr;
};

// A background picture as placed over one client size.
struct PlacedPictureCache {
    const Gdiplus::Bitmap* source = nullptr;
    int mode = -1;
    BackBuffer buffer;
};

struct SkinWindow {
    HWND window = nullptr;
    int shownPainted = 0;
    int hidden = 0;
    int closeEffect = 0;
    int moving = 0;
    int sizing = 0;
    int refreshListViews = 0;
    int childrenErased = 0;
    int active = 0;
    int captionHeight = kMinCaptionHeight;
    int hasHelpButton = 0, hasMenuButton = 0, hasMinButton = 0, hasMaxButton = 0, hasCloseButton = 0;
    int showTitle = 1;
    int captionBand = 0;
    WNDPROC oldProc = nullptr;
    std::string ownPicture;
    int ownPictureMode = 4;
    COLORREF ownColor = 0;
    std::unique_ptr<Gdiplus::Bitmap> ownPictureDecoded; // decoded once per SetWindowBackground
    PlacedPictureCache ownPlaced;
    int fillColor = -1;
    int fillAlpha = 255;
    std::vector<CaptionButton> captionButtons;
    IRect buttonStrip;
    int maximized = 0, minimized = 0;
    int limitToScreen = 0;
    SIZE minTrack = {200, 150};
    SIZE maxTrack = {0, 0};
    int resizable = 1, framed = 1, dragAnywhere = 1;
    COLORREF titleColor = 0xFFFFFF;
    int titleEffectColor = 0x808080;
    std::wstring titleFont = L"宋体";
    float titleSize = 12;
    int titleBold = 1;
    int titleGlow = 0;
    int hoveredButton = 0;
    // The controls' hover state: the list index of the control under the mouse (controlHover2
    // holds the one last drawn hot), and the family code of a non-button control the mouse
    // last moved over (edit box 1, trackbar 2, combo box 3, up-down 8, header 9), which the
    // buttons clear.
    int controlHover = 0;
    int controlHoverFamily = 0;
    HWND hotEditParent = nullptr; // the parent of the edit last drawn hot: list indexes repeat across parents
    std::function<void()> helpHandler, menuHandler;
    std::function<int()> closeQuery;
    Tooltip tooltip;
    int stripHeight = 0; // bottom strip: accepted, never built
    std::vector<ControlEntry> buttons, edits, listControls, trackbars, progressBars, comboBoxes, upDowns, headers,
        toolbarItems, statics, richEdits;
    int dirty = 1;
    int keepCleanOnSize = 0;
    BackBuffer composite, captionSnapshot, stripSnapshot, backgroundSnapshot;
    // Counts the times backgroundSnapshot was drawn anew: what was made from it stays good
    // while the count stays the same.
    unsigned backgroundGeneration = 0;
    std::vector<KeptLabelReply> labelReplies;
    int controlHover2 = 0;
    std::vector<ContainerEntry> customWindows;
    int installed = 0;
    int mouseInside = 0;
    bool trackingMouse = false;
    HoverFade fadeIn, fadeOut;
    int fadeTimer = 0;
    // Caption buttons as drawn at each fade intensity since the last full render: one
    // picture per window, a cell per button, intensity and maximised state.
    BackBuffer buttonFrames;
    std::vector<bool> frameValid;
    HWND shadow = nullptr;
    ShadowParams shadowParams;
    SIZE designSize = {0, 0};
    // The direct children, kept between paints: walking them costs a round trip to the
    // window server per child under Wine. Dropped when a child is made or destroyed
    // (WM_PARENTNOTIFY), on a size change and on a full render.
    std::vector<HWND> knownChildren;
    bool childrenKnown = false;
    // Everything but the children's rectangles as last left out of a clip, made again only
    // when a rectangle changes: a clip built rectangle by rectangle costs as much as the blit.
    std::vector<RECT> excludedRects;
    RegionOwner outsideChildren;
    SIZE regionSize = {0, 0}; // size the rounded window region was made for
    int noIcon = 0;
    SkinOptions options; // as given, for SkinOptionsOf
    // The window's procedure, which the record rides with as its reference data.
    ChainedProc procedure = nullptr;
    std::optional<MessageBoxState> messageBox; // only a skinned message box has one
};

struct SkinnedMenu {
    HMENU menu = nullptr;
    std::function<void(int)> handler;
};

enum ButtonPicture {
    kPictureHelp,
    kPictureMenu,
    kPictureMinimize,
    kPictureMaximize,
    kPictureRestore,
    kPictureClose,
    kPictureCount
};

struct SkinEngine {
    SkinGlobalState globals;
    std::vector<std::unique_ptr<SkinWindow>> skinWindows;
    std::vector<SkinnedMenu> skinnedMenus;
    HBRUSH menuBackground = nullptr; // the skinned menus' band around their rows
    COLORREF menuBackgroundColor = 0;
    std::vector<HWND> dropListWindows;
    std::vector<ContainerEntry> pendingContainers; // registered before their window was skinned
    HICON appIcon = nullptr;
    HCURSOR handCursor = nullptr, ibeamCursor = nullptr, sizeWeCursor = nullptr;
    HIMAGELIST controlImageStrip = nullptr;
    std::array<std::unique_ptr<Gdiplus::Bitmap>, kPictureCount> buttonPictures;
    std::unique_ptr<Gdiplus::Bitmap> backgroundDecoded; // backgroundPicture, decoded once
    PlacedPictureCache placed;
    std::unique_ptr<Gdiplus::FontFamily> titleFamily;
    bool firstSizeSeen = false;
};

SkinEngine& Engine();
// The record of a window through its Hw_lbID; null when it has none.
SkinWindow* RecordOf(HWND window);
SkinWindow* RecordAt(int index);
int IndexOf(const SkinWindow& record);
void ReleaseSkinWindow(HWND window);
void InvokeCallback(const std::function<void()>& routine);

// Window images.
void RenderWindow(SkinWindow& w, HDC target, bool blit);
void BlitComposite(SkinWindow& w, HDC dc, const RECT* dirty = nullptr);
void ReleaseControlBrushes(HWND window, bool keepDropLists);
void MarkChildBackgroundsStale(SkinWindow& w);
void InvalidateChildren(HWND window);
COLORREF AverageEdgeColor(Gdiplus::Bitmap& picture, int samples = 2000);
std::string FadePictureEdges(Gdiplus::Bitmap& picture, COLORREF color, bool leftEdge);
// A GDI+ view of a 32-bit DIB back buffer: drawing goes straight into its pixels.
std::unique_ptr<Gdiplus::Bitmap> WrapBuffer(BackBuffer& buffer);

// A DC of the window whose clip leaves out its visible children; the clip of a given DC
// is put back when this ends.
class ChildlessDc {
public:
    ChildlessDc(HWND window, HDC given = nullptr);
    ~ChildlessDc();
    ChildlessDc(const ChildlessDc&) = delete;
    ChildlessDc& operator=(const ChildlessDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    bool owned_;
    int saved_ = 0;
};
void ExcludeChildren(HWND window, HDC dc);
// A window's direct children in their order, walked now (each step a round trip to the window
// server under Wine).
std::vector<HWND> DirectChildren(HWND window);
// The window's direct children from its kept list, walked again only when it went stale.
const std::vector<HWND>& ChildrenOf(SkinWindow& w);

// Frame and caption.
void AddRoundRect(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float d);
void DrawBorder(SkinWindow& w, Gdiplus::Graphics& g);
void DrawTitle(SkinWindow& w, Gdiplus::Graphics* g, bool redraw, const wchar_t* text);
void LayoutCaptionButtons(SkinWindow& w);
void DrawCaptionButton(SkinWindow& w, int button, bool pressed, bool toScreen, int intensity,
                       Gdiplus::Graphics* renderGraphics = nullptr);
int CaptionButtonAt(const SkinWindow& w, int x, int y);
void PressCaptionButton(SkinWindow& w, int button);
void OnCaptionMouseMove(SkinWindow& w, int x, int y);
void OnCaptionTimer(SkinWindow& w);
void OnCaptionMouseLeave(SkinWindow& w);
void OnCaptionButtonDown(SkinWindow& w, int x, int y);
void OnCaptionButtonUp(SkinWindow& w);
void OnCaptionDoubleClick(SkinWindow& w, int x, int y);
void SetMaximizeTooltip(SkinWindow& w);

// Window procedure.
LRESULT CALLBACK SkinnedWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
// What the window procedure does with its children's commands, notifications, owner-draw and
// colour messages, for a container that receives them: true with the answer when consumed.
bool AnswerChildMessage(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT* answer);
inline constexpr UINT_PTR kSkinSubclassId = 0x534B494E;
// ApplySkin for a window with a procedure of its own (the message boxes): it paints itself,
// drops the system's frame and dresses its controls once it is laid out, so the engine only
// makes its record from the options and subclasses it with `procedure`. Returns the record.
SkinWindow* ApplySkinWithProcedure(HWND window, const SkinOptions& options, ChainedProc procedure);

// Drop shadow.
bool RegisterShadowClass();
void MoveShadow(SkinWindow& w, bool repaint, const RECT* rect = nullptr);
// Moves the shadow to where a WM_WINDOWPOSCHANGING takes the window, when it changes its
// place or size to a rectangle that is not empty.
void MoveShadowWith(SkinWindow& w, HWND window, const WINDOWPOS& pos);
void PaintShadow(HWND shadow);
// The shadow's picture (premultiplied BGRA) as PaintShadow pushes it.
bool RenderShadowPicture(HWND shadow, BackBuffer& dib);
void ShowShadow(SkinWindow& w, bool show);
void DestroyShadow(SkinWindow& w);

} // namespace moban::skin
