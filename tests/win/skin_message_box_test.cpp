/*
 * Tests the skinning of message boxes on Windows. Each test opens a box through one of the
 * message-box services on the test thread, and a thread timer started by WithOpenBox finds the
 * visible dialog inside the box's modal loop. The timer waits for the fade unless told not to,
 * then runs a probe that reads the box's skin record, properties, layout or pixels and posts an
 * answer. Probes are stacked in g_probes, so a box opened from another box's probe gets its own;
 * FindBoxOf skips the box already seen. The leak tests compare GDI, USER and record counts, and
 * the glow-text tests draw on a solid Canvas and count coloured pixels.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "gui_counts.h"
#include "main_window_fixture.h"
#include "services/message_box_win.h"
#include "skin/controls/control_record_win.h"
#include "skin/controls/glow_text_win.h"
#include "skin/controls/statics_win.h"
#include "skin/message_box_skin_win.h"
#include "skin/skin_engine_win.h"

namespace moban::test {
namespace {

using namespace moban::skin;

// Class of the owner windows MakeOwner creates; SetUp registers it only when GetClassInfoExW does
// not find it, so it is registered once for all tests.
constexpr wchar_t kOwnerClass[] = L"MoBanMessageBoxOwner";

// A visible message box of the thread other than `other`.
HWND FindBoxOf(DWORD thread, HWND other = nullptr) {
    // Passed through the LPARAM because the lambda has no captures and has to convert to a plain
    // enumeration callback.
    struct Search {
        HWND other, found;
    } search = {other, nullptr};
    EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t name[16] = {};
            // "#32770", the system dialog class, fits well inside the 16 characters read; a longer
            // class name is cut and cannot match.
            GetClassNameW(hwnd, name, 16);
            // Only visible dialogs count, so a box still being created is not found yet; `other`
            // passes over an outer box while an inner one opens.
            if (hwnd != s->other && wcscmp(name, L"#32770") == 0 && IsWindowVisible(hwnd)) s->found = hwnd;
            // FALSE stops the enumeration at the first match.
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Gives the alpha set through SetLayeredWindowAttributes, or 0 when the call fails, as it does on
// a window without WS_EX_LAYERED.
BYTE LayeredOpacity(HWND hwnd) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    if (!GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags)) return 0;
    return alpha;
}

COLORREF Pixel(const BackBuffer& b, int x, int y) {
    // Rows are taken as Width() pixels of 4 bytes with no padding: (x 6, y 10) in a 100-wide
    // buffer starts at byte (10 * 100 + 6) * 4 = 4024. The bytes are blue, green, red, so they are
    // swapped into the COLORREF.
    auto* p = static_cast<const BYTE*>(b.Bits()) + (static_cast<size_t>(y) * b.Width() + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// Probes stacked by the boxes being open: the thread timer runs the newest one once a
// box that it has not seen yet is open and has faded in (or after a second at most).
struct Probe {
    // Reads the box and answers it; runs once, on the thread that owns the box.
    std::function<void(HWND box)> run;
    // Box to skip, such as the outer box while the probe of a nested one waits.
    HWND seenBefore = nullptr;
    // Tick count when the probe was stacked; while waiting for the fade, the timer gives up after
    // 1500 ms and runs the probe anyway.
    DWORD started = 0;
    // False runs the probe as soon as a box is visible, whatever its fade step.
    bool waitForFade = true;
};
// Pointers to Probe objects on WithOpenBox's stack; each is erased before its frame returns, and
// the timer only ever runs the last one.
std::vector<Probe*> g_probes;

void CALLBACK ProbeTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    if (g_probes.empty()) return;
    Probe* p = g_probes.back();
    // The box belongs to this thread and its modal loop dispatches this thread's timer, so the
    // search is always within the current thread.
    HWND box = FindBoxOf(GetCurrentThreadId(), p->seenBefore);
    if (!box) return;
    const MessageBoxState* state = MessageBoxStateOf(box);
    // A box without a MessageBoxState, such as a plain system box, counts as already faded;
    // fadeStep 10 is taken as the end of the fade.
    const bool faded = !state || state->fadeStep >= 10;
    // The tick difference is unsigned, so it stays correct across the counter's wrap.
    if (p->waitForFade && !faded && GetTickCount() - p->started < 1500) return;
    // Popped and the timer killed before run, so a probe that opens a nested box stacks its own
    // probe and timer and this one does not fire again.
    g_probes.pop_back();
    KillTimer(nullptr, timer);
    p->run(box);
}

// Shows a box as `show` does and runs `probe` on it while it is open; the probe answers it.
int WithOpenBox(const std::function<int()>& show, std::function<void(HWND)> probe, HWND previous = nullptr,
                bool waitForFade = true) {
    // Stacked before the timer starts so the first tick already has a probe to look at.
    Probe p{std::move(probe), previous, GetTickCount(), waitForFade};
    g_probes.push_back(&p);
    // A timer with no window and id 0 gets a new id and is dispatched to this thread's loops,
    // including the modal loop inside show; it checks every 30 ms.
    UINT_PTR timer = SetTimer(nullptr, 0, 30, ProbeTimer);
    // Blocks until the box is answered, whether by the probe or otherwise.
    int answer = show();
    // Covers a box that closed before the probe ran; when the probe already killed the timer, this
    // call just fails.
    KillTimer(nullptr, timer);
    // Erased by value, since the timer may already have popped it or never found a box.
    std::erase(g_probes, &p);
    return answer;
}

// Posted, not sent, so the probe returns to the timer first and the box's modal loop then handles
// the click as a press of button `id`.
void Answer(HWND box, int id) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class SkinMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        SkinInitGlobals();
        SkinInit();
        SetMessageBoxResponder(nullptr);
        WNDCLASSEXW wc = {sizeof wc};
        // Registration persists across tests in the process, hence the check.
        if (!GetClassInfoExW(GetModuleHandleW(nullptr), kOwnerClass, &wc)) {
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = kOwnerClass;
            RegisterClassExW(&wc);
        }
        // The global background the owners and boxes use unless a test applies another.
        SkinBackground bg;
        bg.color = RGB(90, 140, 200);
        ApplyBackground(bg);
    }
    void TearDown() override {
        // A test may have destroyed its owner already, hence the IsWindow check.
        for (HWND h : windows)
            if (IsWindow(h)) DestroyWindow(h);
        Pump(20);
    }
    // `skinned` false leaves ApplySkin to the caller, as the background test does to pass its own
    // SkinOptions.
    HWND MakeOwner(bool skinned = true) {
        // A frameless popup at 60,60, 600 by 420, shown at once so it is painted before a box
        // opens over it.
        HWND hwnd = CreateWindowExW(0, kOwnerClass, L"主窗口", WS_POPUP | WS_VISIBLE, 60, 60, 600, 420, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
        windows.push_back(hwnd);
        if (skinned) ApplySkin(hwnd);
        UpdateWindow(hwnd);
        Pump(20);
        return hwnd;
    }
    std::vector<HWND> windows;
};

// Snapshot taken in the probe while the box exists, so each value can be checked after the box is
// gone.
struct BoxReading {
    bool skinned = false;
    int index = 0;
    struct {
        int captionHeight = 0, framed = 0, hasCloseButton = 0, hasMinButton = 0, hasMaxButton = 0, hasHelpButton = 0,
            hasMenuButton = 0, resizable = 0, showTitle = 0, captionBand = 0, titleEffectColor = 0, titleBold = 0,
            installed = 0;
        COLORREF titleColor = 0;
        std::wstring titleFont;
        float titleSize = 0;
    } record; // the fields read while open
    // Starts true so a probe that never ran fails the test's expectation of false.
    bool hookInstalled = true;
    HANDLE proc = nullptr, lbId = nullptr, oldBitmap = nullptr, bitmap = nullptr, compositeBitmap = nullptr;
    bool layered = false, shadowVisible = false;
    HWND shadow = nullptr;
    BYTE opacity = 0;
    SIZE size = {};
    FRect closeRect;
    IRect strip;
    std::vector<RECT> buttons;
    // Each button's Hw_FuID property as an integer; the tests compare it with the box's own record
    // index.
    std::vector<int> buttonWindows;
    // StaticKindOf values of the record's statics; the tests treat 1 as the text and 3 as the
    // icon.
    std::vector<int> staticKinds;
    std::vector<int> staticWindows;
    LRESULT hitClose = 0, hitCaption = 0, hitBody = 0;
};

// Window properties, layered style, opacity and size are read first, so a box without a skin
// record still reports them; the rest needs the record.
BoxReading Read(HWND box) {
    BoxReading r;
    SkinWindow* w = RecordOf(box);
    r.hookInstalled = MessageBoxHookInstalled();
    r.proc = GetPropW(box, L"Hw_hProc");
    r.lbId = GetPropW(box, L"Hw_lbID");
    r.oldBitmap = GetPropW(box, L"Ck_Ycjdx");
    r.bitmap = GetPropW(box, L"Ck_wtjbdx");
    r.layered = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    r.opacity = LayeredOpacity(box);
    RECT wr;
    GetWindowRect(box, &wr);
    r.size = {wr.right - wr.left, wr.bottom - wr.top};
    if (!w) return r;
    r.skinned = true;
    // FindSkinWindow gives 0 for a window without a record, which the tests use as "not skinned".
    r.index = FindSkinWindow(box);
    r.record.captionHeight = w->captionHeight;
    r.record.framed = w->framed;
    r.record.hasCloseButton = w->hasCloseButton;
    r.record.hasMinButton = w->hasMinButton;
    r.record.hasMaxButton = w->hasMaxButton;
    r.record.hasHelpButton = w->hasHelpButton;
    r.record.hasMenuButton = w->hasMenuButton;
    r.record.resizable = w->resizable;
    r.record.showTitle = w->showTitle;
    r.record.captionBand = w->captionBand;
    r.record.titleColor = w->titleColor;
    r.record.titleEffectColor = w->titleEffectColor;
    r.record.titleFont = w->titleFont;
    r.record.titleSize = w->titleSize;
    r.record.titleBold = w->titleBold;
    r.record.installed = w->installed;
    r.compositeBitmap = w->composite.Bitmap();
    r.shadow = w->shadow;
    r.shadowVisible = w->shadow && IsWindowVisible(w->shadow);
    r.strip = w->buttonStrip;
    // closeRect is set only when the single caption button is Close; otherwise it keeps its
    // default.
    if (w->captionButtons.size() == 1 && w->captionButtons[0].kind == CaptionKind::Close)
        r.closeRect = w->captionButtons[0].rect;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (_wcsicmp(name, L"Button") == 0) {
            RECT cr;
            GetWindowRect(child, &cr);
            // Two POINTs convert the screen rectangle into the box's client coordinates.
            MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&cr), 2);
            r.buttons.push_back(cr);
            // The property holds a pointer-sized integer, narrowed to int for comparison.
            r.buttonWindows.push_back(static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(child, L"Hw_FuID"))));
        }
    }
    for (const ControlEntry& e : w->statics) {
        r.staticKinds.push_back(StaticKindOf(e.handle));
        r.staticWindows.push_back(static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(e.handle, L"Hw_FuID"))));
    }
    // Offsets are from the window's top-left and are turned into screen coordinates: for a box at
    // left 100 and 320 wide, the close probe hits x 400, 10 below the top.
    auto hit = [&](int x, int y) { return SendMessageW(box, WM_NCHITTEST, 0, MAKELPARAM(wr.left + x, wr.top + y)); };
    r.hitClose = hit(r.size.cx - 20, 10);
    // Left part of the caption, away from the close button.
    r.hitCaption = hit(30, 10);
    // At y 40, below the 25-pixel caption, inside the body.
    r.hitBody = hit(30, 40);
    return r;
}

TEST_F(SkinMessageBoxTest, AnOpenBoxIsSkinnedWithItsRecordShadowCaptionButtonAndStatics) {
    HWND owner = MakeOwner();
    BoxReading seen;
    HWND box = nullptr;
    int answer = WithOpenBox(
        [&] {
            return ShowSkinnedMessageBox(owner, "第一次启动是否打开帮助？", MB_OKCANCEL | MB_ICONWARNING, "提示", true);
        },
        [&](HWND b) {
            box = b;
            seen = Read(b);
            Answer(b, IDCANCEL);
        });
    EXPECT_EQ(answer, kAnswerCancel);
    ASSERT_TRUE(seen.skinned);
    // The owner holds the first record, so the box gets index 2.
    EXPECT_EQ(seen.index, 2);
    EXPECT_EQ(seen.lbId, reinterpret_cast<HANDLE>(2));
    EXPECT_NE(seen.proc, nullptr);
    EXPECT_FALSE(seen.hookInstalled) << "the box's activation removes the hook";
    EXPECT_EQ(seen.record.captionHeight, 25);
    EXPECT_EQ(seen.record.framed, 1);
    EXPECT_EQ(seen.record.hasCloseButton, 1);
    EXPECT_EQ(
        seen.record.hasMinButton + seen.record.hasMaxButton + seen.record.hasHelpButton + seen.record.hasMenuButton, 0);
    EXPECT_EQ(seen.record.resizable, 0);
    EXPECT_EQ(seen.record.showTitle, 1);
    EXPECT_EQ(seen.record.captionBand, 0);
    EXPECT_EQ(seen.record.titleColor, 0xFFFFFFu);
    EXPECT_EQ(seen.record.titleEffectColor, 0x808080);
    EXPECT_EQ(seen.record.titleFont, L"宋体");
    EXPECT_EQ(seen.record.titleSize, 13);
    EXPECT_EQ(seen.record.titleBold, 0);
    EXPECT_EQ(seen.record.installed, 1);
    EXPECT_EQ(seen.bitmap, seen.compositeBitmap);
    EXPECT_NE(seen.oldBitmap, nullptr);
    EXPECT_NE(seen.oldBitmap, seen.bitmap);
    EXPECT_TRUE(seen.layered);
    EXPECT_EQ(seen.opacity, 240) << "faded in";
    EXPECT_TRUE(seen.shadowVisible);
    const int W = seen.size.cx, H = seen.size.cy;
    // Close button 36 by 22, 2 below the top, flush with the right edge: a 320-wide box puts it at
    // x 284.
    EXPECT_EQ(seen.closeRect, (FRect{float(W - 36), 2, 36, 22}));
    EXPECT_EQ(seen.strip.x, W - 36);
    EXPECT_EQ(seen.hitClose, HTCLOSE);
    EXPECT_EQ(seen.hitCaption, HTCAPTION);
    EXPECT_EQ(seen.hitBody, HTCLIENT);
    // The buttons end 12 pixels from the right edge, 5 apart, 33 above the bottom edge.
    ASSERT_EQ(seen.buttons.size(), 2u);
    // For a 320-wide box the second button ends at x 308 in client coordinates.
    EXPECT_EQ(seen.buttons[1].right, W - 12);
    EXPECT_EQ(seen.buttons[1].left - seen.buttons[0].right, 5);
    for (const RECT& b : seen.buttons)
        EXPECT_EQ(b.bottom, H - 33);
    EXPECT_EQ(seen.buttonWindows, (std::vector<int>{2, 2})) << "the push buttons are skinned as the box's";
    // The text static and the icon static, both of the box's record.
    std::sort(seen.staticKinds.begin(), seen.staticKinds.end());
    EXPECT_EQ(seen.staticKinds, (std::vector<int>{1, 3}));
    for (int i : seen.staticWindows)
        EXPECT_EQ(i, 2);
    // Gone with the box: hook, record, shadow.
    EXPECT_FALSE(MessageBoxHookInstalled());
    EXPECT_FALSE(IsWindow(box));
    EXPECT_FALSE(IsWindow(seen.shadow));
    // Only the owner's record is left.
    EXPECT_EQ(Engine().skinWindows.size(), 1u);
    EXPECT_EQ(MessageBoxStateOf(box), nullptr);
}

TEST_F(SkinMessageBoxTest, AnswersComeBackUnchangedAndEveryBoxInTurnIsSkinned) {
    HWND owner = MakeOwner();
    struct Case {
        UINT style;
        int button;
        int answer;
    } cases[] = {
        {MB_OK, IDOK, kAnswerOk},      {MB_OKCANCEL, IDOK, kAnswerOk}, {MB_OKCANCEL, IDCANCEL, kAnswerCancel},
        {MB_YESNO, IDYES, kAnswerYes}, {MB_YESNO, IDNO, kAnswerNo},
    };
    // Handed to the next probe so the box just answered is skipped if it is still listed as
    // visible.
    HWND previous = nullptr;
    for (const Case& c : cases) {
        bool skinned = false;
        // No wait for the fade, so each of the five boxes is answered as soon as it shows.
        int answer = WithOpenBox([&] { return ShowSkinnedMessageBox(owner, "问题", c.style, "", false); },
                                 [&](HWND box) {
                                     previous = box;
                                     skinned = FindSkinWindow(box) != 0;
                                     // A click on the box's own button, as the author gives it.
                                     SendMessageW(GetDlgItem(box, c.button), BM_CLICK, 0, 0);
                                 },
                                 previous, false);
        EXPECT_EQ(answer, c.answer) << c.style << " " << c.button;
        EXPECT_TRUE(skinned) << c.style << " " << c.button;
    }
    EXPECT_EQ(Engine().skinWindows.size(), 1u);
}

TEST_F(SkinMessageBoxTest, TheDrawnCloseButtonClosesAndAPlainPressDoesNothing) {
    HWND owner = MakeOwner();
    // -1 is a value WM_NCLBUTTONDOWN does not return here, so a probe that never ran fails.
    LRESULT down = -1;
    bool stillOpen = false;
    int answer = WithOpenBox([&] { return ShowSkinnedMessageBox(owner, "关闭？", MB_OKCANCEL, "提示", true); },
                             [&](HWND box) {
                                 RECT wr;
                                 GetWindowRect(box, &wr);
                                 const LPARAM at = MAKELPARAM(wr.right - 20, wr.top + 10);
                                 // A press on the close button returns 0 and leaves the box open;
                                 // the close happens on release.
                                 down = SendMessageW(box, WM_NCLBUTTONDOWN, HTCLOSE, at);
                                 stillOpen = IsWindowVisible(box) != FALSE;
                                 SendMessageW(box, WM_NCMOUSEMOVE, HTCLOSE, at);
                                 // closeHot follows the mouse: 1 over the close button, 0 once it
                                 // moves onto the caption.
                                 EXPECT_EQ(MessageBoxStateOf(box)->closeHot, 1);
                                 SendMessageW(box, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(wr.left + 30, wr.top + 10));
                                 EXPECT_EQ(MessageBoxStateOf(box)->closeHot, 0);
                                 // Posted so the release is handled in the modal loop after the
                                 // probe returns; it closes the box with its Cancel answer.
                                 PostMessageW(box, WM_NCLBUTTONUP, HTCLOSE, at);
                             });
    EXPECT_EQ(down, 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(answer, kAnswerCancel) << "WM_CLOSE is the box's Cancel";
}

TEST_F(SkinMessageBoxTest, PlainBoxesStayAsTheSystemDrawsThem) {
    HWND owner = MakeOwner();
    for (int kind = 0; kind < 2; ++kind) {
        bool skinned = true, hooked = true;
        // Non-null to begin with, so the expectation of null only passes when the probe ran.
        HANDLE proc = reinterpret_cast<HANDLE>(1);
        int answer = WithOpenBox(
            [&] {
                // Kind 0 is an owned box with a title, kind 1 a box with neither; neither may get
                // a record, a layered style or the hook.
                return kind == 0 ? ShowOwnedMessageBox(owner, "普通", MB_OKCANCEL, "信息：")
                                 : ShowPlainMessageBox("普通", MB_OKCANCEL);
            },
            [&](HWND box) {
                skinned = FindSkinWindow(box) != 0 || (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_LAYERED);
                proc = GetPropW(box, L"Hw_hProc");
                hooked = MessageBoxHookInstalled();
                Answer(box, IDOK);
            },
            nullptr, false);
        // These boxes return the system's IDOK, not a kAnswer value.
        EXPECT_EQ(answer, IDOK) << kind;
        EXPECT_FALSE(skinned) << kind;
        EXPECT_EQ(proc, nullptr) << kind;
        EXPECT_FALSE(hooked) << kind;
    }
}

// A box opened from a handler while another is open is skinned and fades in too: each box
// fades on its own.
TEST_F(SkinMessageBoxTest, ABoxOpenedFromAnOpenBoxIsSkinnedAndFadesIn) {
    HWND owner = MakeOwner();
    BoxReading inner;
    int innerAnswer = -1;
    int outerAnswer = WithOpenBox([&] { return ShowSkinnedMessageBox(owner, "外层", MB_OKCANCEL, "提示", true); },
                                  [&](HWND outer) {
                                      // A second modal loop inside the outer box's probe; the
                                      // outer probe has been popped, so only the inner probe is on
                                      // the stack.
                                      innerAnswer = WithOpenBox(
                                          [&] { return ShowSkinnedMessageBox(outer, "内层", MB_YESNO, "提示", true); },
                                          [&](HWND box) {
                                              inner = Read(box);
                                              Answer(box, IDNO);
                                          },
                                          outer);
                                      // Read once the inner box has closed and before the outer
                                      // one is answered.
                                      EXPECT_EQ(MessageBoxOwner(), owner) << "the outer box's owner is back";
                                      Answer(outer, IDOK);
                                  });
    EXPECT_EQ(outerAnswer, kAnswerOk);
    EXPECT_EQ(innerAnswer, kAnswerNo);
    EXPECT_TRUE(inner.skinned);
    // Owner first, outer box second, so the inner box gets index 3.
    EXPECT_EQ(inner.index, 3);
    EXPECT_EQ(inner.opacity, 240);
    EXPECT_EQ(MessageBoxOwner(), nullptr);
    EXPECT_EQ(Engine().skinWindows.size(), 1u);
}

// The owner goes while its box is still fading in: the box goes with it and nothing of
// either is touched afterwards.
TEST_F(SkinMessageBoxTest, ClosingTheOwnerWhileTheBoxFadesTouchesNothingFreed) {
    // Without the wait the probe runs mid-fade; with it, after the fade has ended.
    for (bool wait : {false, true}) {
        HWND owner = MakeOwner();
        HWND box = nullptr;
        int step = -1;
        WithOpenBox([&] { return ShowSkinnedMessageBox(owner, "再见", MB_OKCANCEL, "提示", true); },
                    [&](HWND b) {
                        box = b;
                        step = MessageBoxStateOf(b) ? MessageBoxStateOf(b)->fadeStep : -1;
                        // Destroying the owner destroys the box it owns as well, which ends the
                        // box's modal loop.
                        DestroyWindow(owner);
                    },
                    nullptr, wait);
        // Lets any timers or messages still pending for the freed box run before the checks.
        Pump(400);
        EXPECT_FALSE(IsWindow(box));
        EXPECT_FALSE(IsWindow(owner));
        EXPECT_EQ(MessageBoxStateOf(box), nullptr);
        // Empty: the owner's record went with it, and the box left none.
        EXPECT_TRUE(Engine().skinWindows.empty());
        EXPECT_FALSE(MessageBoxHookInstalled());
        if (wait) EXPECT_EQ(step, 10);
        else EXPECT_LT(step, 10) << "closed while fading";
    }
}

// A box shown by another thread is the system's own: the skin engine's tables belong to
// the thread that runs it.
TEST_F(SkinMessageBoxTest, ABoxOfAnotherThreadIsNotSkinned) {
    HWND owner = MakeOwner();
    DWORD worker = 0;
    int answer = -1;
    // The box is opened on another thread, whose message loop the skin engine does not serve.
    std::thread t([&] {
        worker = GetCurrentThreadId();
        answer = ShowSkinnedMessageBox(nullptr, "后台", MB_OKCANCEL, "提示", true);
    });
    HWND box = nullptr;
    // The test thread keeps pumping while it waits, for up to 5000 ms.
    PumpUntil([&] { return worker && (box = FindBoxOf(worker)) != nullptr; }, 5000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetPropW(box, L"Hw_hProc"), nullptr);
    // The single record is the owner's; the worker's box added none.
    EXPECT_EQ(Engine().skinWindows.size(), 1u);
    // Posted across threads to end the worker's modal loop, which join then waits for.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    t.join();
    EXPECT_EQ(answer, kAnswerCancel);
    (void)owner;
}

TEST_F(SkinMessageBoxTest, TheBoxShowsItsOwnersBackgroundOrTheGlobalOne) {
    SkinBackground bg;
    bg.color = RGB(200, 40, 40);
    ApplyBackground(bg);
    HWND plainOwner = MakeOwner();
    // Made bare so ApplySkin can be called once, with the fill colour.
    HWND filledOwner = MakeOwner(false);
    SkinOptions options;
    options.fillColor = RGB(30, 160, 60);
    ApplySkin(filledOwner, options);
    auto veiled = [](COLORREF c) {
        // Moves each channel 50/255 of the way to white: 200 becomes 200 + 55 * 50 / 255 = 210, 40
        // becomes 40 + 215 * 50 / 255 = 82.
        auto up = [](int v) { return v + (255 - v) * 50 / 255; };
        return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
    };
    struct Case {
        HWND owner;
        COLORREF colour;
    } cases[] = {{nullptr, RGB(200, 40, 40)}, {plainOwner, RGB(200, 40, 40)}, {filledOwner, RGB(30, 160, 60)}};
    for (const Case& c : cases) {
        COLORREF seen = 0;
        WithOpenBox([&] { return ShowSkinnedMessageBox(c.owner, "颜色", MB_OK, "提示", true); },
                    [&](HWND box) {
                        SkinWindow* w = RecordOf(box);
                        if (w && w->backgroundSnapshot)
                            seen = Pixel(w->backgroundSnapshot, 6, w->backgroundSnapshot.Height() - 6);
                        Answer(box, IDOK);
                    },
                    nullptr, false);
        const COLORREF want = veiled(c.colour);
        // Within 3 per channel.
        EXPECT_NEAR(GetRValue(seen), GetRValue(want), 3) << c.owner;
        EXPECT_NEAR(GetGValue(seen), GetGValue(want), 3) << c.owner;
        EXPECT_NEAR(GetBValue(seen), GetBValue(want), 3) << c.owner;
    }
}

// Over a dark skin the box's text is dark with a light glow around it; its icon keeps its size.
TEST_F(SkinMessageBoxTest, TheBoxTextGlowsOverTheSkinAndItsIconKeepsItsSize) {
    SkinBackground bg;
    bg.color = RGB(30, 40, 60);
    ApplyBackground(bg);
    HWND owner = MakeOwner();
    int dark = 0, light = 0, texts = 0;
    SIZE icon = {};
    WithOpenBox(
        [&] {
            return ShowSkinnedMessageBox(owner, "第一次启动是否打开帮助？", MB_OK | MB_ICONINFORMATION, "提示", true);
        },
        [&](HWND box) {
            SkinWindow* w = RecordOf(box);
            // A box without a record reads as no statics, and the text count stays 0.
            for (const ControlEntry& e : w ? w->statics : std::vector<ControlEntry>{}) {
                RECT rc;
                GetClientRect(e.handle, &rc);
                // Client size of the icon static, compared with the system icon metrics below.
                if (StaticKindOf(e.handle) == 3) icon = {rc.right, rc.bottom};
                if (StaticKindOf(e.handle) != 1) continue;
                ++texts;
                BackBuffer picture;
                PaintStaticPicture(e.handle, picture);
                for (int y = 0; y < picture.Height(); ++y)
                    for (int x = 0; x < picture.Width(); ++x) {
                        const COLORREF p = Pixel(picture, x, y);
                        // Mean of the three channels; below 25 counts as text, above 130 as glow.
                        const int level = (GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3;
                        dark += level < 25;
                        light += level > 130;
                    }
            }
            Answer(box, IDOK);
        });
    EXPECT_EQ(texts, 1);
    EXPECT_GT(dark, 30) << "the text in black";
    EXPECT_GT(light, 30) << "the glow, far lighter than the veiled dark skin";
    EXPECT_EQ(icon.cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(icon.cy, GetSystemMetrics(SM_CYICON));
}

// Whatever faces the system has (the test also runs in a Wine prefix without the Chinese
// face replacements): the box fades in fully, and its text and its caption's title are drawn.
TEST_F(SkinMessageBoxTest, TheBoxFadesInAndDrawsItsTextsWithTheFacesTheSystemHas) {
    SkinBackground bg;
    bg.color = RGB(230, 230, 230);
    ApplyBackground(bg);
    HWND owner = MakeOwner();
    BYTE opacity = 0;
    int textInk = 0, titleInk = 0;
    WithOpenBox([&] { return ShowSkinnedMessageBox(owner, "第一次启动是否打开帮助？", MB_OKCANCEL, "提示", true); },
                [&](HWND box) {
                    opacity = LayeredOpacity(box);
                    SkinWindow* w = RecordOf(box);
                    for (const ControlEntry& e : w ? w->statics : std::vector<ControlEntry>{}) {
                        if (StaticKindOf(e.handle) != 1) continue;
                        BackBuffer picture;
                        PaintStaticPicture(e.handle, picture);
                        for (int y = 0; y < picture.Height(); ++y)
                            for (int x = 0; x < picture.Width(); ++x) {
                                const COLORREF p = Pixel(picture, x, y);
                                textInk += (GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3 < 60;
                            }
                    }
                    // The title as the screen shows it: the caption's left part.
                    RECT r;
                    GetWindowRect(box, &r);
                    BackBuffer strip;
                    // If the DIB cannot be made, titleInk stays 0 and the check below fails.
                    if (strip.EnsureDib(90, 24)) {
                        HDC screen = GetDC(nullptr);
                        // Copies 90 by 24 pixels from the screen, starting 4 in from the box's
                        // top-left corner.
                        BitBlt(strip.Dc(), 0, 0, 90, 24, screen, r.left + 4, r.top + 4, SRCCOPY);
                        ReleaseDC(nullptr, screen);
                        for (int y = 0; y < 24; ++y)
                            for (int x = 0; x < 90; ++x) {
                                const COLORREF p = Pixel(strip, x, y);
                                titleInk += (GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3 < 90;
                            }
                    }
                    Answer(box, IDOK);
                });
    EXPECT_EQ(opacity, 240);
    EXPECT_GT(textInk, 30) << "the question drawn";
    EXPECT_GT(titleInk, 15) << "the title drawn";
}

TEST_F(SkinMessageBoxTest, ThirtyBoxesLeaveNoObjectsBehind) {
    HWND owner = MakeOwner();
    auto one = [&] {
        WithOpenBox([&] { return ShowSkinnedMessageBox(owner, "第一次启动是否打开帮助？", MB_OKCANCEL, "提示", true); },
                    [](HWND box) { Answer(box, IDOK); }, nullptr, false);
    };
    // A first round outside the counts.
    one(); // first use loads what is kept for the program's life
    Pump(100);
    // Baseline taken after the first box and its messages, so only growth over thirty boxes fails.
    const long gdi = GdiObjectsInUse(), user = UserObjectsInUse();
    for (int i = 0; i < 30; ++i)
        one();
    Pump(100);
    EXPECT_EQ(GdiObjectsInUse(), gdi);
    EXPECT_EQ(UserObjectsInUse(), user);
}

// A box as the system makes one, without its modal loop and never shown: a dialog of the
// box's class with an icon, a text and two buttons.
HWND MakeUnshownBox(HWND owner) {
    // A DLGTEMPLATE built word by word: header, title, font, then four items.
    std::vector<WORD> t;
    auto dword = [&](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto text = [&](const wchar_t* s) {
        for (; *s; ++s)
            t.push_back(*s);
        t.push_back(0);
    };
    // DS_SETFONT makes the template carry a point size and face after the title.
    dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    // Extended style 0.
    dword(0);
    t.push_back(4); // items
    // x, y, cx, cy in dialog units, then 0 for no menu and 0 for the default dialog class.
    for (WORD v : {0, 0, 200, 80, 0, 0})
        t.push_back(v); // place, size, no menu, the dialog class
    text(L"提示");
    // Point size of the face that follows.
    t.push_back(9);
    text(L"宋体");
    auto item = [&](DWORD style, std::initializer_list<WORD> place, WORD id, WORD cls, const wchar_t* s) {
        // Each item must start on a DWORD boundary; an odd count of words before it gets one word
        // of padding.
        if (t.size() % 2) t.push_back(0); // items start on a DWORD
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        for (WORD v : place)
            t.push_back(v);
        t.push_back(id);
        // 0xFFFF followed by a class atom: 0x0080 is Button, 0x0082 is Static.
        t.push_back(0xFFFF);
        t.push_back(cls);
        text(s);
        // No creation data for the item.
        t.push_back(0);
    };
    // The statics take 0xFFFF as their id.
    item(SS_ICON, {10, 10, 20, 20}, 0xFFFF, 0x0082, L"");
    item(SS_LEFT, {40, 12, 150, 20}, 0xFFFF, 0x0082, L"第一次启动是否打开帮助？");
    item(BS_DEFPUSHBUTTON, {90, 55, 50, 14}, IDOK, 0x0080, L"确定");
    item(BS_PUSHBUTTON, {145, 55, 50, 14}, IDCANCEL, 0x0080, L"取消");
    // WS_VISIBLE is missing from the dialog's style, so the box is created but never shown; the
    // procedure returns FALSE so the dialog manager handles every message.
    return CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), owner,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
}

// The skin's whole part of a box a thousand times over (its record, layout, controls,
// pictures and shadow) without the fade and closing shrink, which the boxes above play and
// which cost a fifth of a second a box.
TEST_F(SkinMessageBoxTest, AThousandBoxesLeaveNoObjectsOrRecordsBehind) {
    HWND owner = MakeOwner();
    auto one = [&] {
        HWND box = MakeUnshownBox(owner);
        ASSERT_NE(box, nullptr);
        // Applies the box's skin directly, with no hook and no modal loop.
        SkinMessageBox(box);
        Pump(0); // the box lays itself out
        ASSERT_NE(MessageBoxStateOf(box), nullptr);
        // WM_PAINT is sent directly to the box and each child so their painting runs although
        // nothing is on screen.
        SendMessageW(box, WM_PAINT, 0, 0);
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, WM_PAINT, 0, 0);
        DestroyWindow(box);
    };
    one();
    Pump(20);
    const long gdi = GdiObjectsInUse(), user = UserObjectsInUse();
    // Control records and skin windows are counted too, so a box that leaves its record behind
    // fails even when no handle leaks.
    const size_t records = LiveControlRecords(), windows = Engine().skinWindows.size();
    for (int i = 0; i < 1000; ++i)
        one();
    Pump(20);
    EXPECT_EQ(GdiObjectsInUse(), gdi);
    EXPECT_EQ(UserObjectsInUse(), user);
    EXPECT_EQ(LiveControlRecords(), records);
    EXPECT_EQ(Engine().skinWindows.size(), windows);
}

// --- Glow text ------------------------------------------------------------------------------

struct Canvas {
    BackBuffer buffer;
    // Each pixel is written as an opaque 0xAARRGGBB value, which in memory is blue, green, red,
    // alpha, as Pixel reads it.
    Canvas(int w, int h, COLORREF ground) {
        buffer.EnsureDib(w, h);
        auto* p = static_cast<DWORD*>(buffer.Bits());
        for (int i = 0; i < w * h; ++i)
            p[i] = 0xFF000000 | (GetRValue(ground) << 16) | (GetGValue(ground) << 8) | GetBValue(ground);
    }
    void Draw(const std::wstring& text, Gdiplus::Rect rect, const GlowTextStyle& style) {
        // Drawing goes through a GDI+ bitmap over the buffer's pixels; g is declared after
        // surface, so it is destroyed first.
        std::unique_ptr<Gdiplus::Bitmap> surface = WrapBuffer(buffer);
        Gdiplus::Graphics g(surface.get());
        DrawGlowText(g, text, rect, style);
    }
    COLORREF At(int x, int y) const { return Pixel(buffer, x, y); }
};

TEST(GlowText, TheTextSitsInItsColourInsideALightGlow) {
    const COLORREF ground = RGB(60, 60, 60);
    Canvas c(120, 50, ground);
    GlowTextStyle style;
    style.textColor = RGB(220, 0, 0);
    style.size = 28;
    c.Draw(L"墨伴", Gdiplus::Rect(10, 8, 100, 40), style);
    int ink = 0, glow = 0;
    int inkLeft = 1000, inkRight = -1;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x) {
            COLORREF p = c.At(x, y);
            // Strongly red pixels count as ink; their leftmost and rightmost columns give the
            // glyphs' extent.
            if (GetRValue(p) > 170 && GetGValue(p) < 60 && GetBValue(p) < 60) {
                ++ink;
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            } else if (GetGValue(p) > 90 && GetBValue(p) > 90) {
                ++glow; // lighter than the ground, and not the text's red
            }
        }
    EXPECT_GT(ink, 40) << "the glyphs in the text colour";
    EXPECT_GT(glow, 40) << "the white glow around them";
    // The glow reaches beyond the glyphs' ends; far away the ground is untouched.
    ASSERT_GT(inkRight, inkLeft);
    bool lighterLeft = false;
    for (int y = 0; y < 50; ++y)
        lighterLeft |= GetGValue(c.At(inkLeft - 1, y)) > 80;
    EXPECT_TRUE(lighterLeft);
    // Corners far from the text must equal the ground exactly.
    EXPECT_EQ(c.At(2, 2), ground);
    EXPECT_EQ(c.At(119, 49), ground);
}

TEST(GlowText, ATextTooLongEndsInAnEllipsis) {
    GlowTextStyle style;
    style.size = 12;
    const std::wstring longText = L"一二三四五六七八九十一二三四五六七八九十";
    Canvas cut(80, 20, RGB(100, 120, 140));
    cut.Draw(longText, Gdiplus::Rect(0, 0, 80, 20), style);
    bool matched = false;
    // Draws each prefix plus an ellipsis until one matches the cut drawing byte for byte.
    for (size_t k = 0; k < longText.size() && !matched; ++k) {
        Canvas made(80, 20, RGB(100, 120, 140));
        made.Draw(longText.substr(0, k) + L"…", Gdiplus::Rect(0, 0, 80, 20), style);
        // 80 by 20 pixels of 4 bytes each.
        matched = memcmp(made.buffer.Bits(), cut.buffer.Bits(), 80 * 20 * 4) == 0;
    }
    EXPECT_TRUE(matched) << "the long text is drawn as its first characters and an ellipsis";
    // A text that fits is drawn whole, not cut.
    Canvas whole(200, 20, RGB(100, 120, 140)), shortened(200, 20, RGB(100, 120, 140));
    whole.Draw(L"一二三", Gdiplus::Rect(0, 0, 200, 20), style);
    shortened.Draw(L"一二…", Gdiplus::Rect(0, 0, 200, 20), style);
    // In a 200-wide rectangle the three characters fit, so the drawing must differ from the
    // shortened one.
    EXPECT_NE(memcmp(whole.buffer.Bits(), shortened.buffer.Bits(), 200 * 20 * 4), 0);
}

} // namespace
} // namespace moban::test
