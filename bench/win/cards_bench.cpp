// Opening the card window over three card files of 1,000 cards each, and selecting a
// card of 100 KB, beside the least the same work can cost: reading and decoding the
// files (or the one value) through the card layer alone.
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

void SelectLongCard(CardWindow& w) {
    HWND list = w.cardLists[0];
    SendMessageW(list, LB_SETCURSEL, kCardsPerFile, 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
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
    const Timing select = Measure(kRuns, [&] { SelectLongCard(w); });
    const Timing value = Measure(kRuns, [&] { (void)LoadCard(run, CardKind::Character, kCardsPerFile); });
    const std::wstring wide = GbkToWide(LoadCard(run, CardKind::Character, kCardsPerFile).content);
    std::printf("  (the card's content: %zu UTF-16 units in the box)\n", wide.size());
    PrintRow("selection until the card is in the boxes", select);
    PrintRow("floor: LoadCard of that one value", value);
    PrintRow("  part: SetWindowTextW of the content into its box",
             Measure(kRuns, [&] { SetWindowTextW(w.编辑框内容, wide.c_str()); }));
    HWND unwrapped = CreateWindowExW(0, L"Edit", L"", WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, 232, 96,
                                     296, 304, card, nullptr, nullptr, nullptr);
    SendMessageW(unwrapped, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    PrintRow("  reference: the same text into a box that does not wrap",
             Measure(kRuns, [&] { SetWindowTextW(unwrapped, wide.c_str()); }));
    PrintRatio("selection / read + decode", select, value, 2.0);
    DestroyWindow(card);
    Pump();
}

} // namespace moban::bench
