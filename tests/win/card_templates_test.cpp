// Card templates from the menu "格式" and the template bar, the template editor, the
// bar's docking and background, and the random names beside the card editor.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <set>
#include <string>

#include "services/resource_ids.h"
#include "skin/resources_win.h"
#include "base/files.h"
#include "card_window_fixture.h"
#include "cards/card_template.h"
#include "cards/name_generator.h"
#include "cards/template_bar_win.h"
#include "cards/template_editor_win.h"
#include "services/app_messages_win.h"

namespace moban::test {
namespace {

class Templates : public CardWindowTest {
protected:
    // Carries the editors already seen into the enumeration callback and brings the first new one
    // back out.
    struct Finder {
        const std::vector<HWND>* known;
        HWND found;
    };
    // Returns FALSE to stop EnumThreadWindows at the first template editor not yet in known; every
    // other window lets the enumeration go on.
    static BOOL CALLBACK FindNewEditor(HWND hwnd, LPARAM param) {
        auto* f = reinterpret_cast<Finder*>(param);
        if (TemplateEditorFromHwnd(hwnd) && std::find(f->known->begin(), f->known->end(), hwnd) == f->known->end()) {
            f->found = hwnd;
            return FALSE;
        }
        return TRUE;
    }
    // The editor the last "编辑格式" opened.
    TemplateEditor& NewEditor() {
        Finder f{&editors, nullptr};
        // Only the test thread's top-level windows are searched. Editors returned earlier are
        // skipped, so a second "编辑格式" yields the newly opened one.
        EnumThreadWindows(GetCurrentThreadId(), FindNewEditor, reinterpret_cast<LPARAM>(&f));
        EXPECT_NE(f.found, nullptr);
        // Recorded before returning, so TearDown destroys it and the next search passes over it.
        editors.push_back(f.found);
        return *TemplateEditorFromHwnd(f.found);
    }
    void StoreTemplate(CardKind kind, const char* textUtf8) {
        // The folder is made first because a fresh dir has no 配置 folder until a card window opens,
        // and tests store templates before Open.
        CreateDirectoryPath(dir.Sub("配置"));
        IniWriteString(TemplateFilePath(dir.path()), TemplateSection(kind), TemplateKey(kind),
                       CardCodec::Encode(Gbk(textUtf8)));
    }
    std::string StoredTemplate(CardKind kind) const {
        return IniReadString(TemplateFilePath(dir.path()), TemplateSection(kind), TemplateKey(kind), "<none>");
    }
    TemplateBar& Bar(CardWindow& w) { return *TemplateBarFromHwnd(w.templateBar); }
};

// The editor looks at the shown tab only when 确定 is pressed. The tab is switched after the editor
// opens, yet the prop template is written while the character template keeps its old value.
TEST_F(Templates, TheEditorStoresIntoTheTabShownWhen确定IsPressed) {
    StoreTemplate(CardKind::Character, "旧格式");
    CardWindow& w = Open();
    Menu(hwnd, kId菜单编辑格式);
    TemplateEditor& e = NewEditor();
    EXPECT_EQ(GetWindow(e.hwnd, GW_OWNER), nullptr);
    EXPECT_EQ(Text(e.编辑框1), L""); // the stored template is not shown
    RECT wr;
    GetWindowRect(e.hwnd, &wr);
    EXPECT_EQ(wr.right - wr.left, 357);
    EXPECT_EQ(wr.bottom - wr.top, 280);
    EXPECT_EQ(Text(e.按钮1), W("确定"));
    SetText(e.编辑框1, W("名称：\r\n来历：\r\n"));
    ShowTab(w, CardKind::Prop); // after the editor opened
    Click(e.hwnd, e.按钮1);
    EXPECT_EQ(StoredTemplate(CardKind::Prop), CardCodec::Encode(Gbk("名称：\r\n来历：\r\n")));
    EXPECT_EQ(StoredTemplate(CardKind::Character), CardCodec::Encode(Gbk("旧格式")));
    EXPECT_EQ(StoredTemplate(CardKind::Backup), "<none>");
    // The handle is copied because e refers to the editor's object, which goes away once the pump
    // lets the close run.
    HWND editor = e.hwnd;
    Pump();
    EXPECT_FALSE(IsWindow(editor));

    Click(w.templateBar, Bar(w).按钮1); // the bar's "编辑格式" opens one too
    TemplateEditor& second = NewEditor();
    SetText(second.编辑框1, W("备注格式"));
    ShowTab(w, CardKind::Backup);
    Click(second.hwnd, second.按钮1);
    EXPECT_EQ(StoredTemplate(CardKind::Backup), CardCodec::Encode(Gbk("备注格式")));
    // Neither store raised a box, so boxes stays empty throughout.
    EXPECT_TRUE(boxes.empty());
}

// With the card window destroyed first, 确定 shows one box, writes no template file, and leaves the
// editor open holding its text.
TEST_F(Templates, WithTheCardWindowGoneTheEditorStoresNothingAndSaysWhy) {
    Open();
    Menu(hwnd, kId菜单编辑格式);
    TemplateEditor& e = NewEditor();
    SetText(e.编辑框1, W("人物格式"));
    Close();
    Click(e.hwnd, e.按钮1);
    Pump();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("信息窗口"), std::string::npos);
    EXPECT_EQ(Read("配置\\格式配置.ini"), "<missing>");
    ASSERT_TRUE(IsWindow(e.hwnd)); // the text stays for a later "确定"
    EXPECT_EQ(Text(e.编辑框1), W("人物格式"));
}

TEST_F(Templates, ApplyingAsksFirstAndPoursTheTemplateOfTheTabShown) {
    StoreTemplate(CardKind::Character, "性别：\r\n年龄：");
    StoreTemplate(CardKind::Prop, "道具格式");
    CardWindow& w = Open();
    Insert(w, "甲", "一");
    SelectCard(w, CardKind::Character, 0);
    SetText(w.编辑框内容, W("一改"));

    // With IDCANCEL the template still replaces the content box and the name is kept; only the
    // edit is not written, so key 0 keeps its old content.
    answer = IDCANCEL; // declining only skips storing the card
    Menu(hwnd, kId菜单人物格式);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "信息：");
    EXPECT_EQ(boxes[0].text, "是否保存在应用格式！");
    EXPECT_EQ(Text(w.编辑框内容), W("性别：\r\n年龄："));
    EXPECT_EQ(Text(w.编辑框名字), W("甲"));
    EXPECT_EQ(Stored(CardKind::Character, "0"), Encoded("甲", "一"));

    answer = IDOK; // the prop template on the 人物 tab: the card is stored, the box kept
    SetText(w.编辑框内容, W("一改再改"));
    // 按钮3 applies the prop template even though the 人物 tab is shown; the second box is the
    // question, and with IDOK the edited card reaches key 0.
    Click(w.templateBar, Bar(w).按钮3);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Stored(CardKind::Character, "0"), Encoded("甲", "一改再改"));
    EXPECT_EQ(Text(w.编辑框内容), W("一改再改"));

    // With answer still IDOK, the character template replaces the box, and the stored card,
    // already saved, stays as it was.
    Click(w.templateBar, Bar(w).按钮2);
    EXPECT_EQ(Text(w.编辑框内容), W("性别：\r\n年龄："));
    EXPECT_EQ(Stored(CardKind::Character, "0"), Encoded("甲", "一改再改"));
}

// The third tab's template comes from both 按钮4 and the 备份格式 menu item. A prop template stored
// empty and a character template never written both leave the box empty. Each of the four
// applications asks once, which gives four boxes.
TEST_F(Templates, AnEmptyOrMissingTemplateClearsTheBoxAndBothThirdTabCommandsApplyOne) {
    StoreTemplate(CardKind::Backup, "时间：\r\n地点：");
    StoreTemplate(CardKind::Prop, "");
    CardWindow& w = Open();
    answer = IDCANCEL;
    ShowTab(w, CardKind::Backup);
    Click(w.templateBar, Bar(w).按钮4);
    EXPECT_EQ(Text(w.编辑框内容), W("时间：\r\n地点："));
    SetText(w.编辑框内容, W("别的"));
    Menu(hwnd, kId菜单备份格式);
    EXPECT_EQ(Text(w.编辑框内容), W("时间：\r\n地点："));
    ShowTab(w, CardKind::Prop);
    Menu(hwnd, kId菜单道具格式);
    EXPECT_EQ(Text(w.编辑框内容), L"");
    SetText(w.编辑框内容, W("别的"));
    ShowTab(w, CardKind::Character); // never written: the empty text
    Menu(hwnd, kId菜单人物格式);
    EXPECT_EQ(Text(w.编辑框内容), L"");
    EXPECT_EQ(boxes.size(), 4u);
}

// Without a template file the question is still asked, the box keeps its text, and no template
// file is created.
TEST_F(Templates, WithoutTheTemplateFileOnlyTheQuestionIsAsked) {
    CardWindow& w = Open();
    answer = IDCANCEL;
    SetText(w.编辑框内容, W("正在写"));
    Menu(hwnd, kId菜单人物格式);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Text(w.编辑框内容), W("正在写"));
    EXPECT_EQ(Read("配置\\格式配置.ini"), "<missing>");
}

// With IDOK but no card selected, storing fails with a second box that mentions 选中. The template
// is not poured in and no card file is created.
TEST_F(Templates, StoringWithNoCardSelectedKeepsTheTextFromTheTemplate) {
    StoreTemplate(CardKind::Character, "格式");
    CardWindow& w = Open();
    SetText(w.编辑框名字, W("新人"));
    SetText(w.编辑框内容, W("还没插入的卡片"));
    answer = IDOK;
    Menu(hwnd, kId菜单人物格式);
    ASSERT_EQ(boxes.size(), 2u); // the question, then: select a card first
    EXPECT_NE(boxes[1].text.find("选中"), std::string::npos);
    EXPECT_EQ(Text(w.编辑框内容), W("还没插入的卡片"));
    EXPECT_EQ(Read("配置\\人物配置.ini"), "<missing>");
}

// The bar is owned by the card window, gets no frame or title from the skin, and sits against the
// card window's bottom edge, left-aligned with it.
TEST_F(Templates, TheBarDocksUnderTheCardWindowAndFollowsIt) {
    CardWindow& w = Open();
    TemplateBar& bar = Bar(w);
    EXPECT_EQ(GetWindow(bar.hwnd, GW_OWNER), hwnd);
    EXPECT_TRUE(IsWindowVisible(bar.hwnd));
    ASSERT_TRUE(SkinOptionsOf(bar.hwnd));
    EXPECT_EQ(SkinOptionsOf(bar.hwnd)->framed, 0);
    EXPECT_EQ(SkinOptionsOf(bar.hwnd)->showTitle, 0);
    RECT br, cr;
    GetWindowRect(bar.hwnd, &br);
    EXPECT_EQ(br.right - br.left, 714);
    EXPECT_EQ(br.bottom - br.top, 39);
    struct Button {
        HWND button;
        const char* text;
        int x;
    } buttons[] = {{bar.按钮1, "编辑格式", 16},
                   {bar.按钮2, "人物格式", 189},
                   {bar.按钮3, "道具格式", 362},
                   {bar.按钮4, "信息格式", 536}};
    for (const Button& b : buttons) {
        RECT rc;
        GetWindowRect(b.button, &rc);
        // Mapping from the screen to the bar gives each button's place in the bar's client
        // coordinates, which the table below checks.
        MapWindowPoints(nullptr, bar.hwnd, reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_EQ(Text(b.button), W(b.text));
        EXPECT_EQ(rc.left, b.x);
        EXPECT_EQ(rc.top, 8);
        EXPECT_EQ(rc.right - rc.left, 152);
        EXPECT_EQ(rc.bottom - rc.top, 24);
    }
    GetWindowRect(hwnd, &cr);
    EXPECT_EQ(br.left, cr.left);
    EXPECT_EQ(br.top, cr.bottom);

    SetWindowPos(hwnd, nullptr, 120, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The dock timer's tick is sent directly rather than waited for; once it runs, the bar again
    // sits under the moved window.
    SendMessageW(bar.hwnd, WM_TIMER, kTemplateBarDockTimer, 0); // 时钟1's tick
    GetWindowRect(hwnd, &cr);
    GetWindowRect(bar.hwnd, &br);
    EXPECT_EQ(br.left, cr.left);
    EXPECT_EQ(br.top, cr.bottom);
    // Copied before Close because bar refers into the card window being destroyed.
    HWND barHwnd = bar.hwnd;
    Close();
    EXPECT_FALSE(IsWindow(barHwnd)); // it lives as long as the card window
}

TEST_F(Templates, TheBarCarriesTheChosenBackgroundAsItsOwnPicture) {
    ASSERT_FALSE(LoadResourceBytes(IDR_SPLASH_JPG).empty());
    Put("配置\\beijing.jpg", LoadResourceBytes(IDR_SPLASH_JPG));
    // The skin keeps the picture prepared for its mode, so the kinds are told apart by
    // what the bar was given: nothing, the dropped picture, or the built-in one.
    const char* kinds[] = {"1", "2", "7", nullptr};
    // Each pass writes color.ini with the a1 value, or an empty file for the last one, opens a
    // fresh card window, and records the background bytes handed to the bar.
    std::vector<std::string> given;
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind ? kind : "none");
        Put("配置\\color.ini", kind ? std::string("[a]\r\na1=") + kind + "\r\n" : std::string());
        CardWindow& w = Open();
        given.push_back(WindowBackgroundOf(w.templateBar));
        Close();
    }
    EXPECT_TRUE(given[0].empty()); // a plain colour: no picture of its own
    EXPECT_FALSE(given[1].empty());
    EXPECT_FALSE(given[2].empty());
    EXPECT_FALSE(given[3].empty()); // any other kind, or none: the built-in picture
    EXPECT_NE(given[1], given[2]);  // the dropped picture, not the built-in one
    EXPECT_NE(given[1], given[3]);
}

std::wstring GivenName(const std::wstring& name, std::size_t surnameLength) {
    // Clamping the start to the name's size yields an empty given name instead of letting substr
    // throw when the surname length is longer than the name.
    return name.substr(std::min(surnameLength, name.size()));
}

// Every given-name character is a GB2312 character of rows and columns 16 to 58.
bool CommonHanzi(const std::wstring& given) {
    GbkString bytes = WideToGbk(given);
    // Any character that does not convert to exactly two bytes breaks the two-per-character count,
    // and the check fails before the byte ranges are looked at.
    if (bytes.size() != 2 * given.size()) return false;
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return b >= 0xB0 && b <= 0xDA;
    });
}

TEST_F(Templates, EveryClickGivesAHundredNamesOfTheRightShape) {
    CardWindow& w = Open();
    const std::wstring surnames = GbkToWide(SURNAMES.bytes());
    struct Case {
        const wchar_t* surname;
        std::size_t surnameLength;
    } cases[] = {{L"", 1}, {L"欧阳", 2}, {L"  ", 2}};
    std::vector<std::wstring> previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "surname of " << c.surnameLength);
        SetText(w.编辑框姓氏, c.surname);
        Click(hwnd, w.按钮人名);
        std::vector<std::wstring> names = Items(w.列表框人名);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(kNamesPerClick));
        // Each click must produce a different list from the previous one. On the first pass
        // previous is empty, so the check always holds there.
        EXPECT_NE(names, previous);
        std::set<std::size_t> lengths;
        for (const std::wstring& name : names) {
            ASSERT_TRUE(name.size() == c.surnameLength + 1 || name.size() == c.surnameLength + 2) << name.size();
            lengths.insert(name.size());
            // A fixed surname must be the exact prefix; otherwise the first character must come
            // from SURNAMES.
            if (*c.surname) EXPECT_EQ(name.substr(0, c.surnameLength), c.surname);
            else EXPECT_NE(surnames.find(name[0]), std::wstring::npos);
            EXPECT_TRUE(CommonHanzi(GivenName(name, c.surnameLength)));
        }
        EXPECT_EQ(lengths.size(), 2u); // one and two given characters both come up in 100
        previous = names;
    }
}

// A selection-change command on item 37 shows no box. The double-click command then places exactly
// that item on the clipboard as Unicode text.
TEST_F(Templates, ADoubleClickPutsExactlyTheNameOnTheClipboard) {
    CardWindow& w = Open();
    Click(hwnd, w.按钮人名);
    std::vector<std::wstring> names = Items(w.列表框人名);
    ASSERT_EQ(names.size(), 100u);
    SendMessageW(w.列表框人名, LB_SETCURSEL, 37, 0);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId列表框人名, LBN_SELCHANGE), reinterpret_cast<LPARAM>(w.列表框人名));
    EXPECT_TRUE(boxes.empty()); // a single click does nothing
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kId列表框人名, LBN_DBLCLK), reinterpret_cast<LPARAM>(w.列表框人名));
    ASSERT_TRUE(OpenClipboard(hwnd));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::wstring copied = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"<none>";
    if (data) GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(copied, names[37]);

    // The copy also shows the balloon. Its text is read back with TTM_GETTEXTW for tool id 1 on
    // the card window, into a 64-character buffer.
    EXPECT_TRUE(IsWindowVisible(w.气球提示框1));
    wchar_t text[64] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd;
    tool.uId = 1;
    tool.lpszText = text;
    SendMessageW(w.气球提示框1, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), W("复制成功！"));
    // Sending the copy-balloon timer's tick directly hides the balloon without waiting for the
    // timer.
    SendMessageW(hwnd, WM_TIMER, kCopyBalloonTimer, 0);
    EXPECT_FALSE(IsWindowVisible(w.气球提示框1));
}

} // namespace
} // namespace moban::test
