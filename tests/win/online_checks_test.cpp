// The start-up checks against a server on 127.0.0.1 that this test starts.
#include "support/local_http_server_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "main_window_fixture.h"
#include "services/online_checks_win.h"

namespace moban::test {
namespace {

// The notice is whatever stands between this marker and kNoticeEnd. Both markers are plain UTF-8
// here, unlike the GBK download page, and the notice reaches the sink byte for byte.
const std::string kNoticeStart =
    "提示信息</h2>  </div>  <div id=content class=\"content mod-cs-content text-content clearfix\"> <p>";
const std::string kNoticeEnd = "</p> </div>";
// This is the version the program shows. The download check offers the page only when the page
// announces a different version.
const char kShownVersion[] = "青灯墨伴 v1.7 测试版";
const char kTitleEnd[] = "免费下载";

// Builds a GBK page title with the announced version between the bar and kTitleEnd.
// DownloadPage(kShownVersion) announces the version already shown, and DownloadPage("") announces
// none.
std::string DownloadPage(const char* versionUtf8) {
    return Gbk("<title>青灯墨伴|") + Gbk(versionUtf8) + Gbk("免费下载_软件站</title>");
}

class OnlineChecks : public ::testing::Test {
protected:
    // Every case talks to this local server, so a server that failed to start stops the test here
    // instead of showing up as a string of network failures.
    void SetUp() override { ASSERT_TRUE(server.Started()); }

    // An empty path leaves that address unset, so its check sends no request. The 1000 ms read
    // time-out keeps each Stall case to about a second.
    OnlineCheckSettings Settings(const std::string& usage, const std::string& download, const std::string& notice) {
        OnlineCheckSettings s;
        if (!usage.empty()) s.usageUrl = server.Url(usage);
        if (!download.empty()) s.downloadUrl = server.Url(download);
        if (!notice.empty()) s.noticeUrl = server.Url(notice);
        s.titleEnd = Gbk(kTitleEnd);
        s.shownVersion = Gbk(kShownVersion);
        // Reports a connection, so the checks really go out to the local server.
        s.connected = [] { return true; };
        s.limits.timeoutMs = 1000;
        return s;
    }
    // The callbacks capture this and append, so a test can count calls as well as read their text.
    // The sink must not outlive the fixture.
    OnlineCheckSink Recorder() {
        OnlineCheckSink sink;
        sink.usage = [this](const std::wstring& text) { usage.push_back(text); };
        sink.newVersion = [this](const std::wstring& url) { offered.push_back(url); };
        sink.notice = [this](const std::string& text) { notices.push_back(text); };
        return sink;
    }

    LocalHttpServer server;
    std::vector<std::wstring> usage;
    std::vector<std::wstring> offered;
    std::vector<std::string> notices;
};

// Every failure, down to a server that never answers, still sets the label once, with nothing
// after the colon. The first case shows that every digit after the word is taken: 1234 and then 5
// give 12345.
TEST_F(OnlineChecks, UsageCounterFromTheDigitsAfterTheWord) {
    const struct {
        const char* what;
        HttpAnswer answer;
        const char* want;
    } cases[] = {
        {"a counter", {HttpAnswer::Page, 200, "<p>阅读 浏览(1234) 评论(5)</p>"}, "使用次数：12345"},
        {"percent escapes", {HttpAnswer::Page, 200, "%E6%B5%8F%E8%A7%88(42)"}, "使用次数：42"},
        {"broken UTF-8 and an escape cut short", {HttpAnswer::Page, 200, "\xFF\xFE浏览(7)\xE6\xB5%E"}, "使用次数：7"},
        {"no word", {HttpAnswer::Page, 200, "(1234)"}, "使用次数："},
        {"404", {HttpAnswer::Page, 404, "浏览(1234)"}, "使用次数："},
        {"closed mid-body", {HttpAnswer::CloseMidBody, 200, "浏览(1234)"}, "使用次数："},
        {"redirect loop", {HttpAnswer::RedirectToSelf}, "使用次数："},
        {"never answers", {HttpAnswer::Stall}, "使用次数："},
    };
    for (const auto& c : cases) {
        usage.clear();
        server.Answer("/usage", c.answer);
        UpdateCheck(Settings("/usage", "", ""), Recorder());
        // ASSERT rather than EXPECT, because usage[0] on the next line would read past an empty
        // vector.
        ASSERT_EQ(usage.size(), 1u) << c.what;
        EXPECT_EQ(usage[0], Utf8ToWide(c.want)) << c.what;
    }
    // No download address was set, so no case may offer an update.
    EXPECT_TRUE(offered.empty());
}

// A missing bar, a missing title ending and an empty version all count as no announcement. Only an
// announced version other than kShownVersion leads to an offer.
TEST_F(OnlineChecks, OffersTheDownloadPageOnlyForAnotherAnnouncedVersion) {
    const struct {
        const char* what;
        HttpAnswer answer;
        bool offer;
    } cases[] = {
        {"the same version", {HttpAnswer::Page, 200, DownloadPage(kShownVersion)}, false},
        {"another version", {HttpAnswer::Page, 200, DownloadPage("青灯墨伴 v1.8")}, true},
        {"an empty version", {HttpAnswer::Page, 200, DownloadPage("")}, false},
        {"no bar", {HttpAnswer::Page, 200, Gbk("<title>青灯墨伴 v1.8免费下载</title>")}, false},
        {"no title ending", {HttpAnswer::Page, 200, Gbk("<title>|青灯墨伴 v1.8</title>")}, false},
        {"404", {HttpAnswer::Page, 404, DownloadPage("v2")}, false},
        {"never answers", {HttpAnswer::Stall}, false},
    };
    for (const auto& c : cases) {
        offered.clear();
        server.Answer("/download", c.answer);
        UpdateCheck(Settings("", "/download", ""), Recorder());
        // What is offered is the download address itself, and only once.
        EXPECT_EQ(offered, c.offer ? std::vector<std::wstring>{server.Url("/download")} : std::vector<std::wstring>{})
            << c.what;
    }
    // No usage address was set, so the label is never touched.
    EXPECT_TRUE(usage.empty());
}

// The placeholder text gives no box, while markup and characters GBK lacks pass through untouched.
// A 5 MB text, a missing end marker and every failed fetch give no notice.
TEST_F(OnlineChecks, NoticeIsPlainTextBetweenTheMarkers) {
    const std::string fiveMegabytes(5 * 1024 * 1024, 'x');
    const struct {
        const char* what;
        HttpAnswer answer;
        std::vector<std::string> want;
    } cases[] = {
        {"the placeholder", {HttpAnswer::Page, 200, kNoticeStart + "测试测试" + kNoticeEnd}, {}},
        {"a notice", {HttpAnswer::Page, 200, kNoticeStart + "新版本已发布" + kNoticeEnd}, {"新版本已发布"}},
        {"markup, as it stands",
         {HttpAnswer::Page, 200, kNoticeStart + "<b>请<a href=x>看</a></b>" + kNoticeEnd},
         {"<b>请<a href=x>看</a></b>"}},
        {"a character GBK lacks",
         {HttpAnswer::Page, 200, kNoticeStart + "\xF0\xA0\x80\x80😀" + kNoticeEnd},
         {"\xF0\xA0\x80\x80😀"}},
        {"5 MB between the markers", {HttpAnswer::Page, 200, kNoticeStart + fiveMegabytes + kNoticeEnd}, {}},
        {"no end marker", {HttpAnswer::Page, 200, kNoticeStart + "公告"}, {}},
        {"404", {HttpAnswer::Page, 404, kNoticeStart + "公告" + kNoticeEnd}, {}},
        {"closed mid-body", {HttpAnswer::CloseMidBody, 200, kNoticeStart + "公告" + kNoticeEnd}, {}},
        {"never answers", {HttpAnswer::Stall}, {}},
    };
    for (const auto& c : cases) {
        notices.clear();
        server.Answer("/notice", c.answer);
        NoticeCheck(Settings("", "", "/notice"), Recorder());
        EXPECT_EQ(notices, c.want) << c.what;
    }
}

// A server that sends a byte now and then keeps each read alive past its time-out; each
// check as a whole still gives up at its deadline, as quietly as on any failure, and
// reads nothing more after it.
TEST_F(OnlineChecks, EachCheckGivesUpAtItsDeadlineHoweverSlowlyTheServerSends) {
    using Clock = std::chrono::steady_clock;
    // The trickle time is this body's 100 bytes times the server's trickle interval, the time it
    // takes to send all of it.
    const std::string slow(100, 'x');
    const auto trickleTime = std::chrono::milliseconds(slow.size() * HttpAnswer::kTrickleMs);
    // The server dribbles the status and headers in one round and the body in the other.
    for (HttpAnswer::Kind kind : {HttpAnswer::TrickleHeaders, HttpAnswer::TrickleBody}) {
        usage.clear();
        offered.clear();
        notices.clear();
        // /slow serves the usage read of the update check and the read of the notice check.
        server.Answer("/slow", {kind, 200, slow});
        server.Answer("/download", {HttpAnswer::Page, 200, DownloadPage("青灯墨伴 v1.8")});
        server.Answer("/notice", {HttpAnswer::Page, 200, kNoticeStart + "公告" + kNoticeEnd});
        OnlineCheckSettings update = Settings("/slow", "/download", "");
        OnlineCheckSettings notice = Settings("", "", "/slow");
        // A deadline for each check as a whole, apart from the per-read time-out that the trickled
        // bytes keep alive.
        update.deadlineMs = notice.deadlineMs = 1500;
        // Requests are counted from here, because the previous kind's checks also reached the
        // server.
        const int requestsBefore = server.Requests();

        auto start = Clock::now();
        UpdateCheck(update, Recorder());
        const auto updateTook = Clock::now() - start;
        start = Clock::now();
        NoticeCheck(notice, Recorder());
        const auto noticeTook = Clock::now() - start;

        // A check that read the slow answer to its end could not finish within a third of the
        // trickle time.
        EXPECT_LT(updateTook, trickleTime / 3) << kind;
        EXPECT_LT(noticeTook, trickleTime / 3) << kind;
        // The usage label still arrives with an empty count, as on any failure.
        EXPECT_EQ(usage, std::vector<std::wstring>{Utf8ToWide("使用次数：")}) << kind;
        EXPECT_TRUE(offered.empty()) << kind;
        EXPECT_TRUE(notices.empty()) << kind;
        // Two requests, one /slow per check. A /download request made after the deadline would
        // make three.
        EXPECT_EQ(server.Requests() - requestsBefore, 2) << "no page read after the deadline";
    }
}

TEST_F(OnlineChecks, NoAddressOrNoConnectionMeansNoTraffic) {
    server.Answer("/usage", {HttpAnswer::Page, 200, "浏览(1)"});
    // With no addresses at all, neither check sends anything.
    UpdateCheck(Settings("", "", ""), Recorder());
    NoticeCheck(Settings("", "", ""), Recorder());
    OnlineCheckSettings offline = Settings("/usage", "/download", "/notice");
    // The addresses are set but there is no connection, so the update check must not reach the
    // server either.
    offline.connected = [] { return false; };
    UpdateCheck(offline, Recorder());
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_TRUE(usage.empty());
    // The built-in addresses of a normal build are empty.
    const OnlineCheckSettings builtIn = BuiltInOnlineCheckSettings(Gbk(kShownVersion));
    EXPECT_TRUE(builtIn.usageUrl.empty() && builtIn.downloadUrl.empty() && builtIn.noticeUrl.empty());
}

// On their threads: the label and both boxes reach the main window through its queue.
class OnlineChecksOnTheMainWindow : public MainWindowTest {
protected:
    // The window fixture needs a server of its own.
    LocalHttpServer server;
};

TEST_F(OnlineChecksOnTheMainWindow, LabelAndBoxesArriveWithoutBlockingTheWindow) {
    ASSERT_TRUE(server.Started());
    MainWindow& w = Open();
    boxes.clear();
    server.Answer("/usage", {HttpAnswer::Page, 200, "浏览(1234)"});
    server.Answer("/download", {HttpAnswer::Page, 200, DownloadPage("青灯墨伴 v1.8")});
    server.Answer("/notice", {HttpAnswer::Page, 200, kNoticeStart + "明天更新" + kNoticeEnd});
    OnlineCheckSettings s;
    s.usageUrl = server.Url("/usage");
    s.downloadUrl = server.Url("/download");
    s.noticeUrl = server.Url("/notice");
    s.titleEnd = Gbk(kTitleEnd);
    s.shownVersion = Gbk(kShownVersion);
    s.connected = [] { return true; };
    // The checks run on their own threads and post their results to the window's queue, so they
    // only show while the test pumps messages.
    StartOnlineChecks(hwnd, s);
    // Pumps for up to 20 s until both boxes (the notice and the update offer) and the usage label
    // have arrived.
    EXPECT_TRUE(PumpUntil([&] { return boxes.size() == 2 && !Text(w.透明标签次数).empty(); }, 20000));
    EXPECT_EQ(Text(w.透明标签次数), W("使用次数：1234"));
    ASSERT_EQ(boxes.size(), 2u);
    // The two checks may finish in either order, so sorting by caption settles which box is which.
    std::sort(boxes.begin(), boxes.end(), [](const ShownBox& a, const ShownBox& b) { return a.caption < b.caption; });
    EXPECT_EQ(boxes[0].caption, "公告");
    EXPECT_EQ(boxes[0].text, "明天更新");
    // The update box's caption ends in a space, and the comparison keeps it.
    EXPECT_EQ(boxes[1].caption, "提示 ");
    EXPECT_EQ(boxes[1].text, "发现新版本是否更新？");
}

// The window goes while a check waits on a server that never answers: the check ends on
// its own and its result finds no window to touch.
TEST_F(OnlineChecksOnTheMainWindow, ClosingWhileACheckWaitsTouchesNothing) {
    ASSERT_TRUE(server.Started());
    Open();
    boxes.clear();
    server.Answer("/stall", {HttpAnswer::Stall});
    OnlineCheckSettings s;
    s.usageUrl = server.Url("/stall");
    s.noticeUrl = server.Url("/stall");
    s.connected = [] { return true; };
    // Half a second per read, so the stalled checks end on their own soon after the window has
    // gone.
    s.limits.timeoutMs = 500;
    StartOnlineChecks(hwnd, s);
    // Both stalled requests, for usage and for the notice, have reached the server, so both checks
    // are waiting when the window closes.
    EXPECT_TRUE(PumpUntil([&] { return server.Requests() == 2; }));
    // Kept to check, after Close(), that the handle no longer names a window.
    const HWND closed = hwnd;
    Close();
    EXPECT_FALSE(IsWindow(closed));
    server.Stop(); // the checks' reads fail now; their posts find no window
    // Gives any posted result time to arrive; none of them may show a box.
    Pump(300);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace moban::test
