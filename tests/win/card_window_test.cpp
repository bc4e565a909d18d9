// The card window: its lists against the card files on disk, the card being written,
// damaged and unreadable card files, and the main window's "信息" button.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_window_ids_win.h"
#include "base/files.h"
#include "card_window_fixture.h"
#include "cards/template_bar_win.h"
#include "gui_counts.h"
#include "skin/controls/menu_items_win.h"
#include "skin/controls/tab_controls_win.h"

namespace moban::test {
namespace {

using Cards = CardWindowTest;

// Gives the control's place in parent's client coordinates as x, y, width and height packed into a
// RECT, so EqualRect can compare it with the table's expected values.
RECT PlaceIn(HWND control, HWND parent) {
    RECT rc;
    GetWindowRect(control, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top}; // x, y, width, height
}

// Reads an item's text by position; the 64-character buffer is enough for these short captions.
std::wstring MenuText(HMENU menu, UINT position) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    return text;
}

// The first opening creates the 配置 folder and a non-modal, skinned window with fixed control
// places and captions. It shows three empty lists, no menu bar, and no box.
TEST_F(Cards, FirstOpeningMakesTheFolderAndPlacesEveryControl) {
    ASSERT_FALSE(FolderExists(dir.Sub("配置")));
    CardWindow& w = Open();
    EXPECT_TRUE(FolderExists(dir.Sub("配置")));
    EXPECT_EQ(Text(hwnd), W("信息"));
    RECT wr;
    GetWindowRect(hwnd, &wr);
    EXPECT_EQ(wr.right - wr.left, 756);
    EXPECT_EQ(wr.bottom - wr.top, 504);
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner);
    EXPECT_TRUE(IsWindowEnabled(owner)); // not modal
    ASSERT_TRUE(SkinOptionsOf(hwnd));
    EXPECT_EQ(SkinOptionsOf(hwnd)->framed, 1);
    EXPECT_EQ(SkinOptionsOf(hwnd)->resizable, 0);
    EXPECT_EQ(SkinOptionsOf(hwnd)->showTitle, 1);
    EXPECT_TRUE(IsRegisteredContainer(w.选择夹1));

    struct Place {
        HWND control;
        HWND parent;
        RECT expected;
    } places[] = {
        {w.选择夹1, hwnd, {8, 32, 208, 416}},           {w.cardLists[0], w.选择夹1, {1, 24, 203, 389}},
        {w.cardLists[1], w.选择夹1, {2, 24, 203, 389}}, {w.cardLists[2], w.选择夹1, {3, 24, 203, 389}},
        {w.透明标签1, hwnd, {240, 56, 32, 20}},         {w.编辑框名字, hwnd, {280, 56, 160, 20}},
        {w.按钮插入, hwnd, {456, 48, 80, 32}},          {w.编辑框内容, hwnd, {232, 96, 296, 304}},
        {w.按钮编辑, hwnd, {432, 411, 104, 32}},        {w.按钮人名, hwnd, {592, 344, 80, 40}},
        {w.列表框人名, hwnd, {560, 48, 144, 280}},      {w.透明标签2, hwnd, {552, 408, 56, 20}},
        {w.编辑框姓氏, hwnd, {616, 408, 80, 20}},
    };
    for (const Place& p : places) {
        RECT at = PlaceIn(p.control, p.parent);
        EXPECT_TRUE(EqualRect(&at, &p.expected))
            << GetDlgCtrlID(p.control) << ": " << at.left << "," << at.top << " " << at.right << "x" << at.bottom;
    }
    EXPECT_EQ(Text(w.透明标签1), W("名字："));
    EXPECT_EQ(Text(w.按钮插入), W("插入"));
    EXPECT_EQ(Text(w.按钮编辑), W("保存修改内容"));
    EXPECT_EQ(Text(w.按钮人名), W("生成随机人名\r\n双击即可复制"));
    EXPECT_EQ(Text(w.透明标签2), W("固定姓氏："));

    // The tabs come in this order, and on a first opening each tab's list is empty.
    ASSERT_EQ(SendMessageW(w.选择夹1, TCM_GETITEMCOUNT, 0, 0), 3);
    const char* tabs[] = {"人物", "道具", "备注"};
    for (int i = 0; i < 3; ++i) {
        wchar_t text[16] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 16;
        SendMessageW(w.选择夹1, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(text), W(tabs[i]));
        EXPECT_TRUE(Items(w.cardLists[static_cast<std::size_t>(i)]).empty());
    }
    // The "格式" items open from the skinned caption, not from a system strip above it.
    EXPECT_EQ(GetMenu(hwnd), nullptr);
    EXPECT_EQ(SkinOptionsOf(hwnd)->menuButton, 1);
    // w.菜单 is the window's own menu handle rather than one attached with SetMenu, which is why
    // GetMenu returned null above.
    HMENU bar = w.菜单;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(MenuText(bar, 0), W("格式"));
    HMENU format = GetSubMenu(bar, 0);
    EXPECT_EQ(MenuText(format, 0), W("编辑格式"));
    EXPECT_EQ(MenuText(format, 1), W("人物格式"));
    EXPECT_EQ(MenuText(format, 2), W("道具格式"));
    EXPECT_EQ(MenuText(format, 3), W("备份格式"));
    EXPECT_TRUE(Items(w.列表框人名).empty());
    EXPECT_TRUE(boxes.empty());
}

// Keys typed into the open pop-up menu once it shows: its own loop runs the timer.
std::vector<WPARAM> g_menuKeys;
// These are globals because a timer procedure set with a null window gets no user data; the test
// fills them before each SetTimer.
HWND g_menuKeysTo = nullptr;
// Runs on each 20 ms tick inside the menu's own loop. Until a visible popup of class #32768 exists
// it simply returns to wait for the next tick; then it kills its timer so the keys are sent only
// once.
void CALLBACK TypeIntoOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = nullptr;
    // The empty loop walks the popup-menu windows, skipping hidden ones, and stops at the first
    // visible one or at the end of the list.
    while ((popup = FindWindowExW(nullptr, popup, L"#32768", nullptr)) && !IsWindowVisible(popup)) {
    }
    if (!popup) return;
    KillTimer(nullptr, timer);
    for (WPARAM key : g_menuKeys) {
        // Keys go to the card window, not the popup. The lParam values give a repeat count of one,
        // and on key-up they also set the previous-state and transition bits.
        PostMessageW(g_menuKeysTo, WM_KEYDOWN, key, 1);
        PostMessageW(g_menuKeysTo, WM_KEYUP, key, 0xC0000001);
    }
}

// The four format items are owner-drawn and carry consecutive IDs from kId菜单编辑格式. They open from
// the caption's menu button and from Alt, and arrow keys, Enter and Esc choose among them.
TEST_F(Cards, TheFormatItemsOpenSkinnedFromTheCaptionButtonAndFromAltAndTheKeysChooseThem) {
    CardWindow& w = Open();
    HMENU format = GetSubMenu(w.菜单, 0);
    ASSERT_TRUE(skin::IsSkinnedPopupMenu(format));
    ASSERT_EQ(GetMenuItemCount(format), 4);
    for (int i = 0; i < 4; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID;
        ASSERT_TRUE(GetMenuItemInfoW(format, static_cast<UINT>(i), TRUE, &info));
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << i;
        EXPECT_EQ(info.wID, static_cast<UINT>(kId菜单编辑格式 + i)) << i;
    }
    g_menuKeysTo = hwnd;
    answer = IDCANCEL; // the question only; the card is not stored

    // The caption's menu button; down twice is 人物格式, whose question comes up.
    g_menuKeys = {VK_DOWN, VK_DOWN, VK_RETURN};
    // The timer is set before the menu opens, since the menu's own loop is what runs it once the
    // menu is showing.
    SetTimer(nullptr, 0, 20, TypeIntoOpenMenu);
    ASSERT_TRUE(InvokeMenuButton(hwnd));
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() == 1; }));
    EXPECT_EQ(boxes[0].text, "是否保存在应用格式！");

    // Alt alone (as the system reports it); up wraps round to 备份格式; Esc chooses nothing.
    g_menuKeys = {VK_UP, VK_RETURN};
    SetTimer(nullptr, 0, 20, TypeIntoOpenMenu);
    // SC_KEYMENU with lParam 0 is how the system reports Alt pressed alone.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() == 2; }));
    g_menuKeys = {VK_DOWN, VK_ESCAPE};
    SetTimer(nullptr, 0, 20, TypeIntoOpenMenu);
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
    // Esc chooses nothing, so after the pump no third box appears and every popup menu is hidden.
    Pump(200);
    EXPECT_EQ(boxes.size(), 2u);
    for (HWND popup = nullptr; (popup = FindWindowExW(nullptr, popup, L"#32768", nullptr));)
        EXPECT_FALSE(IsWindowVisible(popup)) << "the menu closed";
}

TEST_F(Cards, InsertedAndEditedCardsAreOnDiskAndReadBackAfterReopening) {
    CardWindow& w = Open();
    Insert(w, "张三", "男，二十岁");
    EXPECT_EQ(Text(w.编辑框名字), W("张三")); // the boxes keep their texts
    EXPECT_EQ(Text(w.编辑框内容), W("男，二十岁"));
    // An empty name and empty content still get a list entry and a key of their own.
    Insert(w, "李四", "");
    Insert(w, "", "");
    EXPECT_EQ(Items(w, CardKind::Character), Ws({"张三", "李四", ""}));
    EXPECT_EQ(Stored(CardKind::Character, "0"), Encoded("张三", "男，二十岁"));
    EXPECT_EQ(Stored(CardKind::Character, "1"), Encoded("李四", ""));
    EXPECT_EQ(Stored(CardKind::Character, "2"), Encoded("", ""));
    // Written with each insertion, so a run that ends without closing the window keeps them.
    EXPECT_EQ(StoredCount(CardKind::Character), "3");

    // Reopening reads the lists back from disk. The other two kinds now store a count of "0"
    // rather than having no count at all.
    CardWindow& again = Reopen();
    EXPECT_EQ(StoredCount(CardKind::Character), "3");
    EXPECT_EQ(StoredCount(CardKind::Prop), "0");
    EXPECT_EQ(StoredCount(CardKind::Backup), "0");
    EXPECT_EQ(Items(again, CardKind::Character), Ws({"张三", "李四", ""}));
    SelectCard(again, CardKind::Character, 0);
    EXPECT_EQ(Text(again.编辑框名字), W("张三"));
    EXPECT_EQ(Text(again.编辑框内容), W("男，二十岁"));
    SetText(again.编辑框名字, W("张三丰"));
    SetText(again.编辑框内容, W("武当\r\n太极"));
    // 按钮编辑 overwrites the selected card's key in place and renames its list entry; the other keys
    // are untouched.
    Click(hwnd, again.按钮编辑);
    EXPECT_EQ(Items(again, CardKind::Character), Ws({"张三丰", "李四", ""}));
    EXPECT_EQ(Stored(CardKind::Character, "0"), Encoded("张三丰", "武当\r\n太极"));
    EXPECT_EQ(Stored(CardKind::Character, "1"), Encoded("李四", ""));

    CardWindow& third = Reopen();
    SelectCard(third, CardKind::Character, 0);
    EXPECT_EQ(Text(third.编辑框名字), W("张三丰"));
    EXPECT_EQ(Text(third.编辑框内容), W("武当\r\n太极"));
    SelectCard(third, CardKind::Character, 2);
    EXPECT_EQ(Text(third.编辑框名字), L"");
    EXPECT_EQ(Text(third.编辑框内容), L"");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Cards, CommasTabsLineBreaksAndCharactersOutsideGbkComeBackAsWritten) {
    const char* content = "甲,乙,,丙\r\n第二行\t制表 😀 𠀀";
    CardWindow& w = Open();
    Insert(w, "王,五", content);
    Insert(w, "赵六😀", content);
    EXPECT_EQ(Items(w, CardKind::Character), Ws({"王,五", "赵六😀"}));
    // Checked after decoding, in GBK bytes: characters outside GBK must survive the round trip
    // rather than turn into '?'.
    GbkString stored = CardCodec::Decode(Stored(CardKind::Character, "1"));
    EXPECT_EQ(stored, Gbk("赵六😀,") + Gbk(content));
    EXPECT_EQ(stored.find('?'), GbkString::npos); // four-byte forms, never "?"

    CardWindow& again = Reopen();
    // Only the first comma parts name from content: a name's comma moves its rest over.
    EXPECT_EQ(Items(again, CardKind::Character), Ws({"王", "赵六😀"}));
    SelectCard(again, CardKind::Character, 0);
    EXPECT_EQ(Text(again.编辑框名字), W("王"));
    EXPECT_EQ(Text(again.编辑框内容), W("五,") + W(content));
    SelectCard(again, CardKind::Character, 1);
    EXPECT_EQ(Text(again.编辑框内容), W(content));
}

TEST_F(Cards, EmptyValuesAreSkippedWhileEveryCardKeepsItsKey) {
    // The empty value at key 1 is not listed, so list position 1 is key 2. Editing it writes key
    // 2, key 1 stays empty, and the new card takes key 3, after the stored count.
    Put("配置\\人物配置.ini", Gbk("[人物]\r\n0=") + Encoded("甲", "一") + "\r\n1=\r\n2=" + Encoded("丙", "三") +
                                  Gbk("\r\n[次数]\r\n次数1=3\r\n"));
    CardWindow& w = Open();
    EXPECT_EQ(Items(w, CardKind::Character), Ws({"甲", "丙"}));
    SelectCard(w, CardKind::Character, 1);
    EXPECT_EQ(Text(w.编辑框名字), W("丙"));
    EXPECT_EQ(Text(w.编辑框内容), W("三"));
    SetText(w.编辑框内容, W("三三"));
    Click(hwnd, w.按钮编辑);
    EXPECT_EQ(Stored(CardKind::Character, "2"), Encoded("丙", "三三"));
    EXPECT_EQ(Stored(CardKind::Character, "1"), "");
    Insert(w, "丁", "四");
    EXPECT_EQ(Stored(CardKind::Character, "3"), Encoded("丁", "四"));
    EXPECT_EQ(Stored(CardKind::Character, "2"), Encoded("丙", "三三"));
    CardWindow& again = Reopen();
    EXPECT_EQ(Items(again, CardKind::Character), Ws({"甲", "丙", "丁"}));
}

TEST_F(Cards, TheThirdTabReads备注AndKeepsItsCardsIn备份) {
    CardWindow& w = Open();
    // The third tab reads 备注 in the tab control, but its file and section are 备份. Writing on the
    // other tabs never creates the character file.
    ShowTab(w, CardKind::Backup);
    EXPECT_TRUE(IsWindowVisible(w.cardLists[2]));
    EXPECT_FALSE(IsWindowVisible(w.cardLists[0]));
    Insert(w, "伏笔", "第三章埋下");
    ShowTab(w, CardKind::Prop);
    EXPECT_TRUE(IsWindowVisible(w.cardLists[1]));
    Insert(w, "青锋剑", "");
    EXPECT_EQ(Items(w, CardKind::Backup), Ws({"伏笔"}));
    EXPECT_EQ(Items(w, CardKind::Prop), Ws({"青锋剑"}));
    EXPECT_TRUE(Items(w, CardKind::Character).empty());
    EXPECT_EQ(IniReadString(dir.Sub("配置\\备份配置.ini"), Gbk("备份"), "0", "<none>"), Encoded("伏笔", "第三章埋下"));
    EXPECT_EQ(IniReadString(dir.Sub("配置\\道具配置.ini"), Gbk("道具"), "0", "<none>"), Encoded("青锋剑", ""));
    EXPECT_EQ(Read("配置\\人物配置.ini"), "<missing>");
}

TEST_F(Cards, SavingWithoutASelectedCardWritesNothingAndSaysSo) {
    // Saving needs a card selected on the shown tab. Both attempts raise a box, and neither file
    // changes by a single byte.
    Put("配置\\人物配置.ini", Gbk("[人物]\r\n0=") + Encoded("甲", "一") + Gbk("\r\n[次数]\r\n次数1=1\r\n"));
    const std::string before = CardFileBytes(CardKind::Character);
    CardWindow& w = Open();
    SetText(w.编辑框名字, W("乙"));
    Click(hwnd, w.按钮编辑);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("选中"), std::string::npos);
    // A card selected on another tab is not the one to overwrite either.
    SelectCard(w, CardKind::Character, 0);
    ShowTab(w, CardKind::Prop);
    Click(hwnd, w.按钮编辑);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(CardFileBytes(CardKind::Character), before);
    EXPECT_EQ(CardFileBytes(CardKind::Prop), "<missing>");
}

TEST_F(Cards, ALongCardSurvivesTheRoundTripByteForByte) {
    // Content of over 30000 characters is stored in pieces: key 0 holds a first piece within
    // kIniValueLimit, and the rest goes under keys such as 0_1. Reopening joins the pieces, and an
    // edit stores them again.
    std::wstring content;
    for (int i = 0; content.size() < 30000; ++i)
        content += W("第") + std::to_wstring(i) + W("行：人物小传，性格沉稳。\r\n");
    CardWindow& w = Open();
    SetText(w.编辑框名字, W("长卡"));
    SetText(w.编辑框内容, content);
    Click(hwnd, w.按钮插入);
    // The first piece is what a reader of the plain format sees; the rest follows it.
    EXPECT_LE(Stored(CardKind::Character, "0").size(), kIniValueLimit);
    EXPECT_NE(Stored(CardKind::Character, "0_1"), "<none>");
    CardWindow& again = Reopen();
    SelectCard(again, CardKind::Character, 0);
    EXPECT_EQ(Text(again.编辑框内容), content);
    content += W("补记一行。");
    SetText(again.编辑框内容, content);
    Click(hwnd, again.按钮编辑);
    CardWindow& third = Reopen();
    SelectCard(third, CardKind::Character, 0);
    EXPECT_EQ(Text(third.编辑框内容), content);
}

// A long card reaches its box in pieces; whatever happens first, the box ends up holding
// exactly the card, or exactly what the author made of it.
TEST_F(Cards, ALongCardIsWholeInItsBoxWhateverComesFirst) {
    std::wstring content;
    // Lines of varying length, then a 12000-character paragraph with no line break, so the pieces
    // the box receives cannot all end at line breaks.
    for (int i = 0; content.size() < 40000; ++i)
        content += W("　　第") + std::to_wstring(i) + std::wstring(300 + i % 7 * 40, L'墨') + L"\r\n";
    content += std::wstring(12000, L'字'); // a paragraph far longer than a piece, with no line end
    content += W("\r\n完。");
    const std::wstring other = W("短卡");
    {
        // The braces only scope the first window, which inserts both cards; every case then
        // reopens its own window.
        CardWindow& w = Open();
        SetText(w.编辑框名字, W("长卡"));
        SetText(w.编辑框内容, content);
        Click(hwnd, w.按钮插入);
        SetText(w.编辑框名字, W("短"));
        SetText(w.编辑框内容, other);
        Click(hwnd, w.按钮插入);
    }
    struct Case {
        const char* what;
        std::function<void(CardWindow&)> then;
        std::wstring (*expected)(const std::wstring& content, const std::wstring& other);
    };
    const Case cases[] = {
        {"read at once", [](CardWindow&) {}, [](const std::wstring& c, const std::wstring&) { return c; }},
        {"left to the timer",
         [](CardWindow& w) {
             // cardTextRest holds the part not yet in the box, and pumping until it is empty lets
             // the timer deliver every piece.
             EXPECT_TRUE(PumpUntil([&] { return w.cardTextRest.empty(); }));
             // The view and the caret stay at the top while the rest comes in.
             EXPECT_EQ(SendMessageW(w.编辑框内容, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
             DWORD start = 1, end = 1;
             SendMessageW(w.编辑框内容, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
             EXPECT_EQ(start, 0u);
             EXPECT_EQ(end, 0u);
         },
         [](const std::wstring& c, const std::wstring&) { return c; }},
        {"typed over all of it",
         [](CardWindow& w) {
             // Select-all and a typed x replace whatever has arrived so far; the rest must then
             // not be appended after it.
             SendMessageW(w.编辑框内容, EM_SETSEL, 0, -1);
             SendMessageW(w.编辑框内容, WM_CHAR, L'x', 0);
         },
         [](const std::wstring&, const std::wstring&) { return std::wstring(L"x"); }},
        {"typed at the top", [](CardWindow& w) { SendMessageW(w.编辑框内容, WM_CHAR, L'x', 0); },
         [](const std::wstring& c, const std::wstring&) { return L"x" + c; }},
        {"another card selected",
         [this](CardWindow& w) {
             // Selecting the short card drops the long card's rest, so the box ends up holding the
             // short card alone.
             SelectCard(w, CardKind::Character, 1);
             Pump();
         },
         [](const std::wstring&, const std::wstring& o) { return o; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardWindow& w = Reopen();
        SelectCard(w, CardKind::Character, 0);
        // Checked right after selecting: a card that reached the box whole at once would leave
        // none of the cases exercising the pieces.
        EXPECT_FALSE(w.cardTextRest.empty()); // or this would not test the pieces
        c.then(w);
        EXPECT_EQ(Text(w.编辑框内容), c.expected(content, other));
        // After every case nothing is left waiting, so no later tick can add text to the box.
        EXPECT_TRUE(w.cardTextRest.empty());
    }
}

// Damaged card files: the window lists what it can, a selection shows what decodes, and
// neither an insertion nor closing touches a card that was there before.
TEST_F(Cards, DamagedCardFilesOpenAndLoseNoCard) {
    // Each case writes a damaged character file and notes the raw values at the keys that must
    // survive. It then selects every listed card, inserts one and closes. The noted values must
    // come back byte-identical, and a reopening must list the same cards plus the new one.
    const std::string a = Encoded("甲", "一"), b = Encoded("乙", "二");
    const std::string cards = Gbk("[人物]\r\n"), count = Gbk("[次数]\r\n次数1=");
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> keptKeys; // stored values that must stay as they were
    };
    const Case cases[] = {
        {"count -1", cards + "0=" + a + "\r\n1=" + b + "\r\n" + count + "-1\r\n", {"0", "1"}},
        {"count 0", cards + "0=" + a + "\r\n1=" + b + "\r\n" + count + "0\r\n", {"0", "1"}},
        {"count 2000000000", cards + "0=" + a + "\r\n1=" + b + "\r\n" + count + "2000000000\r\n", {"0", "1"}},
        {"no count, a gap", cards + "0=" + a + "\r\n1=" + b + "\r\n5=" + a + "\r\n", {"0", "1", "5"}},
        {"not hex", cards + "0=ZZ,Q1,!!\r\n1=" + b + "\r\n" + count + "2\r\n", {"0", "1"}},
        {"binary bytes",
         std::string("\x00\xFF\x1A\r\n", 5) + cards + "0=\x01\x02\xFE\r\n1=" + b + "\r\n\xFF\xFE\r\n" + count + "2\r\n",
         {"0", "1"}},
        {"1 MB value", cards + "0=" + std::string(1 << 20, 'A') + "\r\n1=" + b + "\r\n" + count + "2\r\n", {"0", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& file = c.file;
        Put("配置\\人物配置.ini", file);
        std::vector<std::string> before;
        for (const std::string& key : c.keptKeys)
            before.push_back(Stored(CardKind::Character, key));

        CardWindow& w = Open();
        std::vector<std::wstring> listed = Items(w, CardKind::Character);
        // Every case has two keys holding values, and both are listed even when one of them does
        // not decode.
        EXPECT_GE(listed.size(), 2u);
        for (int i = 0; i < static_cast<int>(listed.size()); ++i)
            SelectCard(w, CardKind::Character, i);
        Insert(w, "新", "卡");
        Close();
        for (std::size_t i = 0; i < c.keptKeys.size(); ++i)
            EXPECT_EQ(Stored(CardKind::Character, c.keptKeys[i]), before[i]) << "key " << c.keptKeys[i];

        CardWindow& again = Open();
        std::vector<std::wstring> relisted = Items(again, CardKind::Character);
        ASSERT_EQ(relisted.size(), listed.size() + 1);
        EXPECT_TRUE(std::equal(listed.begin(), listed.end(), relisted.begin()));
        EXPECT_EQ(relisted.back(), W("新"));
        Close();
        // Deleted so that each case starts from its own file alone.
        DeleteFileAt(CardFilePath(dir.path(), CardKind::Character));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Cards, ACardFileThatCannotBeReadIsLeftAlone) {
    Put("配置\\人物配置.ini", Gbk("[人物]\r\n0=") + Encoded("甲", "一") + Gbk("\r\n[次数]\r\n次数1=1\r\n"));
    const std::string before = CardFileBytes(CardKind::Character);
    // Opened with no sharing, so while the handle is held the window can neither read nor write
    // the file.
    HANDLE held = CreateFileW(GbkToWide(CardFilePath(dir.path(), CardKind::Character)).c_str(),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CardWindow& w = Open();
    EXPECT_TRUE(Items(w, CardKind::Character).empty());
    Insert(w, "乙", "二");
    // The failed write shows exactly one box, and the card does not appear in the list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Items(w, CardKind::Character).empty());
    Close();
    CloseHandle(held);
    // Once the handle is closed, the file still holds its original bytes and lists its card again.
    EXPECT_EQ(CardFileBytes(CardKind::Character), before);
    CardWindow& again = Open();
    EXPECT_EQ(Items(again, CardKind::Character), Ws({"甲"}));
}

// The tabs are the skin's, the page with the lists is a container of its own, and opening
// and closing the window over and over, with a tab change each time, leaves nothing behind.
TEST_F(Cards, TheTabsAndTheirPageAreSkinnedAndAHundredOpeningsLeaveNoObjects) {
    CardWindow& first = Open();
    EXPECT_NE(skin::ControlRecordAs<skin::TabControlRecord>(first.选择夹1), nullptr);
    EXPECT_TRUE(IsRegisteredContainer(first.tabPage));
    Close();
    // Counts are taken after one full open and close. They are compared after a hundred more
    // rounds, each moving tab focus and forcing a redraw so that painting work is included.
    const long gdi = GdiObjectsInUse(), user = UserObjectsInUse();
    const size_t records = skin::LiveControlRecords();
    for (int i = 0; i < 100; ++i) {
        hwnd = OpenCardWindow(owner, dir.path());
        ASSERT_NE(hwnd, nullptr);
        HWND tabs = CardWindowFromHwnd(hwnd)->选择夹1;
        UpdateWindow(hwnd);
        SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(1 + i % 2), 0);
        UpdateWindow(hwnd);
        RedrawWindow(tabs, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        DestroyWindow(hwnd);
        hwnd = nullptr;
        // A short pump each round lets destruction messages run before the next opening.
        Pump(5);
    }
    Pump();
    EXPECT_EQ(GdiObjectsInUse(), gdi);
    EXPECT_EQ(UserObjectsInUse(), user);
    EXPECT_EQ(skin::LiveControlRecords(), records);
}

TEST_F(Cards, RightClickOnAListDoesNothing) {
    Put("配置\\人物配置.ini", Gbk("[人物]\r\n0=") + Encoded("甲", "一") + Gbk("\r\n[次数]\r\n次数1=1\r\n"));
    CardWindow& w = Open();
    const std::string before = CardFileBytes(CardKind::Character);
    RECT rc;
    GetWindowRect(w.cardLists[0], &rc);
    // A context-menu message at a point inside the first list changes neither the list, nor the
    // file, nor the boxes.
    SendMessageW(w.cardLists[0], WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.cardLists[0]),
                 MAKELPARAM(rc.left + 5, rc.top + 5));
    Pump();
    EXPECT_EQ(Items(w, CardKind::Character), Ws({"甲"}));
    EXPECT_EQ(CardFileBytes(CardKind::Character), before);
    EXPECT_TRUE(boxes.empty());
}

// Counts every thread window that CardWindowFromHwnd recognises, returning TRUE so the enumeration
// covers them all.
BOOL CALLBACK CountCardWindows(HWND hwnd, LPARAM count) {
    if (CardWindowFromHwnd(hwnd)) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The first click opens a card window owned by the main window, over the main window's folder.
// After minimising, a second click restores that same window rather than opening another.
// Destroying it clears OpenedCardWindow.
TEST_F(MainWindowTest, The信息ButtonOpensOneCardWindowAndBringsItBackLater) {
    MainWindow& w = Open();
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId按钮人物, BN_CLICKED), reinterpret_cast<LPARAM>(w.按钮人物));
    Pump();
    HWND cards = OpenedCardWindow();
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(GetWindow(cards, GW_OWNER), hwnd);
    CardWindow& card = *CardWindowFromHwnd(cards);
    EXPECT_EQ(card.run, dir.path());
    ShowWindow(cards, SW_MINIMIZE);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId按钮人物, BN_CLICKED), reinterpret_cast<LPARAM>(w.按钮人物));
    Pump();
    EXPECT_EQ(OpenedCardWindow(), cards);
    EXPECT_FALSE(IsIconic(cards));
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountCardWindows, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 1);
    DestroyWindow(cards);
    Pump();
    EXPECT_EQ(OpenedCardWindow(), nullptr);
}

} // namespace
} // namespace moban::test
