// Opening the card window over three card files of 1,000 cards each, and selecting a
// card of 100 KB, beside the least the same work can cost: reading and decoding the
// files (or the one value) through the card layer alone, and setting the text into a
// box that does not wrap.
#include <algorithm>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "bench_support.h"
#include "cards/card_file.h"
#include "cards/card_window_win.h"
#include "support/temp_dir.h"

namespace moban::bench {

namespace {

constexpr int kRuns = 10;
constexpr int kCardsPerFile = 1000;
constexpr std::size_t kLongCardBytes = 100 * 1024;
constexpr unsigned kSeed = 11;

// 1,000 cards of a short name and a few lines each in every file; the long card comes
// last in the character file.
void PrepareCardFiles(const GbkString& run) {
    CreateDirectoryPath(run + Gbk("\\配置"));
    const GbkString content = WideToGbk(MixedChapter(300, kSeed));
    const GbkString longCard = WideToGbk(MixedChapter(kLongCardBytes, kSeed));
    for (CardKind kind : kAllCardKinds) {
        IniFile ini;
        CardList list;
        list.kind = kind;
        for (int i = 0; i < kCardsPerFile; ++i) {
            GbkString name = Gbk("人物") + std::to_string(i);
            InsertCard(ini, list, name, content);
        }
        if (kind == CardKind::Character) InsertCard(ini, list, Gbk("长卡"), longCard);
        ini.Save(CardFilePath(run, kind));
    }
}

void Notify(HWND list) {
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

void SelectLongCard(CardWindow& w) {
    HWND list = w.cardLists[0];
    SendMessageW(list, LB_SETCURSEL, kCardsPerFile, 0);
    Notify(list);
}

std::wstring WindowTextOf(HWND box) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Opening until OpenCardWindow returns with the window shown; its closing (which writes
// the counts) and the painting after it are not counted.
Timing MeasureOpening(HWND owner, const GbkString& run) {
    std::vector<double> ms;
    for (int i = 0; i <= kRuns; ++i) {
        const double start = NowMs();
        HWND card = OpenCardWindow(owner, run);
        const double took = NowMs() - start;
        if (i > 0) ms.push_back(took); // the first run registers the classes
        Pump();
        DestroyWindow(card);
        Pump();
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

} // namespace

void BenchCards(HWND owner) {
    test::TempDir dir, empty;
    const GbkString& run = dir.path();
    PrepareCardFiles(run);

    PrintHeading("CardWindow: opening over three files of 1,000 cards each");
    const Timing open = MeasureOpening(owner, run);
    const Timing bare = MeasureOpening(owner, empty.path());
    const Timing floor = Measure(kRuns, [&] {
        for (CardKind kind : kAllCardKinds)
            (void)LoadCardList(run, kind);
    });
    PrintRow("OpenCardWindow until it is shown", open);
    PrintRow("floor: LoadCardList of the three files", floor);
    PrintRow("  part: OpenCardWindow with no card files (window, bar, skin)", bare);
    const Timing lists = {open.medianMs - bare.medianMs, open.minMs - bare.minMs};
    PrintRow("  part: the three lists read, decoded and filled", lists);
    PrintRow("  reference: a bare top-level window of its size, shown", Measure(kRuns, [&] {
                 HWND bareWindow = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 100, 100, 756, 504, owner,
                                                   nullptr, nullptr, nullptr);
                 Pump(0);
                 DestroyWindow(bareWindow);
             }));
    PrintRatio("OpenCardWindow / read + decode", open, floor, 2.0);
    PrintRatio("  the lists' part / read + decode", lists, floor, 2.0);

    PrintHeading("CardWindow: selecting a card of 100 KB (the last of 1,001 in its file)");
    HWND card = OpenCardWindow(owner, run);
    Pump();
    CardWindow& w = *CardWindowFromHwnd(card);
    HWND list = w.cardLists[0];
    const Timing value = Measure(kRuns, [&] { (void)LoadCard(run, CardKind::Character, kCardsPerFile); });
    const std::wstring wide = GbkToWide(LoadCard(run, CardKind::Character, kCardsPerFile).content);
    std::printf("  (the card's content: %zu UTF-16 units in the box)\n", wide.size());
    // Each run starts from another card, as an author going down the list would.
    auto selectAfterShort = [&](auto then) {
        std::vector<double> ms;
        for (int i = 0; i <= kRuns; ++i) {
            SendMessageW(list, LB_SETCURSEL, 0, 0);
            Notify(list);
            Pump(0);
            const double start = NowMs();
            SelectLongCard(w);
            then();
            if (i > 0) ms.push_back(NowMs() - start);
            Pump(0);
        }
        std::sort(ms.begin(), ms.end());
        return Timing{ms[ms.size() / 2], ms.front()};
    };
    const Timing select = selectAfterShort([] {});
    const Timing whole = selectAfterShort([&] { PumpUntil([&] { return w.cardTextRest.empty(); }, 10000); });
    const Timing read = selectAfterShort([&] { (void)GetWindowTextLengthW(w.编辑框内容); });
    const std::wstring got = WindowTextOf(w.编辑框内容);
    const bool exact = got == wide;
    if (!exact) {
        std::size_t at = 0;
        while (at < got.size() && at < wide.size() && got[at] == wide[at])
            ++at;
        std::printf("    it holds %zu units of %zu, the first difference at %zu\n", got.size(), wide.size(), at);
    }
    PrintRow("selection until it returns (the name and the first screenful)", select);
    PrintRow("selection until the rest is in, pieces on the timer", whole);
    PrintRow("selection and at once a read of the box (takes in the rest)", read);
    std::printf("  (the box then holds the card's text exactly: %s)\n", exact ? "yes" : "NO");
    PrintRow("floor: LoadCard of that one value", value);
    const Timing wrapped = Measure(kRuns, [&] { SetWindowTextW(w.编辑框内容, wide.c_str()); });
    PrintRow("  reference: SetWindowTextW of all of it into the wrapping box", wrapped);
    HWND unwrapped = CreateWindowExW(0, L"Edit", L"", WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, 232, 96,
                                     296, 304, card, nullptr, nullptr, nullptr);
    SendMessageW(unwrapped, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    const Timing plain = Measure(kRuns, [&] { SetWindowTextW(unwrapped, wide.c_str()); });
    PrintRow("  reference: the same text into a box that does not wrap", plain);
    PrintRatio("selection / the unwrapped set", select, plain, 2.0);
    PrintRatio("selection / read + decode", select, value, 2.0);
    DestroyWindow(card);
    Pump();
}

// The card window over the same files, left open with its first list in focus for
// `seconds`, so that keys from outside can select the long card (End) and a screenshot
// show it.
void ShowCardsForLook(HWND owner, int seconds) {
    test::TempDir dir;
    PrepareCardFiles(dir.path());
    HWND card = OpenCardWindow(owner, dir.path());
    CardWindow& w = *CardWindowFromHwnd(card);
    SetWindowPos(card, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE);
    SetForegroundWindow(card);
    SetFocus(w.cardLists[0]);
    Pump(static_cast<DWORD>(seconds) * 1000);
    DestroyWindow(card);
    Pump();
}

} // namespace moban::bench
