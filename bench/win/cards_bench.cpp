// Opening the card window over three card files of 1,000 cards each, and selecting a
// card of 100 KB, beside the least the same work can cost: reading and decoding the
// files (or the one value) through the card layer alone.
#include <algorithm>
#include <string>
#include <vector>

#include "base/codepage.h"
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

} // namespace

void BenchCards(HWND owner) {
    test::TempDir dir;
    const GbkString& run = dir.path();
    PrepareCardFiles(run);

    PrintHeading("CardWindow: opening over three files of 1,000 cards each");
    HWND card = nullptr;
    const double warm = NowMs();
    card = OpenCardWindow(owner, run);
    std::printf("  first opening %.1f ms\n", NowMs() - warm);
    DestroyWindow(card);
    Pump();
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const double start = NowMs();
        card = OpenCardWindow(owner, run);
        ms.push_back(NowMs() - start);
        Pump();
        if (i + 1 < kRuns) {
            DestroyWindow(card);
            Pump();
        }
    }
    std::sort(ms.begin(), ms.end());
    const Timing open = {ms[ms.size() / 2], ms.front()};
    const Timing floor = Measure(kRuns, [&] {
        for (CardKind kind : kAllCardKinds)
            (void)LoadCardList(run, kind);
    });
    PrintRow("OpenCardWindow until it is shown", open);
    PrintRow("floor: LoadCardList of the three files", floor);
    PrintRatio("OpenCardWindow / read + decode", open, floor, 2.0);

    PrintHeading("CardWindow: selecting a card of 100 KB (the last of 1,001 in its file)");
    CardWindow& w = *CardWindowFromHwnd(card);
    const Timing select = Measure(kRuns, [&] { SelectLongCard(w); });
    const Timing value = Measure(kRuns, [&] { (void)LoadCard(run, CardKind::Character, kCardsPerFile); });
    PrintRow("selection until the card is in the boxes", select);
    PrintRow("floor: LoadCard of that one value", value);
    PrintRatio("selection / read + decode", select, value, 2.0);
    DestroyWindow(card);
    Pump();
}

} // namespace moban::bench
