/*
 * A Win32 tool window that checks chapter text against the word lists and lists each hit in a
 * virtual list view. RunCheck builds a fresh shared CheckSetup and checks the open chapter
 * straight from its editor box. It hands the book's other chapters to a detached worker thread,
 * which posts progress and then the filled BookCheck back to the window. A request counter makes
 * results of a replaced or stopped check drop out. Each change of chapters is followed by
 * MakeRows, which rebuilds rows and counts, and the list asks for cell text on demand. Only one
 * window exists at a time, held in g_openWindow.
 */
#include "wordlists/word_check_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <atomic>
#include <optional>
#include <thread>

#include "base/codepage.h"
#include "base/files.h"
#include "services/tool_window_win.h"
#include "services/app_messages_win.h"
#include "services/gdi_win.h"
#include "services/window_class_win.h"
#include "services/window_text_win.h"
#include "skin/skin_api_win.h"
#include "wordlists/word_check.h"
#include "wordlists/word_lists.h"
#include "wordlists/word_matcher.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanWordCheckWindow";
constexpr int kCaption = 26; // the skin draws its caption over the top of the client area
constexpr int kWidth = 860;
constexpr int kListTop = kCaption + 44;
constexpr int kListWidth = kWidth - 24;
constexpr int kListHeight = 150;
constexpr int kButtonsTop = kListTop + kListHeight + 10;
// Worked sizes: the list starts at 26 + 44 = 70, the buttons at 70 + 150 + 10 = 230, and the
// window is 230 + 26 + 12 = 268 high.
constexpr int kHeight = kButtonsTop + 26 + 12;
constexpr std::size_t kCharsAround = 12; // of the line, either side of a hit

// Cleared in WM_DESTROY; OpenWordCheckWindow reuses it while it is still a window.
HWND g_openWindow = nullptr;

// Hit offsets are into `text`, the bytes actually checked, and lines[i] belongs to hits[i]. An
// unreadable chapter has empty text and so no hits.
struct CheckedChapter {
    WordCheckChapter chapter;
    GbkString text;
    std::vector<WordHit> hits;
    std::vector<HitLine> lines;
    bool unreadable = false;
};

// The chapters of a book checked on the worker thread, posted back with kWordCheckDoneMessage.
struct BookCheck {
    struct Chapter {
        std::size_t index; // in the window's chapters
        GbkString path;
        GbkString text;
        std::vector<WordHit> hits;
        std::vector<HitLine> lines;
        // Left uninitialised here; the worker always sets it before the chapter is used.
        bool unreadable;
    };
    std::uint64_t request = 0;
    std::vector<Chapter> chapters;
    std::size_t done = 0; // the first chapters checked before a stop
};

// The lists and their automaton, shared with a check running on the worker thread.
struct CheckSetup {
    // The matcher is built from these lists, so every hit's entry indexes lists.entries of the
    // same setup.
    WordLists lists;
    WordMatcher matcher;
};

// One row of the list: a hit of a chapter.
struct Row {
    // Indexes into the window's chapters and then into that chapter's hits.
    std::uint32_t chapter;
    std::uint32_t hit;
};

// The order must match the column titles in OnCreate; kColumns is their count.
enum Column { kColWord, kColFix, kColCategory, kColCount, kColChapter, kColLine, kColAround, kColumns };

struct WordCheckWindow {
    HWND hwnd = nullptr;
    WordCheckAccess access;
    FontOwner font;
    HWND 单选框本章 = nullptr;
    HWND 单选框全书 = nullptr;
    HWND 列表 = nullptr;
    HWND 标签说明 = nullptr;
    HWND 按钮改正 = nullptr;
    HWND 按钮全部改正 = nullptr;
    HWND lastFocus = nullptr;

    // Replaced whole, never changed in place, so a worker holding the old pointer keeps its lists
    // and matcher alive.
    std::shared_ptr<const CheckSetup> setup = std::make_shared<CheckSetup>();
    std::uint64_t request = 0; // the book check the window waits for; older ones are dropped
    // Shared with the current worker; reset on stop, so each check gets a flag of its own.
    std::shared_ptr<std::atomic<bool>> cancel;
    // True only while a worker for the current request has not yet reported back.
    bool running = false;
    HWND 按钮检查 = nullptr;
    HWND 进度条 = nullptr;
    std::vector<CheckedChapter> chapters;
    std::vector<Row> rows;
    std::vector<int> counts; // per entry, over every checked chapter
    std::wstring cell;       // the text a list cell was last given; it must live until the next one

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnCreate();
    void OnCommand(int id, int code);
    LRESULT OnNotify(NMHDR* header);
    void On按钮检查Clicked();
    void On列表SelectionChanged();
    void On列表DoubleClicked();
    void On按钮改正Clicked(bool all);
    void OnGetDisplayText(NMLVDISPINFOW* info);

    void RunCheck();
    void StopCheck();
    void OnCheckProgress(WPARAM forRequest, LPARAM done);
    void OnCheckDone(LPARAM lp);
    void CheckChapterFromBox(std::size_t chapter);
    void MakeRows();
    void Summarise(const std::string& first = {}, const std::string& prefix = {});
    std::optional<Row> SelectedRow() const;
    void SelectRowOf(std::size_t chapter, std::size_t offset);
    bool IsOpen(std::size_t chapter) const;
    bool OpenChapterOf(std::size_t chapter);
    bool SelectInBox(const Row& row);
    std::optional<GbkString> BoxText() const;
    void SetNote(const std::string& utf8) { SetWindowTextW(标签说明, Utf8ToWide(utf8).c_str()); }
    HWND Control(const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y, int width, int height, int id,
                 DWORD exStyle = 0);
};

HWND WordCheckWindow::Control(const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y, int width,
                              int height, int id, DWORD exStyle) {
    return ToolControl(hwnd, font.Get(), cls, textUtf8, style, x, y, width, height, id, exStyle);
}

void WordCheckWindow::OnCreate() {
    // GB2312 charset so the Chinese labels and GBK text show in this font.
    font.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    单选框本章 =
        Control(L"Button", "", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 12, kCaption + 16, 16, 16, kIdChk本章);
    Control(L"Static", "本章", SS_LEFT, 30, kCaption + 17, 40, 16, -1, WS_EX_TRANSPARENT);
    单选框全书 = Control(L"Button", "", BS_AUTORADIOBUTTON, 72, kCaption + 16, 16, 16, kIdChk全书);
    Control(L"Static", "全书", SS_LEFT, 90, kCaption + 17, 40, 16, -1, WS_EX_TRANSPARENT);
    // The open chapter alone is checked until the author picks the whole book.
    SendMessageW(单选框本章, BM_SETCHECK, BST_CHECKED, 0);
    按钮检查 =
        Control(L"Button", "检查", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 136, kCaption + 11, 80, 26, kIdChk检查);
    标签说明 = Control(L"Static", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 230, kCaption + 17, kWidth - 242, 16,
                       kIdChk说明, WS_EX_TRANSPARENT);
    // A virtual list: tens of thousands of hits cost nothing to show.
    列表 = Control(WC_LISTVIEWW, "",
                   LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | WS_TABSTOP | WS_GROUP, 12, kListTop,
                   kListWidth, kListHeight, kIdChk列表, WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(列表, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // Column titles and widths in pixels, in Column order.
    const std::pair<const char*, int> columns[kColumns] = {{"词", 90},    {"改为", 80}, {"类别", 80},   {"次数", 44},
                                                           {"章节", 110}, {"行", 44},   {"所在行", 340}};
    for (int i = 0; i < kColumns; ++i) {
        std::wstring title = Utf8ToWide(columns[i].first);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = i == kColCount || i == kColLine ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = columns[i].second;
        column.pszText = title.data();
        ListView_InsertColumn(列表, i, &column);
    }
    Control(L"Static", "单击一行，在正文里选中这个词；双击或按回车，打开它所在的章节。", SS_LEFT | SS_NOPREFIX, 12,
            kButtonsTop + 6, 400, 16, -1, WS_EX_TRANSPARENT);
    进度条 = Control(PROGRESS_CLASSW, "", 0, 420, kButtonsTop + 6, 120, 16, -1);
    // Shown only while a book is checked on the worker.
    ShowWindow(进度条, SW_HIDE);
    按钮改正 = Control(L"Button", "改正", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, kWidth - 12 - 3 * 96, kButtonsTop, 88,
                       26, kIdChk改正);
    按钮全部改正 = Control(L"Button", "全部改正", BS_PUSHBUTTON | WS_TABSTOP, kWidth - 12 - 2 * 96, kButtonsTop, 88, 26,
                           kIdChk全部改正);
    Control(L"Button", "关闭", BS_PUSHBUTTON | WS_TABSTOP, kWidth - 12 - 88, kButtonsTop, 88, 26, kIdChk关闭);
    ApplySkin(hwnd);
    // The window opens already showing the open chapter's hits.
    RunCheck();
}

// Nullopt when no box accessor is given or no box exists. The box's UTF-16 text is turned into GBK
// so offsets match the matcher's bytes.
std::optional<GbkString> WordCheckWindow::BoxText() const {
    HWND box = access.box ? access.box() : nullptr;
    if (!box) return std::nullopt;
    GbkString text;
    WideToGbkInto(WindowText(box), text);
    return text;
}

// A chapter is open when its path equals the editor's open chapter path.
bool WordCheckWindow::IsOpen(std::size_t chapter) const {
    return chapter < chapters.size() && access.openChapter &&
           access.openChapter().path == chapters[chapter].chapter.path;
}

// Raising the flag ends the old worker at its next chapter; bumping request makes its progress and
// done messages be ignored.
void WordCheckWindow::StopCheck() {
    if (cancel) cancel->store(true);
    cancel.reset();
    ++request;
    running = false;
    ShowWindow(进度条, SW_HIDE);
    SetWindowTextW(按钮检查, Utf8ToWide("检查").c_str());
}

// The lists are read again at every check: the author may have changed them since. The open
// chapter is checked here, as its box holds it (changes not yet saved included); the other
// chapters of a book are read and checked on a worker thread, and the window goes on answering.
void WordCheckWindow::RunCheck() {
    StopCheck();
    EnsureWordListFolder(access.run);
    // A new setup instead of changing the old one, which a running worker may still read.
    auto fresh = std::make_shared<CheckSetup>();
    fresh->lists = LoadWordLists(WordListFolder(access.run));
    fresh->matcher = WordMatcher(fresh->lists);
    setup = std::move(fresh);
    chapters.clear();
    const WordCheckChapter open = access.openChapter ? access.openChapter() : WordCheckChapter{};
    const bool wholeBook = SendMessageW(单选框全书, BM_GETCHECK, 0, 0) == BST_CHECKED;
    std::string problem;
    // With no words, chapters stays empty and only the message is shown.
    if (setup->lists.Empty()) {
        problem = "词库里还没有词：把词表（.txt）放进程序旁的 配置\\词库 文件夹，写法见其中的“词库说明.txt”。";
    } else if (wholeBook) {
        std::vector<WordCheckChapter> book =
            access.bookChapters ? access.bookChapters() : std::vector<WordCheckChapter>{};
        if (book.empty()) problem = "请先打开一本书里的章节。";
        for (WordCheckChapter& c : book)
            chapters.push_back({std::move(c), {}, {}, {}, false});
    } else if (open.path.empty()) {
        problem = "请先打开一个章节。";
    } else {
        chapters.push_back({open, {}, {}, {}, false});
    }
    auto job = std::make_unique<BookCheck>();
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        // The open chapter comes from its box, unsaved edits included; every other chapter is
        // queued for the worker to read from its file.
        if (chapters[i].chapter.path == open.path) CheckChapterFromBox(i);
        else job->chapters.push_back({i, chapters[i].chapter.path, {}, {}, {}, false});
    }
    // Rows are made now, so the open chapter's hits show while the book is still being checked.
    MakeRows();
    if (job->chapters.empty()) {
        Summarise(problem);
        // Only focuses the first row without selecting it, so nothing is selected in the box yet.
        if (!rows.empty()) ListView_SetItemState(列表, 0, LVIS_FOCUSED, LVIS_FOCUSED);
        return;
    }
    running = true;
    cancel = std::make_shared<std::atomic<bool>>(false);
    job->request = request;
    // The bar's range is the number of chapters the worker reads.
    SendMessageW(进度条, PBM_SETRANGE32, 0, static_cast<LPARAM>(job->chapters.size()));
    SendMessageW(进度条, PBM_SETPOS, 0, 0);
    ShowWindow(进度条, SW_SHOW);
    SetWindowTextW(按钮检查, Utf8ToWide("停止").c_str());
    SetNote("正在检查全书……");
    // The thread gets the window handle, owns the job, and holds the setup and flag by shared
    // pointer, so it never touches the window object.
    std::thread([hwnd = hwnd, job = std::move(job), shared = setup, stop = cancel]() mutable {
        DWORD lastPost = GetTickCount();
        // A stop is seen between chapters; the chapter in hand is finished first.
        for (std::size_t i = 0; i < job->chapters.size() && !stop->load(); ++i) {
            BookCheck::Chapter& c = job->chapters[i];
            std::optional<std::string> bytes = ReadFileBytes(c.path);
            c.unreadable = !bytes;
            // An unreadable file becomes empty text and so gives no hits.
            c.text = std::move(bytes).value_or(std::string());
            c.hits = shared->matcher.Find(c.text);
            c.lines = HitLines(c.text, c.hits, kCharsAround);
            // Progress is posted at most once per 100 ms; unsigned subtraction stays right when
            // the tick count wraps.
            if (GetTickCount() - lastPost >= 100) {
                lastPost = GetTickCount();
                PostMessageW(hwnd, kWordCheckProgressMessage, static_cast<WPARAM>(job->request), i + 1);
            }
            // Set only after the chapter is complete, so chapters [0, done) hold results after a
            // stop.
            job->done = i + 1;
        }
        BookCheck* posted = job.release();
        // The message carries ownership; when it cannot be posted, because the window is gone, the
        // worker deletes the job itself.
        if (!PostMessageW(hwnd, kWordCheckDoneMessage, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
    }).detach();
}

void WordCheckWindow::OnCheckProgress(WPARAM forRequest, LPARAM done) {
    // Progress of an older request, or after a stop, is ignored.
    if (running && static_cast<std::uint64_t>(forRequest) == request)
        SendMessageW(进度条, PBM_SETPOS, static_cast<WPARAM>(done), 0);
}

void WordCheckWindow::OnCheckDone(LPARAM lp) {
    // Takes ownership, so a stale job is freed on the early return.
    std::unique_ptr<BookCheck> job(reinterpret_cast<BookCheck*>(lp));
    if (job->request != request) return;
    const bool stopped = job->done < job->chapters.size();
    // Chapters checked from the box are not in the job and stay marked as checked.
    std::vector<bool> checked(chapters.size(), true);
    for (std::size_t i = 0; i < job->chapters.size(); ++i) {
        BookCheck::Chapter& c = job->chapters[i];
        if (i >= job->done) {
            checked[c.index] = false;
            continue;
        }
        CheckedChapter& into = chapters[c.index];
        into.text = std::move(c.text);
        into.hits = std::move(c.hits);
        into.lines = std::move(c.lines);
        into.unreadable = c.unreadable;
    }
    // A stopped check shows what it found in the chapters it got to.
    if (stopped) {
        // Dropping the unreached chapters keeps the rest in order; row indices are rebuilt by
        // MakeRows right after.
        std::vector<CheckedChapter> kept;
        for (std::size_t i = 0; i < chapters.size(); ++i)
            if (checked[i]) kept.push_back(std::move(chapters[i]));
        chapters = std::move(kept);
    }
    // Called only now, after the results are merged; it bumps request so no later message for this
    // job counts.
    StopCheck();
    MakeRows();
    Summarise({}, stopped ? "已停止。" : "");
    if (!rows.empty()) ListView_SetItemState(列表, 0, LVIS_FOCUSED, LVIS_FOCUSED);
}

// No box gives empty text and no hits; a box-checked chapter is never marked unreadable.
void WordCheckWindow::CheckChapterFromBox(std::size_t chapter) {
    CheckedChapter& c = chapters[chapter];
    c.text = BoxText().value_or(GbkString());
    c.unreadable = false;
    c.hits = setup->matcher.Find(c.text);
    c.lines = HitLines(c.text, c.hits, kCharsAround);
}

void WordCheckWindow::MakeRows() {
    rows.clear();
    counts.assign(setup->lists.entries.size(), 0);
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t h = 0; h < chapters[c].hits.size(); ++h) {
            rows.push_back({static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(h)});
            // No range check is needed: chapters are cleared at each RunCheck, so every hit comes
            // from the current setup's matcher.
            ++counts[chapters[c].hits[h].entry];
        }
    }
    // The old rows are gone: a selection left on their numbers would name other hits.
    ListView_SetItemState(列表, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(列表, static_cast<int>(rows.size()), 0);
    InvalidateRect(列表, nullptr, TRUE);
    // Updates the fix buttons for the now empty selection.
    On列表SelectionChanged();
}

// What was found, and what in the lists or the book could not be read.
void WordCheckWindow::Summarise(const std::string& first, const std::string& prefix) {
    std::string text = prefix + first;
    if (first.empty()) {
        // Words are entries with at least one hit. Example: 5 rows of two entries give "共 5 处，2
        // 个词".
        const std::size_t words =
            static_cast<std::size_t>(std::count_if(counts.begin(), counts.end(), [](int n) { return n > 0; }));
        text += rows.empty() ? "没有找到词库里的词"
                             : "共 " + std::to_string(rows.size()) + " 处，" + std::to_string(words) + " 个词";
        text += "（" + std::to_string(chapters.size()) + " 章，词库 " + std::to_string(setup->lists.entries.size()) +
                " 条）";
    }
    if (setup->lists.damagedLines > 0)
        text += "；词库有 " + std::to_string(setup->lists.damagedLines) + " 行看不懂，已跳过";
    for (const WordListFileReport& f : setup->lists.files)
        if (f.unreadable) text += "；词表“" + GbkToUtf8(f.name) + "”读不出";
    std::string unreadable;
    for (const CheckedChapter& c : chapters)
        if (c.unreadable) unreadable += (unreadable.empty() ? "" : "、") + GbkToUtf8(c.chapter.name);
    if (!unreadable.empty()) text += "；读不出：" + unreadable;
    SetNote(text);
}

std::optional<Row> WordCheckWindow::SelectedRow() const {
    const int row = ListView_GetNextItem(列表, -1, LVNI_SELECTED);
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return std::nullopt;
    return rows[static_cast<std::size_t>(row)];
}

// After a change the rows of the chapter are new: the selection goes to the hit at or
// after where the old one was.
void WordCheckWindow::SelectRowOf(std::size_t chapter, std::size_t offset) {
    int chosen = -1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].chapter < chapter) continue;
        if (rows[r].chapter > chapter || chapters[chapter].hits[rows[r].hit].offset >= offset) {
            chosen = static_cast<int>(r);
            break;
        }
    }
    if (chosen < 0 && !rows.empty()) chosen = static_cast<int>(rows.size()) - 1;
    if (chosen < 0) return;
    ListView_SetItemState(列表, chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(列表, chosen, FALSE);
}

void WordCheckWindow::OnGetDisplayText(NMLVDISPINFOW* info) {
    // Out-of-range rows are left without text.
    if (!(info->item.mask & LVIF_TEXT) || info->item.iItem < 0 ||
        static_cast<std::size_t>(info->item.iItem) >= rows.size())
        return;
    const Row row = rows[static_cast<std::size_t>(info->item.iItem)];
    const CheckedChapter& c = chapters[row.chapter];
    const WordHit& hit = c.hits[row.hit];
    const WordEntry& entry = setup->lists.entries[hit.entry];
    switch (info->item.iSubItem) {
    // The word is shown as the text has it, which may differ in ASCII case from the list's word.
    case kColWord: cell = GbkToWide(c.text.substr(hit.offset, hit.length)); break;
    case kColFix: cell = GbkToWide(entry.fix); break;
    case kColCategory: cell = GbkToWide(setup->lists.categories[entry.category]); break;
    // The count covers every checked chapter, not only this row's.
    case kColCount: cell = std::to_wstring(counts[hit.entry]); break;
    case kColChapter: cell = GbkToWide(c.chapter.name); break;
    case kColLine: cell = std::to_wstring(c.lines[row.hit].lineNumber); break;
    case kColAround:
        cell = GbkToWide(c.lines[row.hit].before) + L"【" + GbkToWide(c.text.substr(hit.offset, hit.length)) + L"】" +
               GbkToWide(c.lines[row.hit].after);
        break;
    default: cell.clear();
    }
    info->item.pszText = cell.data();
}

// The hit selected in the chapter box, when its chapter is the open one and the hit is
// still there; otherwise the chapter is checked again from its box.
bool WordCheckWindow::SelectInBox(const Row& row) {
    HWND box = access.box ? access.box() : nullptr;
    if (!box || !IsOpen(row.chapter)) return false;
    const std::optional<GbkString> text = BoxText();
    const WordHit hit = chapters[row.chapter].hits[row.hit];
    const WordEntry& entry = setup->lists.entries[hit.entry];
    if (!text || hit.offset + hit.length > text->size() ||
        AsciiLower(GbkView(*text).substr(hit.offset, hit.length)) != AsciiLower(entry.word)) {
        CheckChapterFromBox(row.chapter);
        MakeRows();
        Summarise();
        SelectRowOf(row.chapter, hit.offset);
        return false;
    }
    // Hit offsets are GBK bytes, while EM_SETSEL takes UTF-16 units of the box text.
    const TextRange units = ByteRangeToUtf16(*text, {hit.offset, hit.offset + hit.length});
    SendMessageW(box, EM_SETSEL, units.start, units.end);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    return true;
}

void WordCheckWindow::On列表SelectionChanged() {
    const std::optional<Row> row = SelectedRow();
    // Both fix buttons are enabled only when the selected row's entry is a typo.
    const bool typo = row && setup->lists.entries[chapters[row->chapter].hits[row->hit].entry].IsTypo();
    EnableWindow(按钮改正, typo);
    EnableWindow(按钮全部改正, typo);
    if (row) SelectInBox(*row);
}

bool WordCheckWindow::OpenChapterOf(std::size_t chapter) {
    if (IsOpen(chapter)) return true;
    // IsOpen is tested again, so a reported open that left another chapter open still counts as
    // failure.
    if (!access.openChapterAt || !access.openChapterAt(chapters[chapter].chapter.path) || !IsOpen(chapter)) {
        SetNote("打不开“" + GbkToUtf8(chapters[chapter].chapter.name) + "”");
        return false;
    }
    return true;
}

void WordCheckWindow::On列表DoubleClicked() {
    const std::optional<Row> row = SelectedRow();
    if (!row) return;
    // Saved first, because checking the chapter again replaces its hits.
    const std::size_t offset = chapters[row->chapter].hits[row->hit].offset;
    const bool wasOpen = IsOpen(row->chapter);
    if (!OpenChapterOf(row->chapter)) return;
    // The box of a chapter just opened may differ from its file (line ends): checked again.
    if (!wasOpen) {
        CheckChapterFromBox(row->chapter);
        MakeRows();
        Summarise();
        SelectRowOf(row->chapter, offset);
    }
    HWND box = access.box ? access.box() : nullptr;
    if (box) {
        // Brings the editor's top-level window forward and gives the box the keyboard.
        SetForegroundWindow(GetAncestor(box, GA_ROOT));
        SetFocus(box);
    }
}

// "改正": the selected typo; "全部改正": every typo of its chapter, as one change.
void WordCheckWindow::On按钮改正Clicked(bool all) {
    const std::optional<Row> row = SelectedRow();
    if (!row || !access.fixInBox) return;
    const std::size_t chapter = row->chapter;
    const WordHit old = chapters[chapter].hits[row->hit];
    if (!OpenChapterOf(chapter)) return;
    HWND box = access.box ? access.box() : nullptr;
    // A chapter still coming in is only partly in its box.
    if (!box || (GetWindowLongW(box, GWL_STYLE) & ES_READONLY)) return SetNote("本章还在读入，请稍候再试");
    // Checked again so the hits' offsets match the box text that fixInBox will change.
    CheckChapterFromBox(chapter);
    const CheckedChapter& c = chapters[chapter];
    std::vector<WordHit> chosen;
    if (all) {
        // Every hit goes in; FixesSpan leaves the non-typo ones out.
        chosen = c.hits;
    } else {
        // The same hit, found again in the text as the box holds it now.
        for (const WordHit& h : c.hits)
            if (h.entry == old.entry && (chosen.empty() || (h.offset <= old.offset))) chosen = {h};
    }
    // Nullopt when nothing was chosen or no chosen typo is still there.
    const std::optional<FixSpan> span = FixesSpan(c.text, chosen, setup->lists);
    if (!span) {
        MakeRows();
        Summarise("本章没有可改正的错词了");
        return;
    }
    std::size_t fixed = 0;
    // Counts typo hits that start inside the replaced range, for the message.
    for (const WordHit& h : chosen)
        if (h.offset >= span->start && h.offset < span->end && setup->lists.entries[h.entry].IsTypo()) ++fixed;
    // The byte range is turned into UTF-16 units of the text as it was before the change.
    access.fixInBox(ByteRangeToUtf16(c.text, {span->start, span->end}), GbkToWide(span->replacement));
    CheckChapterFromBox(chapter);
    MakeRows();
    Summarise();
    // After fixing all, the selection goes to the chapter's first remaining hit.
    SelectRowOf(chapter, all ? 0 : old.offset);
    SetNote("已改正 " + std::to_string(fixed) + " 处，可以在正文里按 Ctrl+Z 撤销；保存后才写入文件");
}

// While a book is being checked the button stops it.
void WordCheckWindow::On按钮检查Clicked() {
    if (!running) return RunCheck();
    // Only raises the flag; the worker's done message then brings the partial result.
    if (cancel) cancel->store(true);
}

void WordCheckWindow::OnCommand(int id, int code) {
    switch (id) {
    case kIdChk本章:
    case kIdChk全书:
        // Switching between the open chapter and the whole book checks again.
        if (code == BN_CLICKED) RunCheck();
        return;
    case kIdChk检查:
        if (code == BN_CLICKED) On按钮检查Clicked();
        return;
    case kIdChk改正:
        if (code == BN_CLICKED) On按钮改正Clicked(false);
        return;
    case kIdChk全部改正:
        if (code == BN_CLICKED) On按钮改正Clicked(true);
        return;
    case kIdChk关闭:
        if (code == BN_CLICKED) DestroyWindow(hwnd);
        return;
    // Enter and Esc, as the keyboard routing hands them out.
    case IDOK: On列表DoubleClicked(); return;
    case IDCANCEL: DestroyWindow(hwnd); return;
    }
}

LRESULT WordCheckWindow::OnNotify(NMHDR* header) {
    // Only the list's notifications are handled.
    if (header->hwndFrom != 列表) return 0;
    switch (header->code) {
    case LVN_GETDISPINFOW: OnGetDisplayText(reinterpret_cast<NMLVDISPINFOW*>(header)); return 0;
    case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        // A virtual list tells a change of many rows with the row -1.
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
            On列表SelectionChanged();
        return 0;
    }
    case NM_DBLCLK: On列表DoubleClicked(); return 0;
    }
    return 0;
}

LRESULT WordCheckWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_CTLCOLORSTATIC: return SkinTransparentLabelColors(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    // Falls through to DefWindowProc after noting which control had focus.
    case WM_ACTIVATE: NoteFocusAtDeactivate(hwnd, wp, lastFocus); break;
    // Focus comes back to the control noted at deactivation, or to the list.
    case WM_SETFOCUS: SetFocus(lastFocus && IsWindow(lastFocus) ? lastFocus : 列表); return 0;
    case kWordCheckProgressMessage: OnCheckProgress(wp, lp); return 0;
    case kWordCheckDoneMessage: OnCheckDone(lp); return 0;
    case WM_DESTROY:
        // The worker stops at its next chapter; its done message then cannot be posted, so it
        // deletes its job itself.
        if (cancel) cancel->store(true);
        if (g_openWindow == hwnd) g_openWindow = nullptr;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

HWND WordCheckWindowHandle() { return g_openWindow; }

// Handles the keys for the open window only.
bool PreTranslateWordCheckKeys(MSG& msg) { return DialogKeys(g_openWindow, msg); }

HWND OpenWordCheckWindow(HWND owner, WordCheckAccess access) {
    // An open window is given the new access and checks again instead of making a second window.
    if (g_openWindow && IsWindow(g_openWindow)) {
        if (auto* self = WindowObject<WordCheckWindow>(g_openWindow)) {
            self->access = std::move(access);
            self->RunCheck();
        }
        BringToolWindowForward(g_openWindow);
        return g_openWindow;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassInfo classInfo;
    classInfo.name = kClassName;
    classInfo.background = GetSysColorBrush(COLOR_BTNFACE);
    if (!RegisterObjectWindowClass<WordCheckWindow>(instance, classInfo)) return nullptr;
    auto window = std::make_unique<WordCheckWindow>();
    window->access = std::move(access);
    // Over the top of the main window, where the outline and notes are: the chapter box below
    // stays in sight, so a selected hit can be seen there.
    const auto [x, y] = PlaceOverOwner(owner, kWidth, kHeight, 0);
    const std::wstring caption = Utf8ToWide("检查");
    HWND hwnd =
        CreateObjectWindow(std::move(window), 0, kClassName, caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                           x, y, kWidth, kHeight, owner, nullptr, instance);
    if (!hwnd) return nullptr;
    // Recorded so later opens reuse this window.
    g_openWindow = hwnd;
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

} // namespace moban
