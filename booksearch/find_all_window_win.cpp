/*
 * Runs the book search and replace functions on a worker thread behind a single tool window and
 * shows the matches in an owner-data list. Start reads the boxes, saves the open chapter and asks
 * the access callbacks for the chapters. RunWorker then starts a thread that passes each chapter's
 * hits through SearchShared with a kFindAllHitsMessage, and passes a heap JobResult with
 * kFindAllDoneMessage at the end. A progress timer reads the shared counts, and OnDone joins the
 * thread. Replace-all runs as a find first. After the author confirms, a Replace job rewrites the
 * files with the owner disabled, and the open chapter is changed through its box afterwards.
 */
#include "booksearch/find_all_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "base/codepage.h"
#include "services/tool_window_win.h"
#include "services/app_messages_win.h"
#include "services/gdi_win.h"
#include "services/message_box_win.h"
#include "services/window_class_win.h"
#include "services/window_text_win.h"
#include "skin/skin_api_win.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanFindAllWindow";
constexpr int kCaption = 26; // the skin draws its caption over the top of the client area
constexpr int kWidth = 760;
// Rows are stacked from the caption down: kRow1 = 40, kRow2 = 72, kListTop = 104, kBottom = 104 +
// 220 + 10 = 334, and the window is 374 high.
constexpr int kRow1 = kCaption + 14;
constexpr int kRow2 = kRow1 + 32;
constexpr int kListTop = kRow2 + 32;
constexpr int kListHeight = 220;
constexpr int kBottom = kListTop + kListHeight + 10;
constexpr int kHeight = kBottom + 40;
// Index of the "内容" column in the columns OnCreate inserts (书, 章节, 行, 内容); only this column is
// custom-drawn.
constexpr int kContextColumn = 3;
// The bar and note are refreshed on this timer, not once per chapter, so a fast search does not
// flood the window with redraws.
constexpr UINT kProgressMs = 100;
constexpr UINT kShowRetryMs = 100;
constexpr int kShowRetries = 100; // ten seconds for a long chapter to come in

// The one window at a time: OpenFindAllWindow brings it forward instead of making a second, and
// OnDestroy clears it.
HWND g_openWindow = nullptr;

// What the worker and the window share; the worker only adds matches, counts and the end.
struct SearchShared {
    std::mutex mutex;
    std::vector<SearchHit> pending; // matches found and not yet listed
    bool posted = false;            // a kFindAllHitsMessage is on its way
    // Set by the window (stop, Esc, destroy) and read by the worker's progress callback between
    // chapters.
    std::atomic<bool> cancel{false};
    // Written by the worker's progress callback; total is set before the thread starts, so the
    // first timer tick already has it.
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
};

// None means idle and is what Start checks; FindToReplace is a find whose end asks whether to
// replace.
enum class Job { None, Find, FindToReplace, Replace };

// Posted with kFindAllDoneMessage when the worker ends.
struct JobResult {
    // Only the report that matches job is filled in; the other keeps its defaults.
    Job job = Job::None;
    FindReport find;
    ReplaceReport replace;
};

std::string Count(std::size_t n) { return std::to_string(n); }

// Text for one failed chapter in the replace summary; the empty string is reached only for a value
// outside the enum.
const char* FailureText(ReplaceFailure why) {
    switch (why) {
    case ReplaceFailure::Unreadable: return "读不出来";
    case ReplaceFailure::VersionFailed: return "存不了版本，没有改";
    case ReplaceFailure::WriteFailed: return "写不进去，没有改";
    }
    return "";
}

// The state of one find-all window, handed to CreateObjectWindow and found again through
// WindowObject from its handle.
struct FindAllWindow {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    // Callbacks into the main window; each one is tested before it is called, since any may be
    // empty.
    FindAllAccess access;
    FontOwner font;
    HWND 查找内容 = nullptr;
    HWND 替换内容 = nullptr;
    HWND 忽略大小写 = nullptr;
    HWND 本书 = nullptr;
    HWND 本书标签 = nullptr;
    HWND 全部书籍 = nullptr;
    HWND 按钮查找 = nullptr;
    HWND 按钮全部替换 = nullptr;
    HWND 按钮停止 = nullptr;
    HWND 结果 = nullptr;
    HWND 进度 = nullptr;
    HWND 说明 = nullptr;
    // The control that gets the keys back when the window is activated or focused again;
    // WM_ACTIVATE updates it.
    HWND lastFocus = nullptr;

    // The search the list shows.
    std::vector<SearchChapter> chapters;
    // Every hit listed so far; hit.chapter indexes chapters, so Start replaces chapters and clears
    // rows together.
    std::vector<SearchHit> rows;
    GbkString needle;
    GbkString replacement;
    bool ignoreCase = false;
    // Reused for each cell the list asks for; FillCell copies it into the list's own buffer.
    std::wstring cell; // the text handed to the list for one cell

    Job job = Job::None;
    std::shared_ptr<SearchShared> shared;
    // Must be joined before it is assigned again or the window goes, since destroying or
    // reassigning a joinable std::thread terminates the program.
    std::thread worker;
    // Records that this window disabled the owner, so only that disabling is undone.
    bool ownerDisabled = false;

    // A match whose chapter was still coming in when it was asked for.
    struct PendingShow {
        GbkString path;
        std::size_t offset = 0;
        std::size_t length = 0;
        int tries = 0;
    };
    std::optional<PendingShow> pendingShow;

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnCreate();
    void OnCommand(int id, int code);
    LRESULT OnNotify(NMHDR* header);
    void OnDestroy();
    void SetAccess(FindAllAccess a);
    void Start(Job kind);
    void RunWorker(Job kind);
    void On按钮停止Clicked();
    void OnHits();
    void OnDone(LPARAM lp);
    void OnFindDone(const JobResult& result);
    void OnReplaceDone(const JobResult& result);
    void RefreshProgress();
    void ShowRow(int row);
    void TryPendingShow();
    void SetBusy(bool busy);
    void SetNote(const std::string& utf8);
    void FillCell(NMLVDISPINFOW* info);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);
    void DrawContext(HDC dc, int row, bool selected);
    std::wstring ContextParts(const SearchHit& hit, std::wstring& match, std::wstring& after) const;
    std::string ChapterLabel(std::size_t chapter) const;
    HWND Control(const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y, int width, int height, int id,
                 DWORD exStyle = 0);
};

// Every control is made through ToolControl with the window's font.
HWND FindAllWindow::Control(const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y, int width, int height,
                            int id, DWORD exStyle) {
    return ToolControl(hwnd, font.Get(), cls, textUtf8, style, x, y, width, height, id, exStyle);
}

void FindAllWindow::OnCreate() {
    // A negative height asks for a character height of 12 logical units rather than a cell height.
    font.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    Control(L"Static", "查找：", SS_LEFT, 12, kRow1 + 4, 48, 16, -1, WS_EX_TRANSPARENT);
    查找内容 = Control(L"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 60, kRow1, 220, 22, kIdFa查找内容,
                       WS_EX_CLIENTEDGE);
    Control(L"Static", "替换为：", SS_LEFT, 292, kRow1 + 4, 56, 16, -1, WS_EX_TRANSPARENT);
    替换内容 = Control(L"Edit", "", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 348, kRow1, 220, 22, kIdFa替换内容,
                       WS_EX_CLIENTEDGE);
    按钮查找 = Control(L"Button", "查找", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 580, kRow1 - 2, 80, 26, kIdFa查找);
    按钮全部替换 = Control(L"Button", "全部替换", BS_PUSHBUTTON | WS_TABSTOP, 668, kRow1 - 2, 80, 26, kIdFa全部替换);
    忽略大小写 =
        Control(L"Button", "", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 12, kRow2 + 4, 16, 16, kIdFa忽略大小写);
    Control(L"Static", "忽略英文大小写", SS_LEFT, 30, kRow2 + 5, 100, 16, -1, WS_EX_TRANSPARENT);
    本书 = Control(L"Button", "", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 150, kRow2 + 4, 16, 16, kIdFa本书);
    本书标签 =
        Control(L"Static", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 168, kRow2 + 5, 250, 16, -1, WS_EX_TRANSPARENT);
    全部书籍 = Control(L"Button", "", BS_AUTORADIOBUTTON, 428, kRow2 + 4, 16, 16, kIdFa全部书籍);
    Control(L"Static", "全部书籍", SS_LEFT, 446, kRow2 + 5, 70, 16, -1, WS_EX_TRANSPARENT);
    按钮停止 = Control(L"Button", "停止", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 668, kRow2, 80, 26, kIdFa停止);
    // Stop is enabled only while a job runs; SetBusy switches it with Find and Replace All.
    EnableWindow(按钮停止, FALSE);
    // Owner data: the list asks for the rows it shows, so 50,000 matches cost no items.
    结果 = Control(WC_LISTVIEWW, "",
                   LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | WS_TABSTOP | WS_GROUP, 12, kListTop,
                   kWidth - 24, kListHeight, kIdFa结果, WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(结果, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // Column widths add up to 710, inside the 736 pixel wide list.
    const std::pair<const char*, int> columns[] = {{"书", 90}, {"章节", 130}, {"行", 50}, {"内容", 440}};
    for (int i = 0; i < 4; ++i) {
        std::wstring title = Utf8ToWide(columns[i].first);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        // The line number column is right-aligned so numbers line up.
        column.fmt = i == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = columns[i].second;
        column.pszText = title.data();
        ListView_InsertColumn(结果, i, &column);
    }
    进度 = Control(PROGRESS_CLASSW, "", PBS_SMOOTH, 12, kBottom + 2, 180, 14, kIdFa进度);
    // Per-mille range: RefreshProgress sets done * 1000 / total, e.g. 37 of 120 chapters gives
    // 308.
    SendMessageW(进度, PBM_SETRANGE32, 0, 1000);
    说明 = Control(L"Static", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 204, kBottom + 1, kWidth - 216, 16, kIdFa说明,
                   WS_EX_TRANSPARENT);
    // Skinned once every control exists.
    ApplySkin(hwnd);
    lastFocus = 查找内容;
}

// With a book name the "本书" choice is enabled and checked; without one only the whole library can
// be searched. The radio choice is reset on each call.
void FindAllWindow::SetAccess(FindAllAccess a) {
    access = std::move(a);
    const bool book = !access.bookName.empty();
    SetWindowTextW(本书标签,
                   Utf8ToWide(book ? "本书《" + GbkToUtf8(access.bookName) + "》" : "本书（未选书）").c_str());
    EnableWindow(本书, book);
    SendMessageW(本书, BM_SETCHECK, book ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(全部书籍, BM_SETCHECK, book ? BST_UNCHECKED : BST_CHECKED, 0);
    // Transparent labels need the parent repainted under them to clear the old label text.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void FindAllWindow::SetNote(const std::string& utf8) {
    SetWindowTextW(说明, Utf8ToWide(utf8).c_str());
    // A transparent label leaves its old text under the new one unless what is behind it is drawn again.
    RECT r;
    GetWindowRect(说明, &r);
    // Two points, the rectangle's corners, converted from screen to client coordinates for
    // RedrawWindow.
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(hwnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The timer runs only while busy. When idle again, the bar goes back to zero and the keys return
// to the find box if nothing, or a now disabled button such as Stop, has them.
void FindAllWindow::SetBusy(bool busy) {
    EnableWindow(按钮查找, !busy);
    EnableWindow(按钮全部替换, !busy);
    EnableWindow(按钮停止, busy);
    if (busy) {
        SetTimer(hwnd, kFindAllProgressTimer, kProgressMs, nullptr);
        SetFocus(按钮停止);
    } else {
        KillTimer(hwnd, kFindAllProgressTimer);
        SendMessageW(进度, PBM_SETPOS, 0, 0);
        if (GetFocus() == nullptr || !IsWindowEnabled(GetFocus())) SetFocus(查找内容);
    }
}

std::string FindAllWindow::ChapterLabel(std::size_t chapter) const {
    // An index past the chapters gives an empty label; a top-level chapter has no 《book》 prefix.
    if (chapter >= chapters.size()) return "";
    const SearchChapter& c = chapters[chapter];
    return (c.book.empty() ? "" : "《" + GbkToUtf8(c.book) + "》") + GbkToUtf8(c.name);
}

// Find and the find before a replacement: the open chapter is saved first, so its file
// holds what its box shows and the list and the replacement count the same text.
void FindAllWindow::Start(Job kind) {
    // One job at a time; Enter or a click while a job runs does nothing.
    if (job != Job::None) return;
    const GbkString typed = WideToGbk(WindowText(查找内容));
    if (typed.empty()) {
        SetNote("请先输入要查找的内容。");
        SetFocus(查找内容);
        return;
    }
    // Saving happens only when there is an open chapter and a saver; a failed save ends the find
    // before any chapter is read.
    if (access.openChapter && !access.openChapter().empty() && access.saveOpen && !access.saveOpen()) {
        SetNote("打开的章节没能保存，没有查找。");
        return;
    }
    const bool whole = SendMessageW(全部书籍, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // The scope follows the radio buttons; without a chapters callback the list is empty and
    // nothing runs.
    chapters = access.chapters ? access.chapters(whole) : std::vector<SearchChapter>();
    needle = typed;
    replacement = WideToGbk(WindowText(替换内容));
    ignoreCase = SendMessageW(忽略大小写, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // Old rows are dropped here because they index the previous chapters list.
    rows.clear();
    ListView_SetItemCountEx(结果, 0, 0);
    // Without chapters no worker starts and job stays None.
    if (chapters.empty()) {
        SetNote(whole ? "书库里没有章节。" : "这本书没有章节。");
        return;
    }
    RunWorker(kind);
}

// All window state is set on the UI thread before the thread starts, so the first progress tick
// sees the right total.
void FindAllWindow::RunWorker(Job kind) {
    job = kind;
    shared = std::make_shared<SearchShared>();
    shared->total = chapters.size();
    SetBusy(true);
    SetNote(kind == Job::Replace ? "正在替换……" : "正在查找……");
    // The thread works on its own copies of the chapters, needle and settings, never on the
    // window's members; only shared is common to both.
    std::vector<SearchChapter> list = chapters;
    ReplaceRequest request;
    // The replace request is built only for Replace. skipPath leaves the open chapter to
    // OnReplaceDone, which changes it through its box.
    if (kind == Job::Replace) {
        if (access.replaceRequest) request = access.replaceRequest();
        request.needle = needle;
        request.replacement = replacement;
        request.ignoreCase = ignoreCase;
        request.skipPath = access.openChapter ? access.openChapter() : GbkString();
    }
    // Joined before the window goes, so it may post to it to the end.
    worker = std::thread([hwnd = hwnd, shared = shared, kind, list = std::move(list), request = std::move(request),
                          needle = needle, ignoreCase = ignoreCase] {
        // On the heap because it crosses threads as the done message's lParam; whoever takes the
        // message owns it.
        auto result = std::make_unique<JobResult>();
        result->job = kind;
        // Returning false once cancel is set stops the search after the current chapter; the total
        // argument is unused because total was stored beforehand.
        auto progress = [&shared](std::size_t done, std::size_t) {
            shared->done = done;
            return !shared->cancel.load();
        };
        if (kind == Job::Replace) {
            result->replace = ReplaceAcross(list, request, progress);
        } else {
            result->find = FindAcross(
                list, needle, ignoreCase,
                [&](std::vector<SearchHit>& hits) {
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    // Swapping into an empty pending list avoids a copy and hands the sink an
                    // empty vector back.
                    if (shared->pending.empty()) shared->pending.swap(hits);
                    else
                        shared->pending.insert(shared->pending.end(), std::make_move_iterator(hits.begin()),
                                               std::make_move_iterator(hits.end()));
                    // One message at a time: the window takes everything waiting when it comes.
                    if (!shared->posted) shared->posted = PostMessageW(hwnd, kFindAllHitsMessage, 0, 0) != FALSE;
                },
                progress);
        }
        // Released only for the post: OnDone, or OnDestroy's drain of the queue, deletes it; if
        // the post fails it is deleted here.
        JobResult* posted = result.release();
        if (!PostMessageW(hwnd, kFindAllDoneMessage, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
    });
}

// Takes everything waiting under the lock and clears posted so the worker posts again for the next
// batch. The list is then grown without scrolling or repainting every row.
void FindAllWindow::OnHits() {
    if (!shared) return;
    std::vector<SearchHit> taken;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        taken.swap(shared->pending);
        shared->posted = false;
    }
    // Empty when OnDone drains after the last message was already handled.
    if (taken.empty()) return;
    if (rows.empty()) rows = std::move(taken);
    else rows.insert(rows.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    ListView_SetItemCountEx(结果, static_cast<int>(rows.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void FindAllWindow::RefreshProgress() {
    if (!shared) return;
    const std::size_t total = shared->total.load();
    const std::size_t done = shared->done.load();
    // A zero total leaves the bar at zero instead of dividing by zero.
    SendMessageW(进度, PBM_SETPOS, total ? static_cast<WPARAM>(done * 1000 / total) : 0, 0);
    // After a stop the bar still moves but the "正在停止" note stays.
    if (shared->cancel) return;
    const std::string what = job == Job::Replace ? "正在替换" : "正在查找";
    SetNote(what + "：第 " + Count(done) + " / " + Count(total) + " 章" +
            (job == Job::Replace ? "" : "，已找到 " + Count(rows.size()) + " 处"));
}

// Only sets the flag: the worker ends after its current chapter and the result still arrives
// through the done message. The button is disabled so the flag is not set twice.
void FindAllWindow::On按钮停止Clicked() {
    if (!shared) return;
    shared->cancel = true;
    EnableWindow(按钮停止, FALSE);
    SetNote("正在停止……");
}

// Owns the result from here. The join returns quickly since posting was the worker's last step,
// and it must come before RunWorker may assign worker again.
void FindAllWindow::OnDone(LPARAM lp) {
    std::unique_ptr<JobResult> result(reinterpret_cast<JobResult*>(lp));
    if (worker.joinable()) worker.join();
    // OnHits needs shared, so it runs before shared is reset.
    OnHits(); // the last chapter's matches may still wait
    shared.reset();
    // Job goes to None and busy off before the reports are handled, because OnFindDone may start
    // the Replace job, which sets both again.
    job = Job::None;
    if (ownerDisabled) {
        EnableWindow(owner, TRUE);
        ownerDisabled = false;
    }
    SetBusy(false);
    if (result->job == Job::Replace) OnReplaceDone(*result);
    else OnFindDone(*result);
}

// Unreadable chapters are named by the first one, with "等" when there are more. A FindToReplace
// asks for confirmation only when it was not stopped and found at least one match.
void FindAllWindow::OnFindDone(const JobResult& result) {
    const FindReport& r = result.find;
    std::string note = r.cancelled ? "已停止。找到 " : "共找到 ";
    note += Count(r.hits) + " 处，在 " + Count(r.chaptersWithHits) + " 章中。";
    if (!r.unreadable.empty()) {
        note += "有 " + Count(r.unreadable.size()) + " 章读不出来：" + ChapterLabel(r.unreadable[0]);
        if (r.unreadable.size() > 1) note += " 等";
    }
    SetNote(note);
    if (result.job != Job::FindToReplace || r.cancelled) return;
    if (r.hits == 0) {
        ShowSkinnedMessageBox(hwnd, "没有找到要替换的内容。", MB_OK, "全部替换", true);
        return;
    }
    // The question quotes the find's counts, e.g. 12 matches in 3 chapters, and the replacement
    // text.
    std::string ask = "共 " + Count(r.hits) + " 处，在 " + Count(r.chaptersWithHits) + " 章中。\r\n全部替换为“" +
                      GbkToUtf8(replacement) + "”？\r\n每一章改动前都会先存一个版本。";
    if (!r.unreadable.empty()) ask += "\r\n（有 " + Count(r.unreadable.size()) + " 章读不出来，不会替换。）";
    if (ShowSkinnedMessageBox(hwnd, ask, MB_OKCANCEL, "全部替换", true) != kAnswerOk) return;
    // The other chapters stay as they are while their files are rewritten: the author cannot
    // open one of them meanwhile and save the old text over the new.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    RunWorker(Job::Replace);
}

void FindAllWindow::OnReplaceDone(const JobResult& result) {
    // A copy, so the open chapter's changes can be added to the counts.
    ReplaceReport r = result.replace;
    // The open chapter goes through its box, after the files: one change the author can undo.
    const GbkString open = access.openChapter ? access.openChapter() : GbkString();
    bool openLeft = false;
    // The open chapter is done only when the run was not stopped and that chapter was among those
    // searched. An empty optional from replaceInOpen leaves it untouched and is reported in the
    // box.
    if (!r.cancelled && !open.empty() && access.replaceInOpen &&
        std::any_of(chapters.begin(), chapters.end(), [&](const SearchChapter& c) { return c.path == open; })) {
        if (std::optional<std::size_t> n = access.replaceInOpen(needle, replacement, ignoreCase)) {
            if (*n > 0) {
                ++r.chaptersChanged;
                r.replacements += *n;
            }
        } else {
            openLeft = true;
        }
    }
    // The list is cleared because its offsets and lines describe the files before they were
    // changed.
    rows.clear();
    ListView_SetItemCountEx(结果, 0, 0);
    std::string text = (r.cancelled ? "已停止。替换了 " : "已替换 ") + Count(r.replacements) + " 处，共 " +
                       Count(r.chaptersChanged) + " 章。";
    // The note gets only the summary line; the message box gets the extra lines added below.
    SetNote(text);
    if (openLeft) text += "\r\n打开的章节还在读入，没有替换。";
    if (!r.failed.empty()) {
        text += "\r\n\r\n以下 " + Count(r.failed.size()) + " 章没有替换：";
        // At most 15 failed chapters are named, then "……".
        constexpr std::size_t kListed = 15;
        for (std::size_t i = 0; i < r.failed.size() && i < kListed; ++i)
            text += "\r\n" + ChapterLabel(r.failed[i].chapter) + "（" + FailureText(r.failed[i].why) + "）";
        if (r.failed.size() > kListed) text += "\r\n……";
    }
    ShowSkinnedMessageBox(hwnd, text, MB_OK, "全部替换", true);
}

// An out-of-range row or a missing showMatch does nothing. Any retry for an earlier row is
// cancelled by killing its timer, so only the latest row is pursued.
void FindAllWindow::ShowRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || !access.showMatch) return;
    const SearchHit& hit = rows[static_cast<std::size_t>(row)];
    pendingShow = PendingShow{chapters[hit.chapter].path, hit.offset, hit.markLength, 0};
    KillTimer(hwnd, kFindAllShowTimer);
    TryPendingShow();
}

// Loading arms a one-shot retry, since the timer is killed before each try, and after 100 tries it
// gives up without a note.
void FindAllWindow::TryPendingShow() {
    if (!pendingShow) return;
    switch (access.showMatch(pendingShow->path, pendingShow->offset, pendingShow->length)) {
    case ShowMatchOutcome::Shown:
        pendingShow.reset();
        // Above the main window, as an owned window is on Windows, without taking the keys
        // from the chapter box.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    case ShowMatchOutcome::Missing:
        pendingShow.reset();
        SetNote("这一章已不在书库里。");
        return;
    case ShowMatchOutcome::Loading:
        if (++pendingShow->tries > kShowRetries) {
            pendingShow.reset();
            return;
        }
        SetTimer(hwnd, kFindAllShowTimer, kShowRetryMs, nullptr);
        return;
    }
}

// The line around the match, cut where the list would cut it: before, the match, after.
std::wstring FindAllWindow::ContextParts(const SearchHit& hit, std::wstring& match, std::wstring& after) const {
    const GbkView context = hit.context;
    match = GbkToWide(context.substr(hit.markStart, hit.markLength));
    after = GbkToWide(context.substr(hit.markStart + hit.markLength));
    if (hit.cutAfter) after += L'…';
    std::wstring before = GbkToWide(context.substr(0, hit.markStart));
    if (hit.cutBefore) before.insert(before.begin(), L'…');
    // Tabs would be drawn as boxes.
    for (std::wstring* part : {&before, &match, &after})
        std::replace(part->begin(), part->end(), L'\t', L' ');
    return before;
}

// The owner-data list asks for each cell's text as it shows it. The text is cut to cchTextMax - 1
// characters plus a terminator, e.g. 259 characters for a buffer of 260.
void FindAllWindow::FillCell(NMLVDISPINFOW* info) {
    LVITEMW& item = info->item;
    if (!(item.mask & LVIF_TEXT) || item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= rows.size()) return;
    const SearchHit& hit = rows[static_cast<std::size_t>(item.iItem)];
    // A hit whose chapter index is out of range shows an empty book and chapter.
    const SearchChapter* chapter = hit.chapter < chapters.size() ? &chapters[hit.chapter] : nullptr;
    switch (item.iSubItem) {
    case 0: cell = chapter ? GbkToWide(chapter->book) : L""; break;
    case 1: cell = chapter ? GbkToWide(chapter->name) : L""; break;
    case 2: cell = std::to_wstring(hit.line); break;
    default: {
        std::wstring match, after;
        cell = ContextParts(hit, match, after) + match + after;
    }
    }
    if (item.cchTextMax <= 0) return;
    const std::size_t n = std::min(cell.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    std::copy_n(cell.data(), n, item.pszText);
    item.pszText[n] = L'\0';
}

// The content column draws the match on a marker colour; the list draws the other columns.
void FindAllWindow::DrawContext(HDC dc, int row, bool selected) {
    RECT cellRect;
    // No rectangle from the list means nothing is drawn.
    if (!ListView_GetSubItemRect(结果, row, kContextColumn, LVIR_BOUNDS, &cellRect)) return;
    const SearchHit& hit = rows[static_cast<std::size_t>(row)];
    std::wstring match, after;
    const std::wstring before = ContextParts(hit, match, after);
    // As the list draws the row's other cells: the strong colour only while it has the keys.
    const bool strong = selected && GetFocus() == 结果;
    const COLORREF back = GetSysColor(strong ? COLOR_HIGHLIGHT : selected ? COLOR_BTNFACE : COLOR_WINDOW);
    const COLORREF ink = GetSysColor(strong ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, back);
    // ETO_OPAQUE with no text fills the whole cell with the background first.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &cellRect, nullptr, 0, nullptr);
    RECT clip = cellRect;
    clip.left += 6;
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    // The text is centred vertically in the cell.
    const int y = cellRect.top + (cellRect.bottom - cellRect.top - metrics.tmHeight) / 2;
    int x = clip.left;
    // Each part is drawn at x, then x moves right by its width and clip.left follows, so a part
    // never draws over the one before it; parts past the right edge are skipped.
    auto draw = [&](const std::wstring& text, COLORREF fore, COLORREF bg) {
        if (text.empty() || x >= clip.right) return;
        SetTextColor(dc, fore);
        SetBkColor(dc, bg);
        ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        x += size.cx;
        clip.left = std::min(x, static_cast<int>(clip.right));
    };
    draw(before, ink, back);
    // The match keeps the same dark red on yellow whether or not the row is selected.
    draw(match, RGB(0x8B, 0x10, 0x10), RGB(0xFF, 0xE0, 0x70));
    draw(after, ink, back);
}

// Asks for item and then subitem notifications; only the content cell of a listed row is drawn
// here, and CDRF_SKIPDEFAULT keeps the list from drawing over it.
LRESULT FindAllWindow::OnCustomDraw(NMLVCUSTOMDRAW* draw) {
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        if (draw->iSubItem != kContextColumn || row < 0 || static_cast<std::size_t>(row) >= rows.size())
            return CDRF_DODEFAULT;
        DrawContext(draw->nmcd.hdc, row, ListView_GetItemState(结果, row, LVIS_SELECTED) != 0);
        return CDRF_SKIPDEFAULT;
    }
    }
    return CDRF_DODEFAULT;
}

LRESULT FindAllWindow::OnNotify(NMHDR* header) {
    // Only the result list's notifications are handled.
    if (header->hwndFrom != 结果) return 0;
    switch (header->code) {
    case LVN_GETDISPINFOW: FillCell(reinterpret_cast<NMLVDISPINFOW*>(header)); return 0;
    case NM_CUSTOMDRAW: return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    // Activation, by double-click or Enter on a row, shows that match in its chapter.
    case LVN_ITEMACTIVATE: ShowRow(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem); return 0;
    }
    return 0;
}

void FindAllWindow::OnCommand(int id, int code) {
    switch (id) {
    case kIdFa查找:
        if (code == BN_CLICKED) Start(Job::Find);
        return;
    case kIdFa全部替换:
        if (code == BN_CLICKED) Start(Job::FindToReplace);
        return;
    case kIdFa停止:
        if (code == BN_CLICKED) On按钮停止Clicked();
        return;
    // Enter and Esc, as the keyboard routing hands them out.
    case IDOK:
        // Enter in the list shows the focused row, in the replace box starts a replace-all, and
        // anywhere else starts a find.
        if (GetFocus() == 结果) ShowRow(ListView_GetNextItem(结果, -1, LVNI_FOCUSED));
        else if (GetFocus() == 替换内容) Start(Job::FindToReplace);
        else Start(Job::Find);
        return;
    case IDCANCEL:
        // Esc stops a running job first and closes the window only when idle.
        if (job != Job::None) On按钮停止Clicked();
        else DestroyWindow(hwnd);
        return;
    }
}

void FindAllWindow::OnDestroy() {
    // The cancel flag makes the join wait only for the chapter in hand.
    if (shared) shared->cancel = true;
    // The worker ends with the chapter in hand.
    if (worker.joinable()) worker.join();
    // Done messages still queued would never reach OnDone, so their results are freed here; hits
    // messages carry nothing to free.
    MSG left;
    while (PeekMessageW(&left, hwnd, kFindAllDoneMessage, kFindAllDoneMessage, PM_REMOVE))
        delete reinterpret_cast<JobResult*>(left.lParam);
    // A replace stopped by closing still gives the owner back its input.
    if (ownerDisabled) EnableWindow(owner, TRUE);
    ownerDisabled = false;
    if (g_openWindow == hwnd) g_openWindow = nullptr;
}

LRESULT FindAllWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_CTLCOLORSTATIC: return SkinTransparentLabelColors(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_TIMER:
        if (wp == kFindAllProgressTimer) RefreshProgress();
        if (wp == kFindAllShowTimer) {
            KillTimer(hwnd, kFindAllShowTimer);
            TryPendingShow();
        }
        return 0;
    case kFindAllHitsMessage: OnHits(); return 0;
    case kFindAllDoneMessage: OnDone(lp); return 0;
    // Falls through to DefWindowProcW after noting where the focus was.
    case WM_ACTIVATE: NoteFocusAtDeactivate(hwnd, wp, lastFocus); break;
    // Focus given to the window goes on to the last control, or to the find box if that control is
    // gone.
    case WM_SETFOCUS: SetFocus(lastFocus && IsWindow(lastFocus) ? lastFocus : 查找内容); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Null when no window was opened or its handle is no longer a window.
FindAllWindow* OpenWindowObject() {
    return g_openWindow && IsWindow(g_openWindow) ? WindowObject<FindAllWindow>(g_openWindow) : nullptr;
}

} // namespace

HWND FindAllWindowHandle() { return g_openWindow; }

// The rows listed so far; 0 without a window.
std::size_t FindAllRowCount() {
    FindAllWindow* w = OpenWindowObject();
    return w ? w->rows.size() : 0;
}

bool FindAllBusy() {
    FindAllWindow* w = OpenWindowObject();
    return w && w->job != Job::None;
}

// Returns true when the message was consumed here. Down in the find or replace box moves to the
// list and selects the first row if none is selected; everything else goes through dialog key
// handling.
bool PreTranslateFindAllKeys(MSG& msg) {
    HWND window = g_openWindow;
    if (!IsKeyMessageFor(window, msg)) return false;
    // Down in the find or replace box goes to the matches: the list is far along the Tab order.
    FindAllWindow* w = WindowObject<FindAllWindow>(window);
    if (w && msg.message == WM_KEYDOWN && msg.wParam == VK_DOWN &&
        (msg.hwnd == w->查找内容 || msg.hwnd == w->替换内容) && !w->rows.empty()) {
        SetFocus(w->结果);
        if (ListView_GetNextItem(w->结果, -1, LVNI_SELECTED) < 0)
            ListView_SetItemState(w->结果, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return true;
    }
    // This gives Tab, Enter as IDOK and Esc as IDCANCEL to OnCommand.
    return IsDialogMessageW(window, &msg) != FALSE;
}

HWND OpenFindAllWindow(HWND owner, FindAllAccess access) {
    // An open window gets the new access only when idle, so a running job keeps the chapters and
    // settings it started with.
    if (FindAllWindow* open = OpenWindowObject()) {
        if (open->job == Job::None) open->SetAccess(std::move(access));
        BringToolWindowForward(g_openWindow);
        return g_openWindow;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassInfo classInfo;
    classInfo.name = kClassName;
    classInfo.background = GetSysColorBrush(COLOR_BTNFACE);
    if (!RegisterObjectWindowClass<FindAllWindow>(instance, classInfo)) return nullptr;
    auto window = std::make_unique<FindAllWindow>();
    window->owner = owner;
    // Near the owner's top: the chapter box, where a match is shown, lies in its lower part.
    const auto [x, y] = PlaceOverOwner(owner, kWidth, kHeight, 40);
    const std::wstring caption = Utf8ToWide("全书查找替换");
    HWND hwnd =
        CreateObjectWindow(std::move(window), 0, kClassName, caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                           x, y, kWidth, kHeight, owner, nullptr, instance);
    if (!hwnd) return nullptr;
    // Set after creation, so during WM_CREATE g_openWindow is still the old value.
    g_openWindow = hwnd;
    // Access is set after WM_CREATE, because SetAccess needs the controls OnCreate makes.
    WindowObject<FindAllWindow>(hwnd)->SetAccess(std::move(access));
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(WindowObject<FindAllWindow>(hwnd)->查找内容);
    return hwnd;
}

} // namespace moban
