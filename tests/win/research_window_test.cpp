// The research window with the browser's events driven directly.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "main_window_fixture.h"
#include "skin/skin_api_win.h"
#include "tools/research_window_win.h"

namespace moban::test {
namespace {

// Sized for the reported length plus the terminator, then cut to the count GetWindowTextW actually
// copied, so the terminator never stays in the string.
std::wstring WindowText(HWND control) {
    std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(GetWindowTextW(control, s.data(), static_cast<int>(s.size()))));
    return s;
}

// Each test opens its own research window on about:blank with no owner. TearDown destroys it
// unless a test already did, then pumps so its last messages are handled before the next test.
class ResearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = OpenResearchWindow(nullptr, L"about:blank");
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        Pump();
    }
    HWND Item(int id) const { return GetDlgItem(window, id); }
    std::wstring TextOf(int id) const { return WindowText(Item(id)); }
    // Turns the control's screen rectangle into the window's client coordinates; a RECT is two
    // POINTs, hence the count of 2.
    RECT Place(int id) const {
        RECT r;
        GetWindowRect(Item(id), &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Zero while the history list is folded away, and 120 once it is open.
    int HistoryHeight() const {
        RECT r = Place(kIdResearch列表框1);
        return r.bottom - r.top;
    }
    std::vector<std::wstring> History() const {
        std::vector<std::wstring> items;
        const int n = static_cast<int>(SendMessageW(Item(kIdResearch列表框1), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t text[512];
            SendMessageW(Item(kIdResearch列表框1), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    // Sends the WM_COMMAND a button sends its parent on a click, with no mouse input.
    void Click(int id) const {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    // Client rectangles start at 0, so right is the width.
    int ClientWidth() const {
        RECT c;
        GetClientRect(window, &c);
        return c.right;
    }
    HWND window = nullptr;
};

TEST_F(ResearchWindowTest, OpensWithItsControlsLaidOutAndTheClockGoing) {
    RECT wr;
    GetWindowRect(window, &wr);
    // 757 by 414 is the outer size, frame included.
    EXPECT_EQ(wr.right - wr.left, 757);
    EXPECT_EQ(wr.bottom - wr.top, 414);
    EXPECT_EQ(WindowText(window), Utf8ToWide("搜索"));
    EXPECT_TRUE(SkinOptionsOf(window).has_value());
    EXPECT_EQ(TextOf(kIdResearch编辑框1), L"http://");
    EXPECT_EQ(TextOf(kIdResearch按钮1), Utf8ToWide("记录"));
    EXPECT_EQ(History(), std::vector<std::wstring>{Utf8ToWide("历史记录")});
    EXPECT_EQ(HistoryHeight(), 0);
    EXPECT_EQ(ResearchNavigations(window), std::vector<std::wstring>{L"about:blank"});
    const int width = ClientWidth();
    // These controls are placed from the right edge. With a client width of 741, the clock would
    // start at 541, the address box would be 591 wide, and the button would start at 661.
    EXPECT_EQ(Place(kIdResearch透明标签3).left, width - 200);
    EXPECT_EQ(Place(kIdResearch编辑框1).right - Place(kIdResearch编辑框1).left, width - 150);
    EXPECT_EQ(Place(kIdResearch按钮1).left, width - 80);
    EXPECT_GT(Place(kIdResearch按钮1).left, Place(kIdResearch编辑框1).right);
    // The clock shows the date from the start; later ticks keep it the date.
    const std::wstring year = std::to_wstring([] {
                                  SYSTEMTIME now;
                                  GetLocalTime(&now);
                                  return now.wYear;
                              }()) +
                              Utf8ToWide("年");
    EXPECT_EQ(TextOf(kIdResearch透明标签3).rfind(year, 0), 0u) << TextOf(kIdResearch透明标签3);
    // The label is cleared so that the tick alone has to put the date back.
    SetWindowTextW(Item(kIdResearch透明标签3), L"");
    OnResearchClockTick(window);
    EXPECT_EQ(TextOf(kIdResearch透明标签3).rfind(year, 0), 0u);
    // Without an HTML engine, the page area holds a notice that names the address.
    if (!ResearchHasBrowser(window)) {
        // No HTML engine here: a plain notice stands where the page would be.
        EXPECT_NE(WindowText(Item(kIdResearchNotice)).find(L"about:blank"), std::wstring::npos);
    }

    // A size change moves the clock to 300 from the right edge and the button to 80.
    SetWindowPos(window, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // After a resize, the clock sits 300 from the right instead of 200.
    EXPECT_EQ(Place(kIdResearch透明标签3).left, ClientWidth() - 300);
    EXPECT_EQ(Place(kIdResearch按钮1).left, ClientWidth() - 80);
    RECT client;
    GetClientRect(window, &client);
    // The status label's top sits its height of 16 plus a 5 gap above the client bottom.
    EXPECT_EQ(Place(kIdResearch透明标签2).top, client.bottom - 16 - 5);
}

// A page already in the list is not added again, so visiting a, b, b, a leaves a then b under the
// heading. The address box and status follow the last completed page.
TEST_F(ResearchWindowTest, HistoryKeepsFirstVisitsAndStatusFollowsLoading) {
    OnResearchLoadingStarted(window);
    EXPECT_EQ(TextOf(kIdResearch透明标签2), Utf8ToWide("正在载入中！"));
    for (const wchar_t* page : {L"http://a/", L"http://b/", L"http://b/", L"http://a/"})
        OnResearchDocumentComplete(window, page);
    EXPECT_EQ(TextOf(kIdResearch透明标签2), Utf8ToWide("载入完毕！"));
    EXPECT_EQ(TextOf(kIdResearch编辑框1), L"http://a/");
    const std::vector<std::wstring> want = {Utf8ToWide("历史记录"), L"http://a/", L"http://b/"};
    EXPECT_EQ(History(), want);
    // An address GBK lacks characters for keeps them.
    OnResearchDocumentComplete(window, L"http://c/\U00020000");
    EXPECT_EQ(History().back(), L"http://c/\U00020000");
}

TEST_F(ResearchWindowTest, RecordButtonOpensTheListAndAPressInThePageClosesIt) {
    // The record button only opens the list, so a second click leaves it at 120.
    Click(kIdResearch按钮1);
    EXPECT_EQ(HistoryHeight(), 120);
    Click(kIdResearch按钮1);
    EXPECT_EQ(HistoryHeight(), 120);
    RECT list = Place(kIdResearch列表框1);
    RECT address = Place(kIdResearch编辑框1);
    // The list hangs one pixel under the address box, with the left edges aligned.
    EXPECT_EQ(list.top, address.bottom + 1);
    EXPECT_EQ(list.left, address.left);
    // A press in the open list is no press in the page under it.
    SendMessageW(window, WM_PARENTNOTIFY, WM_LBUTTONDOWN, MAKELPARAM(list.left + 5, list.top + 5));
    EXPECT_EQ(HistoryHeight(), 120);
    // A press in the page's area, as the page's windows report it to their parents.
    SendMessageW(window, WM_PARENTNOTIFY, WM_LBUTTONDOWN, MAKELPARAM(list.right + 50, 300));
    EXPECT_EQ(HistoryHeight(), 0);
}

TEST_F(ResearchWindowTest, DoubleClickOnAHistoryItemNavigatesAfterAMoment) {
    OnResearchDocumentComplete(window, L"http://a/");
    Click(kIdResearch按钮1);
    HWND list = Item(kIdResearch列表框1);
    // Index 0 is the heading item, so its text is what goes to the address box and is navigated
    // to.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdResearch列表框1, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(TextOf(kIdResearch编辑框1), Utf8ToWide("历史记录"));
    EXPECT_EQ(HistoryHeight(), 0);
    // Right after the double click, only the opening about:blank navigation exists; the new one
    // waits for a timer.
    EXPECT_EQ(ResearchNavigations(window).size(), 1u) << "not before the pause";
    // Pumps for up to 3 s for the delayed navigation.
    EXPECT_TRUE(PumpUntil([&] { return ResearchNavigations(window).size() == 2; }, 3000));
    EXPECT_EQ(ResearchNavigations(window).back(), Utf8ToWide("历史记录"));
    EXPECT_EQ(GetFocus(), Item(kIdResearch编辑框1));
}

TEST_F(ResearchWindowTest, EnterNavigatesAndNewWindowsStayInThisOne) {
    SetWindowTextW(Item(kIdResearch编辑框1), L"http://typed/");
    // Enter in the address box navigates to its text; any other key, here A, does not.
    SendMessageW(Item(kIdResearch编辑框1), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(ResearchNavigations(window).back(), L"http://typed/");
    SendMessageW(Item(kIdResearch编辑框1), WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(ResearchNavigations(window).size(), 2u);

    // Each request returns true, so no new window opens, and a web address is opened in this one.
    EXPECT_TRUE(OnResearchNewWindowRequested(window, L"https://link/"));
    EXPECT_EQ(ResearchNavigations(window).back(), L"https://link/");
    // A status line that is no web address (a script, a message) is not followed.
    EXPECT_TRUE(OnResearchNewWindowRequested(window, L"javascript:alert(1)"));
    EXPECT_TRUE(OnResearchNewWindowRequested(window, L""));
    // The three are about:blank, the typed address and the link. The script text and the empty
    // text added nothing.
    EXPECT_EQ(ResearchNavigations(window).size(), 3u);
}

} // namespace
} // namespace moban::test
