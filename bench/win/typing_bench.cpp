// A keystroke as the author feels it: real keys through the system's input queue into the
// main window's chapter box, from the key until the count label shows the new count and
// nothing is left to handle or paint; beside the same keys into a bare multi-line edit box
// of the same place, size, styles and font holding the same text. The two take turns, eight
// rounds after one unmeasured turn each, and each side's figure is the median of its rounds'
// medians.
#include <algorithm>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "bench_support.h"
#include "editor/chapter_editor_win.h"

namespace moban::bench {

namespace {

constexpr int kRounds = 8;
constexpr wchar_t kBareHostClass[] = L"MobanBenchBareEditHost";

struct Size {
    const char* name;
    std::size_t gbkBytes;
    int keys; // per side and round, half of them letters, half backspaces
};

void PressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// Handles messages until none is queued and no window waits for its paint.
void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The bare box sits in a plain pop-up window over the chapter box, in the same place.
struct BareEdit {
    HWND host = nullptr;
    HWND edit = nullptr;

    explicit BareEdit(HWND like) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kBareHostClass;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
        RegisterClassW(&wc);
        RECT place;
        GetWindowRect(like, &place);
        const int width = place.right - place.left, height = place.bottom - place.top;
        host = CreateWindowExW(WS_EX_TOOLWINDOW, kBareHostClass, L"", WS_POPUP, place.left, place.top, width, height,
                               nullptr, nullptr, wc.hInstance, nullptr);
        const DWORD style = static_cast<DWORD>(GetWindowLongW(like, GWL_STYLE));
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(like, GWL_EXSTYLE));
        edit = CreateWindowExW(exStyle, L"Edit", L"", (style & ~(WS_DISABLED | WS_VISIBLE)) | WS_CHILD | WS_VISIBLE, 0,
                               0, width, height, host, nullptr, wc.hInstance, nullptr);
        SendMessageW(edit, WM_SETFONT, static_cast<WPARAM>(SendMessageW(like, WM_GETFONT, 0, 0)), FALSE);
        SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(SendMessageW(like, EM_GETLIMITTEXT, 0, 0)), 0);
    }
    ~BareEdit() {
        DestroyWindow(host);
        UnregisterClassW(kBareHostClass, GetModuleHandleW(nullptr));
    }
};

// Puts the keyboard on box in window top, the caret at the end of the text.
bool Focus(HWND top, HWND box) {
    SetForegroundWindow(top);
    SetActiveWindow(top);
    SetFocus(box);
    const int end = GetWindowTextLengthW(box);
    SendMessageW(box, EM_SETSEL, end, end);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    Pump(60);
    Drain();
    return GetFocus() == box;
}

// One side's turn: `keys` keystrokes, each timed from the key until the box holds the
// changed text, done() holds and everything queued is handled. The median.
template <typename Done> double TypeKeys(HWND box, int keys, Done done, int& failures) {
    std::vector<double> ms;
    for (int i = 0; i < keys; ++i) {
        const bool letter = i % 2 == 0;
        const int before = GetWindowTextLengthW(box);
        const int want = before + (letter ? 1 : -1);
        Drain();
        const double start = NowMs();
        PressKey(letter ? WORD{'A'} : WORD{VK_BACK});
        const bool arrived = PumpUntil(
            [&] {
                if (GetWindowTextLengthW(box) != want || !done()) return false;
                Drain();
                return true;
            },
            5000);
        ms.push_back(NowMs() - start);
        if (!arrived) ++failures;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BenchSize(MainWindow& w, const Size& size) {
    ChapterEditor& e = *w.editor;
    SetChapterText(e, WideToGbk(MixedChapter(size.gbkBytes, 7)));
    HWND box = e.编辑框文本;
    EnableWindow(box, TRUE);
    BareEdit bare(box);
    {
        const std::wstring text = [&] {
            std::wstring t(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
            t.resize(static_cast<std::size_t>(GetWindowTextW(box, t.data(), static_cast<int>(t.size()))));
            return t;
        }();
        SetWindowTextW(bare.edit, text.c_str());
    }
    Pump(100);

    int failures = 0;
    std::vector<double> subjectRounds, floorRounds;
    auto subjectTurn = [&] {
        ShowWindow(bare.host, SW_HIDE);
        if (!Focus(w.hwnd, box)) ++failures;
        // The count label is set at the box's paint: the key is done when it shows the count.
        subjectRounds.push_back(TypeKeys(
            box, size.keys, [&] { return !e.chapterStatusPending; }, failures));
    };
    auto floorTurn = [&] {
        SetWindowPos(bare.host, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        if (!Focus(bare.host, bare.edit)) ++failures;
        floorRounds.push_back(TypeKeys(
            bare.edit, size.keys, [] { return true; }, failures));
    };
    // The first turns after the bare box is made run in a state no later turn sees again
    // (under Wine the first is up to twice as fast as every other): one turn each, unmeasured.
    floorTurn();
    subjectTurn();
    subjectRounds.clear();
    floorRounds.clear();
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            floorTurn();
            subjectTurn();
        } else {
            subjectTurn();
            floorTurn();
        }
    }
    // Where a keystroke's time goes beyond the bare box: the paint of the line typed in
    // (the skin's veil and colour replies) and the count label's paint.
    {
        RECT line{0, 0, 0, 0};
        SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&line));
        line.bottom = line.top + 20;
        auto paint = [&](HWND target) {
            return Measure(20, [&] {
                InvalidateRect(target, &line, TRUE);
                UpdateWindow(target);
            });
        };
        // A letter and a backspace handed straight to the box, without the input queue: the
        // key going down, its character and the key coming up, as a real key brings them.
        auto straight = [&](HWND target) {
            const int end = GetWindowTextLengthW(target);
            SendMessageW(target, EM_SETSEL, end, end);
            auto key = [&](WORD vk, wchar_t ch) {
                SendMessageW(target, WM_KEYDOWN, vk, 1);
                SendMessageW(target, WM_CHAR, ch, 1);
                SendMessageW(target, WM_KEYUP, vk, 0xC0000001);
                Drain();
            };
            return Measure(20, [&] {
                key('A', L'a');
                key(VK_BACK, VK_BACK);
            });
        };
        const Timing floorLine = paint(bare.edit);
        const Timing floorStraight = straight(bare.edit);
        ShowWindow(bare.host, SW_HIDE);
        Pump(30);
        const Timing subjectLine = paint(box);
        const Timing subjectStraight = straight(box);
        std::printf(
            "         a letter and a backspace sent straight to the box: chapter box %.2f ms, bare box %.2f ms\n",
            subjectStraight.medianMs, floorStraight.medianMs);
        const Timing label = Measure(
            20, [&] { RedrawWindow(e.标签当前数字, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); });
        const Timing printed = Measure(20, [&] {
            HDC dc = GetDC(e.标签当前数字);
            SendMessageW(e.标签当前数字, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
            ReleaseDC(e.标签当前数字, dc);
            ValidateRect(e.标签当前数字, nullptr);
            GdiFlush();
        });
        int distance = 0;
        const Timing distanceBox = Measure(20, [&] {
            const std::wstring text = L"还差" + std::to_wstring(2000 + (++distance % 2)) + L"字";
            SetWindowTextW(e.编辑框已有字数, text.c_str());
            UpdateWindow(e.编辑框已有字数);
            GdiFlush();
        });
        HDC memory = CreateCompatibleDC(nullptr);
        const Timing picture = Measure(20, [&] {
            SendMessageW(w.hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(memory),
                         reinterpret_cast<LPARAM>(e.标签当前数字));
        });
        DeleteDC(memory);
        std::printf("         one line painted: chapter box %.2f ms, bare box %.2f ms; count label %.2f ms "
                    "(drawn at once %.2f ms; its colour reply %.2f ms); distance box in a paint of its own %.2f ms\n",
                    subjectLine.medianMs, floorLine.medianMs, label.medianMs, printed.medianMs, picture.medianMs,
                    distanceBox.medianMs);
    }
    ShowWindow(bare.host, SW_HIDE);
    // Each round's two turns run back to back, under the same load of the machine and of the
    // window server: their ratio is the figure least moved by what else the machine does.
    std::vector<double> roundRatios;
    std::printf("         rounds (chapter box / bare box):");
    for (std::size_t i = 0; i < subjectRounds.size(); ++i) {
        std::printf(" %.2f/%.2f", subjectRounds[i], floorRounds[i]);
        roundRatios.push_back(subjectRounds[i] / floorRounds[i]);
    }
    std::printf(" ms; median of the rounds' ratios %.2fx\n", MedianOf(roundRatios));
    const double subject = MedianOf(subjectRounds), floor = MedianOf(floorRounds);
    std::printf("  %-6s %9d units  keystroke -> count label %8.2f ms   bare edit %8.2f ms   %5.2fx  %s\n", size.name,
                GetWindowTextLengthW(box), subject, floor, subject / floor,
                subject / floor <= 1.3 ? "within" : "MISSED");
    if (failures) std::printf("         (%d keys or focus changes did not arrive)\n", failures);
}

} // namespace

void BenchTyping(MainWindow& w) {
    ChapterEditor& e = *w.editor;
    // An author with a daily target, writing in an open chapter: the whole handler runs.
    SetWindowTextW(e.编辑框预计字数, L"3000");
    const GbkString chapterPath = e.chapterFilePath;
    // An auto-save that comes while typing writes into the benchmark's own program folder.
    e.chapterFilePath = w.run + "\\bench.txt";
    e.writing.book = Gbk("书");
    PrintHeading("Typing, real keys: the chapter box against a bare edit box (median of 8 rounds, target <= 1.3x)");
    for (const Size& size : {Size{"10 KB", 10 << 10, 40}, Size{"1 MB", 1 << 20, 20}, Size{"5 MB", 5 << 20, 12},
                             Size{"10 MB", 10 << 20, 10}})
        BenchSize(w, size);
    e.chapterFilePath = chapterPath;
    e.writing.keeper.session.ClearPending();
    SetChapterText(e, "");
    SetWindowTextW(e.编辑框预计字数, L"");
    Pump();
}

} // namespace moban::bench
