#pragma once
// The information window: three card lists on a tab control, the card being written,
// the "格式" menu and the random names. Opened by the main window's "信息" button.
#include <windows.h>

#include <array>
#include <string>

#include "base/gbk.h"
#include "cards/card_file.h"
#include "cards/card_kind.h"
#include "cards/name_generator.h"
#include "services/gdi_win.h"

namespace moban {

enum CardControlId : int {
    kId选择夹1 = 2001,
    kId列表框人物,
    kId列表框道具,
    kId列表框备份,
    kId编辑框名字,
    kId按钮插入,
    kId编辑框内容,
    kId按钮编辑,
    kId按钮人名,
    kId列表框人名,
    kId编辑框姓氏,
    kId菜单编辑格式,
    kId菜单人物格式,
    kId菜单道具格式,
    kId菜单备份格式,
};

struct CardWindow {
    HWND hwnd = nullptr;
    GbkString run;
    // The lists as read at opening and changed since, one per CardKind; each entry
    // remembers the key its card is stored under.
    std::array<CardList, 3> lists;
    // False for a card file that exists but could not be read at opening: its count is
    // not written at closing and nothing is inserted into it until it reads again.
    std::array<bool, 3> listRead = {true, true, true};
    RandomSource random = MakeClockSeededRandom();

    HWND 选择夹1 = nullptr;
    HWND tabPage = nullptr;             // the page inside 选择夹1 that holds the three lists
    std::array<HWND, 3> cardLists = {}; // 列表框人物, 列表框道具, 列表框备份 by CardKind
    HWND 透明标签1 = nullptr;
    HWND 编辑框名字 = nullptr;
    HWND 按钮插入 = nullptr;
    HWND 编辑框内容 = nullptr;
    HWND 按钮编辑 = nullptr;
    HWND 按钮人名 = nullptr;
    HWND 列表框人名 = nullptr;
    HWND 透明标签2 = nullptr;
    HWND 编辑框姓氏 = nullptr;
    HWND 气球提示框1 = nullptr;
    HWND templateBar = nullptr;
    HMENU 菜单 = nullptr;
    FontOwner font;
    // The part of the selected card not yet in 编辑框内容 (a long card goes in by pieces).
    std::wstring cardTextRest;
    std::size_t cardTextRestPos = 0;
    bool addingCardText = false; // a piece of the rest is going in now

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
};

// Opens the card window owned by `owner` for the program in run. While one is open it is
// brought forward instead: a second window would write its own counts over the first's
// at closing. Returns the window, or nullptr when it cannot be made.
HWND OpenCardWindow(HWND owner, GbkView run);
// The open card window, nullptr when none is open.
HWND OpenedCardWindow();
CardWindow* CardWindowFromHwnd(HWND hwnd);

// The kind shown by the tab control.
CardKind CurrentCardKind(const CardWindow& w);
// "保存修改内容": stores the name and content boxes over the selected card. Without a
// selected card nothing is written and the author is asked to select one. False when
// nothing was stored.
bool SaveEdits(CardWindow& w);
// Pours the kind's template into the content box after asking whether to store the
// card first.
void ApplyTemplate(CardWindow& w, CardKind kind);

} // namespace moban
