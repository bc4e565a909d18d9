/*
 * Builds and runs the card window. It has a tab control whose page holds one list per card kind,
 * name and content boxes, insert and save buttons, a random-name list with a copy balloon, and a
 * "格式" popup menu for templates. CardWindow ties these together: lists holds each kind's CardList,
 * whose entries match the list box rows by position; listRead marks whether each file was read;
 * cardTextRest holds the part of a long card not yet in the content box. Only one window is
 * tracked at a time. Selecting a card reads it from its file by key, and saving or inserting
 * writes the file before the list box changes.
 */
#include "cards/card_window_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "cards/card_template.h"
#include "cards/template_bar_win.h"
#include "cards/template_editor_win.h"
#include "services/app_messages_win.h"
#include "services/message_box_win.h"
#include "services/subclass_win.h"
#include "services/window_class_win.h"
#include "services/window_text_win.h"
#include "skin/controls/menu_items_win.h"
#include "skin/skin_api_win.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanCardWindow";
constexpr wchar_t kPageClassName[] = L"MobanCardTabPage";
// The outer size, also used by PlaceOver to centre the window.
constexpr int kWidth = 756;
constexpr int kHeight = 504;
// The lists sit at 1..3, 24 inside 选择夹1, one pixel further right on each tab.
constexpr int kTabHeaderHeight = 24;
constexpr int kCardListWidth = 203;
constexpr int kCardListHeight = 389;
// How long the copy balloon stays before the kCopyBalloonTimer tick hides it.
constexpr UINT kCopyBalloonMs = 2000;
// A wrapping edit box measures every line of what it is given as it takes it, which under
// Wine costs about ten times as much as the unwrapped text. A long card goes in by pieces:
// the first screenful at once, the rest on a timer, which runs after the author's input
// and the painting. Whatever could read or change the box first takes in all of the rest.
constexpr std::size_t kFirstCardPiece = 2000;
// Size of each later piece in UTF-16 units. PieceEnd may stretch a piece to the next line end, up
// to about twice this size.
constexpr std::size_t kCardPiece = 8000;
constexpr UINT_PTR kCardTextSubclassId = 0x43415244;

constexpr char kSelectCardFirst[] = "请先在左边的列表中选中要修改的卡片！";
constexpr char kCardFileNotWritten[] = "卡片文件无法写入，这张卡片没有保存。";
constexpr char kCardFileNotRead[] = "卡片文件无法读取，为了不损坏其中的卡片，这张卡片没有保存。";

// The single open card window. OpenCardWindow brings it forward instead of opening a second one,
// and OnDestroy clears it.
HWND g_openCardWindow = nullptr;

// Window text converted to GBK, the encoding the card values are stored in.
GbkString GbkTextOf(HWND control) { return WideToGbk(WindowText(control)); }

std::size_t KindIndex(CardKind kind) { return static_cast<std::size_t>(CardTabIndex(kind)); }

HWND MakeControl(CardWindow& w, HWND parent, DWORD exStyle, const wchar_t* cls, Utf8View text, DWORD style, int x,
                 int y, int width, int height, int id) {
    HWND h = CreateWindowExW(exStyle, cls, Utf8ToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(w.font.Get()), FALSE);
    return h;
}

HWND MakeButton(CardWindow& w, Utf8View text, DWORD style, int x, int y, int width, int height, int id) {
    return MakeControl(w, w.hwnd, 0, L"Button", text, BS_PUSHBUTTON | WS_TABSTOP | style, x, y, width, height, id);
}

// The labels are narrower than their texts in some fonts: they clip rather than wrap.
HWND MakeLabel(CardWindow& w, Utf8View text, int x, int y, int width, int height) {
    return MakeControl(w, w.hwnd, WS_EX_TRANSPARENT, L"Static", text, SS_LEFTNOWORDWRAP, x, y, width, height, -1);
}

// Only the list of tab 0 starts visible, matching the tab the control selects at creation.
HWND MakeList(CardWindow& w, HWND parent, int x, int y, int width, int height, int id, bool visible) {
    HWND h = MakeControl(w, parent, WS_EX_CLIENTEDGE, L"ListBox", "",
                         LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, x, y, width, height, id);
    if (!visible) ShowWindow(h, SW_HIDE);
    return h;
}

// The page inside the tab control passes its lists' notifications on to the card
// window, as the tab control itself would not.
LRESULT CALLBACK TabPageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORLISTBOX:
    // GetParent is called twice because the page's parent is the tab control, whose parent is the
    // card window. This is how list selections reach OnCommand.
    case WM_CONTEXTMENU: return SendMessageW(GetParent(GetParent(hwnd)), msg, wp, lp);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXW page = {sizeof page};
    // The page class is registered once per process; later openings find it and skip this.
    if (!GetClassInfoExW(instance, kPageClassName, &page)) {
        page.lpfnWndProc = TabPageProc;
        page.hInstance = instance;
        page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        page.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        page.lpszClassName = kPageClassName;
        if (!RegisterClassExW(&page)) return false;
    }
    return RegisterObjectWindowClass<CardWindow>(instance, {kClassName, 0, LoadIconW(instance, MAKEINTRESOURCEW(1))});
}

HMENU CreateFormatMenu() {
    // The bar is never set as the window's menu. Only its first popup is shown, by
    // PopUpFormatMenu.
    HMENU bar = CreateMenu();
    HMENU format = CreatePopupMenu();
    AppendMenuW(format, MF_STRING, kId菜单编辑格式, Utf8ToWide("编辑格式").c_str());
    AppendMenuW(format, MF_STRING, kId菜单人物格式, Utf8ToWide("人物格式").c_str());
    AppendMenuW(format, MF_STRING, kId菜单道具格式, Utf8ToWide("道具格式").c_str());
    AppendMenuW(format, MF_STRING, kId菜单备份格式, Utf8ToWide("备份格式").c_str());
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(format), Utf8ToWide("格式").c_str());
    return bar;
}

void CreateControls(CardWindow& w) {
    w.选择夹1 =
        MakeControl(w, w.hwnd, 0, WC_TABCONTROLW, "", WS_CLIPCHILDREN | WS_TABSTOP, 8, 32, 208, 416, kId选择夹1);
    for (CardKind kind : kAllCardKinds) {
        std::wstring text = Utf8ToWide(CardTabText(kind));
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        // Each tab is inserted at its kind's tab index, so TCM_GETCURSEL results map straight to
        // kinds through CardKindFromTab.
        SendMessageW(w.选择夹1, TCM_INSERTITEMW, static_cast<WPARAM>(CardTabIndex(kind)),
                     reinterpret_cast<LPARAM>(&item));
    }
    // The page sits below the tab headers and fills the rest of the 416-pixel-high tab control.
    w.tabPage = CreateWindowExW(0, kPageClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kTabHeaderHeight,
                                208, 416 - kTabHeaderHeight, w.选择夹1, nullptr, nullptr, nullptr);
    const int listIds[] = {kId列表框人物, kId列表框道具, kId列表框备份};
    for (CardKind kind : kAllCardKinds) {
        int tab = CardTabIndex(kind);
        // All three lists are stacked on one page; ShowTab shows the selected tab's list and hides
        // the other two.
        w.cardLists[KindIndex(kind)] =
            MakeList(w, w.tabPage, 1 + tab, 0, kCardListWidth, kCardListHeight, listIds[tab], tab == 0);
    }
    w.透明标签1 = MakeLabel(w, "名字：", 240, 56, 32, 20);
    w.编辑框名字 = MakeControl(w, w.hwnd, WS_EX_CLIENTEDGE, L"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, 280, 56, 160, 20,
                               kId编辑框名字);
    w.按钮插入 = MakeButton(w, "插入", 0, 456, 48, 80, 32, kId按钮插入);
    w.编辑框内容 = MakeControl(w, w.hwnd, WS_EX_CLIENTEDGE, L"Edit", "",
                               ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP, 232, 96, 296,
                               304, kId编辑框内容);
    // Cards longer than the box's default 32 K characters are kept whole.
    SendMessageW(w.编辑框内容, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    w.按钮编辑 = MakeButton(w, "保存修改内容", 0, 432, 411, 104, 32, kId按钮编辑);
    w.按钮人名 = MakeButton(w, "生成随机人名\r\n双击即可复制", BS_MULTILINE, 592, 344, 80, 40, kId按钮人名);
    w.列表框人名 = MakeList(w, w.hwnd, 560, 48, 144, 280, kId列表框人名, true);
    w.透明标签2 = MakeLabel(w, "固定姓氏：", 552, 408, 56, 20);
    w.编辑框姓氏 = MakeControl(w, w.hwnd, WS_EX_CLIENTEDGE, L"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, 616, 408, 80, 20,
                               kId编辑框姓氏);

    w.气球提示框1 =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_BALLOON | TTS_ALWAYSTIP,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w.hwnd, nullptr, nullptr, nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // Tracking with an absolute position means the balloon shows only when ShowCopyBalloon
    // activates it, at the screen point it gives.
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = w.hwnd;
    tool.uId = 1;
    std::wstring copied = Utf8ToWide("复制成功！");
    tool.lpszText = copied.data();
    SendMessageW(w.气球提示框1, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void FillCardList(HWND list, const CardList& cards) {
    // Redraw stays off while the list is refilled, so it paints once at the end. LB_INITSTORAGE
    // reserves room for all the names in one step.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    std::size_t bytes = 0;
    for (const CardEntry& entry : cards.entries)
        bytes += entry.name.size() + 1;
    SendMessageW(list, LB_INITSTORAGE, cards.entries.size(), bytes * sizeof(wchar_t));
    for (const CardEntry& entry : cards.entries)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GbkToWide(entry.name).c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// Reads one card file into its list. A file that exists but cannot be read is marked,
// so that nothing written later from the empty reading can overwrite its cards.
void LoadKind(CardWindow& w, CardKind kind) {
    GbkString path = CardFilePath(w.run, kind);
    IniFile ini;
    // A missing file counts as read because it holds no cards, so writing a new file loses
    // nothing. Only a file that exists yet fails to load leaves read false.
    bool read = ini.Load(path) || !PathExists(path);
    std::size_t k = KindIndex(kind);
    w.lists[k] = ReadCardList(ini, kind);
    w.listRead[k] = read;
    FillCardList(w.cardLists[k], w.lists[k]);
}

void ShowTab(CardWindow& w, int tab) {
    for (CardKind kind : kAllCardKinds)
        ShowWindow(w.cardLists[KindIndex(kind)], CardTabIndex(kind) == tab ? SW_SHOW : SW_HIDE);
}

// The "格式" items, drawn by the skin and opened from the caption's menu button (or Alt, F10),
// below the point it was asked from: a system menu bar would sit outside the skinned frame.
void PopUpFormatMenu(CardWindow& w, bool fromKeyboard) {
    HMENU format = w.菜单 ? GetSubMenu(w.菜单, 0) : nullptr;
    if (!format) return;
    POINT at;
    RECT window;
    GetWindowRect(w.hwnd, &window);
    GetCursorPos(&at);
    // The pointer is used only when it lies inside the window. From the keyboard, or from
    // elsewhere, the menu opens just below the left end of the caption, whose height the skin is
    // given as 25.
    if (fromKeyboard || !PtInRect(&window, at)) at = {window.left + 8, window.top + 25};
    // Making the window foreground first and posting WM_NULL after is what lets the popup close
    // when the author clicks elsewhere.
    SetForegroundWindow(w.hwnd);
    TrackPopupMenu(format, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, w.hwnd, nullptr);
    PostMessageW(w.hwnd, WM_NULL, 0, 0);
}

void OnCreate(CardWindow& w) {
    CreateControls(w);
    SkinOptions skin;
    skin.captionHeight = 25;
    skin.framed = 1;
    skin.resizable = 0;
    skin.helpButton = 0;
    skin.menuButton = 1;
    skin.showTitle = 1;
    skin.captionBand = 0;
    ApplySkin(w.hwnd, skin);
    // The popup is skinned here and unskinned in OnDestroy before the menu is destroyed.
    if (w.菜单) skin::SkinPopupMenu(GetSubMenu(w.菜单, 0));
    // The handler captures the handle, not w, and looks the window up again on each press, so a
    // press after the window is gone finds nothing.
    SetMenuButtonHandler(w.hwnd, [hwnd = w.hwnd] {
        if (CardWindow* c = CardWindowFromHwnd(hwnd)) PopUpFormatMenu(*c, false);
    });
    RegisterTabControl(w.选择夹1);
    GbkString config = GbkString(w.run) + Gbk("\\配置");
    // The folder is made before the card files are read, so later writes have a place to go.
    if (!FolderExists(config)) CreateDirectoryPath(config);
    for (CardKind kind : kAllCardKinds)
        LoadKind(w, kind);
    w.templateBar = OpenTemplateBar(w.hwnd, w.run);
}

// Declared ahead because OnDestroy and AddCardTextPiece call it, and it in turn names
// CardTextProc, which is defined further down.
void StopCardText(CardWindow& w);

void OnDestroy(CardWindow& w) {
    KillTimer(w.hwnd, kCopyBalloonTimer);
    // Any rest of a long card is dropped, and its subclass removed, while the box still exists.
    StopCardText(w);
    for (CardKind kind : kAllCardKinds) {
        std::size_t k = KindIndex(kind);
        // Counts are written only for files that were read, so a file that could not be read is
        // never rewritten from an empty list.
        if (w.listRead[k]) StoreCardCount(w.run, w.lists[k]);
    }
    // Cleared only when it names this window.
    if (g_openCardWindow == w.hwnd) g_openCardWindow = nullptr;
    if (w.菜单) {
        skin::UnskinPopupMenu(GetSubMenu(w.菜单, 0));
        DestroyMenu(w.菜单); // not the window's menu bar, so not destroyed with it
        w.菜单 = nullptr;
    }
}

void On选择夹1Changed(CardWindow& w) { ShowTab(w, static_cast<int>(SendMessageW(w.选择夹1, TCM_GETCURSEL, 0, 0))); }

// Where the piece of text starting at `from` ends: after the first line end past about
// `size` characters, so that the box lays out each paragraph once, or at `size` within a
// paragraph too long for that, never between the halves of a surrogate pair or of a CR LF.
std::size_t PieceEnd(const std::wstring& text, std::size_t from, std::size_t size) {
    // Example with from 0 and size 2000: if 1500 characters remain, the whole text is the piece.
    // If a '\n' sits at 2300, the piece ends at 2301. If the first '\n' is at 4500, which is 2500
    // past 2000, the cut falls at 2000, or at 1999 when text[2000] is a low surrogate.
    if (text.size() - from <= size) return text.size();
    std::size_t end = from + size;
    std::size_t lineEnd = text.find(L'\n', end);
    if (lineEnd != std::wstring::npos && lineEnd - end < size) return lineEnd + 1;
    // The bound end > from + 1 keeps every piece at least one character long, so repeated pieces
    // always advance.
    while (end > from + 1 && (IS_LOW_SURROGATE(text[end]) || (text[end] == L'\n' && text[end - 1] == L'\r')))
        --end;
    return end;
}

// Adds the next piece at the end of the box, leaving the author's selection and view as they were.
// Each piece costs a fixed part besides its text's: all of the rest goes in as one piece.
void AddCardTextPiece(CardWindow& w, bool all) {
    HWND box = w.编辑框内容;
    const std::size_t end = all ? w.cardTextRest.size() : PieceEnd(w.cardTextRest, w.cardTextRestPos, kCardPiece);
    const std::wstring piece = w.cardTextRest.substr(w.cardTextRestPos, end - w.cardTextRestPos);
    // addingCardText makes CardTextProc ignore the messages sent below. Otherwise EM_GETSEL and
    // EM_REPLACESEL would finish or stop the rest from inside this call.
    w.addingCardText = true;
    DWORD selStart = 0, selEnd = 0;
    // The selection and first visible line are saved because putting the caret at the end
    // (0x7FFFFFFF past any length) and replacing there moves both. EM_LINESCROLL then scrolls back
    // by the difference.
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const LRESULT firstLine = SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageW(box, WM_SETREDRAW, FALSE, 0);
    SendMessageW(box, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
    SendMessageW(box, EM_SETSEL, selStart, selEnd);
    SendMessageW(box, EM_LINESCROLL, 0, firstLine - SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessageW(box, WM_SETREDRAW, TRUE, 0);
    w.addingCardText = false;
    // Only the scroll bar shows the new text; the lines in view stay as they were.
    RedrawWindow(box, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE);
    w.cardTextRestPos = end;
    // Once the last piece is in, StopCardText removes the timer and the subclass.
    if (end == w.cardTextRest.size()) StopCardText(w);
}

void FinishCardText(CardWindow& w) {
    if (!w.cardTextRest.empty()) AddCardTextPiece(w, true);
}

// Painting, the pointer passing over and the box's own moves leave the rest waiting.
bool LeavesCardTextWaiting(UINT msg) {
    switch (msg) {
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SHOWWINDOW:
    case WM_GETFONT:
    case WM_TIMER: return true;
    }
    return false;
}

LRESULT CALLBACK CardTextProc(HWND box, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    CardWindow& w = *reinterpret_cast<CardWindow*>(ref);
    // Any other message, such as a key, a click, EM_GETSEL, or the WM_GETTEXT that GbkTextOf
    // sends, first takes in the whole rest. Whoever reads or edits the box then sees the full
    // card.
    if (!w.addingCardText) {
        if (msg == WM_SETTEXT || msg == WM_NCDESTROY) StopCardText(w); // a new text replaces the rest
        else if (!LeavesCardTextWaiting(msg)) FinishCardText(w);
    }
    return CallNextSubclass(box, msg, wp, lp);
}

void StopCardText(CardWindow& w) {
    // The subclass and timer exist only while a rest is pending, so an empty rest means there is
    // nothing to undo.
    if (w.cardTextRest.empty()) return;
    KillTimer(w.hwnd, kCardTextPieceTimer);
    // A new empty string is assigned, not clear(), so the memory held for a long card is released.
    w.cardTextRest = std::wstring();
    w.cardTextRestPos = 0;
    RemoveSubclass(w.编辑框内容, CardTextProc, kCardTextSubclassId);
}

void SetCardText(CardWindow& w, std::wstring text) {
    // Any rest of the previous card is dropped first; otherwise its pieces would be appended to
    // the new card.
    StopCardText(w);
    const std::size_t first = PieceEnd(text, 0, kFirstCardPiece);
    if (first == text.size()) {
        SetWindowTextW(w.编辑框内容, text.c_str());
        return;
    }
    // The first piece goes in as the box's whole text before the subclass is added.
    SetWindowTextW(w.编辑框内容, text.substr(0, first).c_str());
    w.cardTextRest = std::move(text);
    w.cardTextRestPos = first;
    // The subclass holds &w. It is removed on the box's WM_NCDESTROY and in OnDestroy, through
    // StopCardText.
    AddSubclass(w.编辑框内容, CardTextProc, kCardTextSubclassId, reinterpret_cast<DWORD_PTR>(&w));
    SetTimer(w.hwnd, kCardTextPieceTimer, USER_TIMER_MINIMUM, nullptr);
}

void OnCardSelected(CardWindow& w, CardKind kind) {
    std::size_t k = KindIndex(kind);
    // The selected row indexes lists[k].entries; it is -1 when nothing is selected.
    LRESULT position = SendMessageW(w.cardLists[k], LB_GETCURSEL, 0, 0);
    if (position < 0 || static_cast<std::size_t>(position) >= w.lists[k].entries.size()) return;
    // The card is read from the file by its remembered key, so a row finds its card even when
    // empty cards leave gaps between keys.
    Card card = LoadCard(w.run, kind, w.lists[k].entries[static_cast<std::size_t>(position)].key);
    SetWindowTextW(w.编辑框名字, GbkToWide(card.name).c_str());
    SetCardText(w, GbkToWide(card.content));
}

// A list whose file could not be read at opening is read again before anything is
// added to it; false while the file still cannot be read.
bool EnsureListRead(CardWindow& w, CardKind kind) {
    std::size_t k = KindIndex(kind);
    if (!w.listRead[k]) LoadKind(w, kind);
    return w.listRead[k];
}

void On按钮插入Clicked(CardWindow& w) {
    CardKind kind = CurrentCardKind(w);
    if (!EnsureListRead(w, kind)) {
        ShowSkinnedMessageBox(w.hwnd, kCardFileNotRead);
        return;
    }
    GbkString name = GbkTextOf(w.编辑框名字);
    GbkString content = GbkTextOf(w.编辑框内容);
    // The file is written before the row is added, so a failed write leaves the list box, the list
    // and the file in step.
    if (!StoreInsertedCard(w.run, w.lists[KindIndex(kind)], name, content)) {
        ShowSkinnedMessageBox(w.hwnd, kCardFileNotWritten);
        return;
    }
    // LB_ADDSTRING appends, because the list has no LBS_SORT. The row therefore lands where
    // InsertCard put its entry, at the end.
    SendMessageW(w.cardLists[KindIndex(kind)], LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GbkToWide(name).c_str()));
}

void GenerateNames(CardWindow& w) {
    GbkString surname = GbkTextOf(w.编辑框姓氏);
    std::vector<GbkString> names = MakeNames(kNamesPerClick, surname, w.random);
    // Redraw stays off while the names replace the old ones, so the list paints once.
    SendMessageW(w.列表框人名, WM_SETREDRAW, FALSE, 0);
    SendMessageW(w.列表框人名, LB_RESETCONTENT, 0, 0);
    for (const GbkString& name : names)
        SendMessageW(w.列表框人名, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GbkToWide(name).c_str()));
    SendMessageW(w.列表框人名, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(w.列表框人名, nullptr, TRUE);
}

bool PutTextOnClipboard(HWND owner, const std::wstring& text) {
    // If the clipboard cannot be opened, nothing is copied and no balloon shows.
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    bool done = false;
    std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* target = GlobalLock(memory)) {
            std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(target));
            GlobalUnlock(memory);
            // Once SetClipboardData succeeds, the clipboard owns the memory; it is freed here only
            // on failure.
            done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (!done) GlobalFree(memory);
    }
    CloseClipboard();
    return done;
}

void ShowCopyBalloon(CardWindow& w) {
    POINT pointer;
    GetCursorPos(&pointer);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = w.hwnd;
    tool.uId = 1;
    // The balloon points at the cursor, where the double-click was.
    SendMessageW(w.气球提示框1, TTM_TRACKPOSITION, 0, MAKELPARAM(pointer.x, pointer.y));
    SendMessageW(w.气球提示框1, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    // Each copy restarts the two-second timer, and its WM_TIMER hides the balloon.
    SetTimer(w.hwnd, kCopyBalloonTimer, kCopyBalloonMs, nullptr);
}

void HideCopyBalloon(CardWindow& w) {
    KillTimer(w.hwnd, kCopyBalloonTimer);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = w.hwnd;
    tool.uId = 1;
    SendMessageW(w.气球提示框1, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void CopyName(CardWindow& w) {
    LRESULT selected = SendMessageW(w.列表框人名, LB_GETCURSEL, 0, 0);
    if (selected < 0) return;
    LRESULT length = SendMessageW(w.列表框人名, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length < 0) return;
    // The + 1 leaves room for the terminator LB_GETTEXT writes; the string is then cut to the
    // length it returns.
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    length =
        SendMessageW(w.列表框人名, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    if (PutTextOnClipboard(w.hwnd, name)) ShowCopyBalloon(w);
}

void OnCommand(CardWindow& w, int id, int code) {
    switch (id) {
    case kId列表框人物:
    case kId列表框道具:
    case kId列表框备份:
        // The kind is taken as the id's distance from kId列表框人物, so these three ids must follow the
        // kinds' order. Their notifications arrive here through TabPageProc.
        if (code == LBN_SELCHANGE) OnCardSelected(w, static_cast<CardKind>(id - kId列表框人物));
        return;
    case kId按钮插入:
        if (code == BN_CLICKED) On按钮插入Clicked(w);
        return;
    case kId按钮编辑:
        if (code == BN_CLICKED) SaveEdits(w);
        return;
    case kId按钮人名:
        if (code == BN_CLICKED) GenerateNames(w);
        return;
    case kId列表框人名:
        if (code == LBN_DBLCLK) CopyName(w);
        return;
    case kId菜单编辑格式: OpenTemplateEditor(w.run); return;
    case kId菜单人物格式: ApplyTemplate(w, CardKind::Character); return;
    case kId菜单道具格式: ApplyTemplate(w, CardKind::Prop); return;
    case kId菜单备份格式: ApplyTemplate(w, CardKind::Backup); return;
    }
}

LRESULT OnNotify(CardWindow& w, const NMHDR* header) {
    if (header->hwndFrom == w.选择夹1 && header->code == TCN_SELCHANGE) On选择夹1Changed(w);
    return 0;
}

LRESULT OnCtlColorStatic(HDC dc, HWND label) {
    // The labels are transparent: the skin background shows through them.
    return SkinTransparentLabelColors(dc, label);
}

// Centred over the window that opened it.
POINT PlaceOver(HWND owner) {
    RECT around;
    if (!owner || !GetWindowRect(owner, &around)) return {CW_USEDEFAULT, CW_USEDEFAULT};
    // Example: an owner spanning x 100 to 1100 gives left 100 + (1000 - 756) / 2 = 222. An owner
    // 600 wide at x 0 gives -78, which is raised to 0 so the window never starts off the left or
    // top edge.
    return {std::max(0L, around.left + (around.right - around.left - kWidth) / 2),
            std::max(0L, around.top + (around.bottom - around.top - kHeight) / 2)};
}

} // namespace

LRESULT CardWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(*this); return 0;
    case WM_COMMAND: OnCommand(*this, LOWORD(wp), HIWORD(wp)); return 0;
    case WM_NOTIFY: return OnNotify(*this, reinterpret_cast<const NMHDR*>(lp));
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_CONTEXTMENU: return 0; // a right click on the lists does nothing
    case WM_SYSCOMMAND:
        // Alt or F10 alone opens the "格式" items, as they opened the menu bar.
        if ((wp & 0xFFF0) == SC_KEYMENU && lp == 0) {
            PopUpFormatMenu(*this, true);
            return 0;
        }
        break;
    case WM_TIMER:
        if (wp == kCopyBalloonTimer) HideCopyBalloon(*this);
        // The check on cardTextRest ignores a tick when nothing is pending.
        if (wp == kCardTextPieceTimer && !cardTextRest.empty()) AddCardTextPiece(*this, false);
        return 0;
    case WM_DESTROY: OnDestroy(*this); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND OpenCardWindow(HWND owner, GbkView run) {
    // A second opening only brings the existing window forward; that window keeps its own run, not
    // this call's.
    if (g_openCardWindow && IsWindow(g_openCardWindow)) {
        if (IsIconic(g_openCardWindow)) ShowWindow(g_openCardWindow, SW_RESTORE);
        SetForegroundWindow(g_openCardWindow);
        BringWindowToTop(g_openCardWindow);
        return g_openCardWindow;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterClasses(instance)) return nullptr;
    auto record = std::make_unique<CardWindow>();
    record->run = GbkString(run);
    // The menu is made before creation because OnCreate skins it during WM_CREATE.
    record->菜单 = CreateFormatMenu();
    // The negative height asks for a 12-pixel character height; GB2312_CHARSET with 宋体 is for the
    // Chinese texts.
    record->font.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    POINT at = PlaceOver(owner);
    HWND hwnd = CreateObjectWindow(std::move(record), 0, kClassName, Utf8ToWide("信息").c_str(),
                                   WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, at.x, at.y, kWidth,
                                   kHeight, owner, nullptr, instance);
    if (!hwnd) return nullptr;
    // Recorded only once creation has succeeded, after OnCreate has run.
    g_openCardWindow = hwnd;
    ShowWindow(hwnd, SW_SHOW);
    // The template bar is shown without taking activation from the card window.
    if (CardWindow* w = CardWindowFromHwnd(hwnd); w && w->templateBar) ShowWindow(w->templateBar, SW_SHOWNOACTIVATE);
    return hwnd;
}

HWND OpenedCardWindow() { return g_openCardWindow && IsWindow(g_openCardWindow) ? g_openCardWindow : nullptr; }

CardWindow* CardWindowFromHwnd(HWND hwnd) {
    wchar_t name[64] = {};
    // Checking the class name first keeps WindowObject from being read off a window of another
    // class.
    if (!hwnd || !GetClassNameW(hwnd, name, 64) || std::wstring_view(name) != kClassName) return nullptr;
    return WindowObject<CardWindow>(hwnd);
}

CardKind CurrentCardKind(const CardWindow& w) {
    // With no tab selected, TCM_GETCURSEL gives -1, which falls back to Character.
    return CardKindFromTab(static_cast<int>(SendMessageW(w.选择夹1, TCM_GETCURSEL, 0, 0)))
        .value_or(CardKind::Character);
}

bool SaveEdits(CardWindow& w) {
    CardKind kind = CurrentCardKind(w);
    std::size_t k = KindIndex(kind);
    LRESULT position = SendMessageW(w.cardLists[k], LB_GETCURSEL, 0, 0);
    // With nothing selected, or a row beyond the entries, nothing is written.
    if (position < 0 || static_cast<std::size_t>(position) >= w.lists[k].entries.size()) {
        ShowSkinnedMessageBox(w.hwnd, kSelectCardFirst);
        return false;
    }
    GbkString name = GbkTextOf(w.编辑框名字);
    GbkString content = GbkTextOf(w.编辑框内容);
    if (!StoreCardEdit(w.run, w.lists[k], static_cast<std::size_t>(position), name, content)) {
        ShowSkinnedMessageBox(w.hwnd, kCardFileNotWritten);
        return false;
    }
    HWND list = w.cardLists[k];
    // The row is replaced in place and then reselected, because deleting it drops the selection;
    // the entry's key stays the same.
    SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(position), 0);
    SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(position),
                 reinterpret_cast<LPARAM>(GbkToWide(name).c_str()));
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
    return true;
}

void ApplyTemplate(CardWindow& w, CardKind kind) {
    // OK saves the card first; Cancel applies the template without saving.
    int answer = ShowPlainMessageBox("是否保存在应用格式！", MB_OKCANCEL, "信息：");
    // When the author asked to store the card and it could not be stored, the template
    // would replace the only copy of what was written.
    if (answer == IDOK && !SaveEdits(w)) return;
    int tab = static_cast<int>(SendMessageW(w.选择夹1, TCM_GETCURSEL, 0, 0));
    // Passing the tab lets TemplateToApply refuse a kind other than the one shown, and nullopt
    // leaves the box untouched. SetWindowTextW sends WM_SETTEXT, which drops any rest of the
    // previous card still pending.
    if (std::optional<GbkString> text = TemplateToApply(w.run, kind, tab))
        SetWindowTextW(w.编辑框内容, GbkToWide(*text).c_str());
}

} // namespace moban
