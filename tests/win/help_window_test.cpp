/*
 * Tests the help window, the About box and the sponsor prompt with every message box intercepted.
 * BoxRecorder swaps the message-box call for a recorder that answers OK, and OwnerWindow supplies
 * a hidden parent for the windows under test. WindowsOwnedBy, PumpPending and TextOf inspect what
 * the code leaves behind. In each test the recorder must exist before the call under test, and its
 * destructor drops the responder when the test ends.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "services/message_box_win.h"
#include "support/temp_dir.h"
#include "tools/about_win.h"
#include "tools/help_window_win.h"

namespace moban {
namespace {

// One recorded message box, holding the caption, text and style flags exactly as the code under
// test passed them.
struct Box {
    std::string caption, text;
    UINT style;
};

// Records every message box instead of showing it, answering OK.
class BoxRecorder {
public:
    // The lambda captures this, so the responder must be cleared before the recorder dies. onBox
    // runs after the box is stored and before IDOK is returned, which lets a test tell what the
    // code did before and after the box closed.
    BoxRecorder() {
        SetMessageBoxResponder([this](const std::string& caption, const std::string& text, UINT style) {
            boxes.push_back({caption, text, style});
            if (onBox) onBox();
            return IDOK;
        });
    }
    // Resetting the responder here keeps a later box from calling into this destroyed object.
    ~BoxRecorder() { SetMessageBoxResponder(nullptr); }
    std::vector<Box> boxes;
    std::function<void()> onBox;
};

// A window without WS_VISIBLE, used only as the owner of the windows under test; a failed creation
// is not checked, so hwnd may be null.
class OwnerWindow {
public:
    OwnerWindow() {
        hwnd = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    ~OwnerWindow() { DestroyWindow(hwnd); }
    HWND hwnd;
};

// EnumThreadWindows visits only this thread's top-level windows. The captureless lambda converts
// to an enumeration callback, so the owner and output list travel through LPARAM as a pair;
// returning TRUE keeps the walk going.
std::vector<HWND> WindowsOwnedBy(HWND owner) {
    std::vector<HWND> found;
    auto collect = [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* list = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(lp);
        if (GetWindow(hwnd, GW_OWNER) == list->first) list->second->push_back(hwnd);
        return TRUE;
    };
    std::pair<HWND, std::vector<HWND>*> args{owner, &found};
    EnumThreadWindows(GetCurrentThreadId(), collect, reinterpret_cast<LPARAM>(&args));
    return found;
}

// Dispatches only what is already queued and returns as soon as the queue is empty, without
// waiting for more.
void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// One extra character leaves room for the terminator, then the string is cut to the count actually
// copied: "abc" gives a buffer of 4, GetWindowTextW returns 3, and the result has size 3.
std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// An empty run folder has no help document, so the call must return null and show exactly one box,
// with no window left owned by the owner.
TEST(HelpWindow, MissingDocumentGivesTheMessageAndNoWindow) {
    test::TempDir run;
    OwnerWindow owner;
    BoxRecorder boxes;
    EXPECT_EQ(OpenHelp(owner.hwnd, run.path()), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "提示");
    EXPECT_EQ(boxes.boxes[0].text, "帮助文件不存在！");
    // MB_OK is zero, so masking both the button and icon bits requires a plain OK box with no
    // icon.
    EXPECT_EQ(boxes.boxes[0].style & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_OK));
    EXPECT_TRUE(WindowsOwnedBy(owner.hwnd).empty());
}

TEST(HelpWindow, OpensOwnedWindowShowingTheDocumentOrANotice) {
    // A folder name with Chinese characters, as an author's program folder may have.
    test::TempDir temp;
    // The folder name is non-ASCII, so the path has to survive the GBK-to-wide conversion; the
    // file is a minimal MHTML with one HTML part.
    GbkString run = temp.Sub("青灯墨伴");
    test::PutFile(run + Gbk("\\帮助.mht"),
                  "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
                  "Content-Type: text/html; charset=\"utf-8\"\r\nContent-Location: file:///C:/help.html\r\n\r\n"
                  "<html><body>help</body></html>\r\n--b--\r\n");
    OwnerWindow owner;
    BoxRecorder boxes;
    HWND help = OpenHelp(owner.hwnd, run);
    ASSERT_NE(help, nullptr);
    // Lets the messages queued by creation run before the window's state is checked.
    PumpPending();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(GetWindow(help, GW_OWNER), owner.hwnd);
    EXPECT_TRUE(IsWindowVisible(help));
    EXPECT_EQ(GetWindowTextLengthW(help), 0);
    RECT rect;
    GetWindowRect(help, &rect);
    // GetWindowRect measures the outer size, frame included.
    EXPECT_EQ(rect.right - rect.left, 783);
    EXPECT_EQ(rect.bottom - rect.top, 561);

    // The notice child exists only when no browser control could be made; otherwise the first
    // child is taken to be the browser and must fill most of the width.
    HWND notice = GetDlgItem(help, kHelpNoticeId);
    if (notice) {
        // No browser on this system: the author is told where the document is.
        EXPECT_NE(TextOf(notice).find(GbkToWide(run + Gbk("\\帮助.mht"))), std::wstring::npos);
    } else {
        HWND browser = GetWindow(help, GW_CHILD);
        ASSERT_NE(browser, nullptr) << "neither the browser control nor the notice";
        RECT area;
        GetWindowRect(browser, &area);
        EXPECT_GT(area.right - area.left, 700);
    }
    // Destruction is pumped before IsWindow is checked, so the handle must be invalid by then.
    DestroyWindow(help);
    PumpPending();
    EXPECT_FALSE(IsWindow(help));
}

TEST(AboutAndSponsor, AboutShowsSevenContactLines) {
    OwnerWindow owner;
    BoxRecorder boxes;
    ShowAbout(owner.hwnd);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "关于");
    EXPECT_EQ(boxes.boxes[0].style & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    const std::string& text = boxes.boxes[0].text;
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits on CRLF only, so "a\r\nb" gives "a" and "b", and the text after the last CRLF becomes
    // the final line.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    ASSERT_EQ(lines.size(), 7u);
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.empty());
        // A lone CR or LF left inside a line means the text used a line break other than CRLF.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF in: " << line;
    }
}

// Two cases: a set account and URL open the page, and empty ones show a placeholder and open
// nothing.
TEST(AboutAndSponsor, SponsorShowsTheAccountAndOpensThePageOnlyAfterTheBox) {
    struct Case {
        std::string account, url, expectedText;
        bool opens;
    };
    for (const Case& c : {Case{"13800000000", "https://pay.example/send", "支付宝账号：13800000000", true},
                          Case{"", "", "支付宝账号：（未设置）", false}}) {
        SCOPED_TRACE(c.expectedText);
        OwnerWindow owner;
        BoxRecorder boxes;
        bool boxClosed = false;
        // boxClosed turns true when the recorder stores the box, so openedAfterBox shows whether
        // the opener ran only after the box.
        boxes.onBox = [&] { boxClosed = true; };
        std::vector<std::wstring> opened;
        bool openedAfterBox = false;
        // The third field is the page opener; here it records each URL instead of opening it.
        Sponsor(owner.hwnd, SponsorSettings{c.account, c.url, [&](const std::wstring& url) {
                                                opened.push_back(url);
                                                openedAfterBox = boxClosed;
                                            }});
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "提示");
        EXPECT_EQ(boxes.boxes[0].text, c.expectedText);
        if (c.opens) {
            EXPECT_EQ(opened, std::vector<std::wstring>{Utf8ToWide(c.url)});
            EXPECT_TRUE(openedAfterBox);
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
}

// The built-in settings must equal the build's macros and carry a set opener.
TEST(AboutAndSponsor, BuiltInSettingsComeFromTheBuild) {
    SponsorSettings settings = BuiltInSponsorSettings();
    EXPECT_EQ(settings.account, MOBAN_SPONSOR_ACCOUNT);
    EXPECT_EQ(settings.url, MOBAN_SPONSOR_URL);
    EXPECT_TRUE(settings.openPage);
}

} // namespace
} // namespace moban
