/*
 * Shows one chapter's kept versions in a single tool window, which g_openWindow tracks.
 * OpenVersionsWindow either creates the window or gives the open one new access callbacks and
 * reloads it. Reload builds the sources (the open chapter first, then each folder of a deleted
 * chapter), then fills the chapter combo box and the version list. Selecting a row calls
 * ShowSelected, which either previews the text at once or compares it on a detached worker thread.
 * That result comes back as kVersionsDiffDoneMessage and is shown only if its request number still
 * matches diffRequest. The restore button either replaces the chapter box text through the access
 * callbacks or makes a new chapter.
 */
#include "versions/versions_window_win.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "base/codepage.h"
#include "services/tool_window_win.h"
#include "services/app_messages_win.h"
#include "services/gdi_win.h"
#include "services/message_box_win.h"
#include "services/window_class_win.h"
#include "services/window_text_win.h"
#include "skin/skin_api_win.h"
#include "versions/diff_rtf.h"
#include "versions/line_diff.h"
#include "versions/local_clock.h"
#include "versions/version_store.h"

namespace moban {

namespace {

constexpr wchar_t kClassName[] = L"MobanVersionsWindow";
constexpr int kCaption = 26; // the skin draws its caption over the top of the client area
constexpr int kWidth = 800;
// Every y coordinate is offset by kCaption because the skin paints its caption inside the client
// area, so the window grows by the same amount.
constexpr int kHeight = 560 + kCaption;
constexpr int kListWidth = 300;
constexpr int kRight = 324; // left edge of the text
constexpr int kTextWidth = 460;
constexpr int kTop = 44 + kCaption;
constexpr int kBodyHeight = 420;

// The one open versions window. WM_DESTROY clears it only when it names the window being
// destroyed, and OpenVersionsWindow also checks IsWindow before reusing it.
HWND g_openWindow = nullptr;

// One chapter whose versions the window can show.
struct VersionSource {
    ChapterVersions versions;
    bool open = false; // the chapter in the chapter box; otherwise a deleted one
};

// A comparison made on a worker thread, posted back with kVersionsDiffDoneMessage.
struct DiffResult {
    // The value of diffRequest when this comparison started. OnDiffDone drops the result if
    // diffRequest has moved on since.
    std::uint64_t request = 0;
    std::string rtf;
    std::size_t removed = 0;
    std::size_t added = 0;
    // Copied from LineDiff::coarse. When set, the note adds that the comparison was only rough.
    bool coarse = false;
};

// The EM_STREAMIN callback. The cookie is a string plus a read offset, and each call copies at
// most `size` bytes from the offset and advances it. A 10000-byte RTF read through a 4096-byte
// buffer gives 4096, 4096, 1808, then 0, and the 0 ends the stream; returning 0 reports no error.
DWORD CALLBACK StreamRtfIn(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    auto* source = reinterpret_cast<std::pair<const std::string*, std::size_t>*>(cookie);
    const std::size_t left = source->first->size() - source->second;
    const std::size_t n = std::min(left, static_cast<std::size_t>(size));
    std::copy_n(source->first->data() + source->second, n, buffer);
    source->second += n;
    *done = static_cast<LONG>(n);
    return 0;
}

// Only positive numbers get a sign added: 5 gives "+5", while -3 and 0 come out of std::to_string
// as "-3" and "0".
std::string SignedText(std::int64_t n) { return n > 0 ? "+" + std::to_string(n) : std::to_string(n); }

struct VersionsWindow {
    HWND hwnd = nullptr;
    VersionsAccess access;
    FontOwner font;
    HWND 组合框章节 = nullptr;
    HWND 列表 = nullptr;
    HWND 单选框对比 = nullptr;
    HWND 单选框预览 = nullptr;
    HWND 正文 = nullptr;
    HWND 标签说明 = nullptr;
    HWND 按钮恢复 = nullptr;
    HWND lastFocus = nullptr;

    // Kept in the same order as the combo box entries, so a combo index is an index into this
    // vector.
    std::vector<VersionSource> sources;
    // Index into sources. When sources is empty it is 0 and out of range, so Current returns null.
    std::size_t source = 0;
    std::uint64_t diffRequest = 0; // the comparison the window waits for; older ones are dropped
    bool filling = false;          // the list is being filled: its selection changes are the window's own

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnCreate();
    void OnCommand(int id, int code);
    LRESULT OnNotify(NMHDR* header);
    void Reload();
    void Fill组合框章节();
    void Fill列表();
    void On组合框章节Changed();
    void On列表SelectionChanged();
    void On按钮恢复Clicked();
    void OnDiffDone(LPARAM lp);
    void ShowSelected();
    std::optional<std::size_t> SelectedVersion() const;
    const VersionSource* Current() const { return source < sources.size() ? &sources[source] : nullptr; }
    void SetNote(const std::string& utf8) { SetWindowTextW(标签说明, Utf8ToWide(utf8).c_str()); }
    void SetBody(const std::wstring& text);
    HWND Control(const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y, int width, int height, int id,
                 DWORD exStyle = 0);
};

HWND VersionsWindow::Control(const wchar_t* cls, const char* textUtf8, DWORD style, int x, int y, int width, int height,
                             int id, DWORD exStyle) {
    return ToolControl(hwnd, font.Get(), cls, textUtf8, style, x, y, width, height, id, exStyle);
}

void VersionsWindow::OnCreate() {
    // A height of -12 asks for a 12-pixel character height rather than a 12-pixel cell.
    font.Reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体"));
    Control(L"Static", "章节：", SS_LEFT, 12, kCaption + 16, 40, 16, -1, WS_EX_TRANSPARENT);
    组合框章节 = Control(L"ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 52, kCaption + 12,
                         kListWidth - 40, 300, kIdVer章节);
    列表 = Control(WC_LISTVIEWW, "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP, 12, kTop,
                   kListWidth, kBodyHeight, kIdVer列表, WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(列表, LVS_EX_FULLROWSELECT);
    const std::pair<const char*, int> columns[] = {{"时间", 132}, {"字数", 76}, {"变化", 70}};
    for (int i = 0; i < 3; ++i) {
        std::wstring title = Utf8ToWide(columns[i].first);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        column.cx = columns[i].second;
        column.pszText = title.data();
        ListView_InsertColumn(列表, i, &column);
    }
    单选框对比 =
        Control(L"Button", "", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kRight, kCaption + 14, 16, 16, kIdVer对比);
    Control(L"Static", "与现在对比", SS_LEFT, kRight + 18, kCaption + 15, 70, 16, -1, WS_EX_TRANSPARENT);
    单选框预览 = Control(L"Button", "", BS_AUTORADIOBUTTON, kRight + 96, kCaption + 14, 16, 16, kIdVer预览);
    Control(L"Static", "预览", SS_LEFT, kRight + 114, kCaption + 15, 40, 16, -1, WS_EX_TRANSPARENT);
    // Comparison is checked from the start, so the first ShowSelected compares rather than
    // previews.
    SendMessageW(单选框对比, BM_SETCHECK, BST_CHECKED, 0);
    标签说明 = Control(L"Static", "", SS_LEFT | SS_NOPREFIX, kRight + 160, kCaption + 15, kTextWidth - 160, 16,
                       kIdVer说明, WS_EX_TRANSPARENT);
    正文 = Control(L"RichEdit20W", "",
                   ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP | ES_NOHIDESEL,
                   kRight, kTop, kTextWidth, kBodyHeight, kIdVer正文, WS_EX_CLIENTEDGE);
    // Raises the rich edit's text limit above its default so long chapters and their comparisons
    // are not cut short.
    SendMessageW(正文, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    Control(L"Static", "红色“－”：这个版本有、现在没有　绿色“＋”：现在有、这个版本没有", SS_LEFT | SS_NOPREFIX, 12,
            kTop + kBodyHeight + 16, 470, 16, -1, WS_EX_TRANSPARENT);
    按钮恢复 = Control(L"Button", "恢复", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, kRight + kTextWidth - 184,
                       kTop + kBodyHeight + 10, 88, 26, kIdVer恢复);
    Control(L"Button", "关闭", BS_PUSHBUTTON | WS_TABSTOP, kRight + kTextWidth - 88, kTop + kBodyHeight + 10, 88, 26,
            kIdVer关闭);
    ApplySkin(hwnd);
    // Runs after every control exists, because Reload fills the combo box and the list and may
    // show a version.
    Reload();
}

// The chapters with versions: the open one first, then every deleted one.
void VersionsWindow::Reload() {
    // The folder of the chapter shown before, so that after rebuilding the same chapter stays
    // chosen; if it is gone, the choice falls back to index 0.
    const GbkString previousFolder = Current() ? Current()->versions.folder : GbkString();
    sources.clear();
    const GbkString open = access.openChapter ? access.openChapter() : GbkString();
    // The open chapter is listed even with no versions, so Fill列表 can say it has none yet.
    if (!open.empty()) sources.push_back({ListVersions(access.run, open), true});
    // Folders of every chapter still in the library; a version folder outside this set belongs to
    // a deleted chapter.
    std::set<GbkString> inLibrary;
    if (access.libraryChapters)
        for (const GbkString& path : access.libraryChapters())
            inLibrary.insert(ChapterVersionsFolder(access.run, path));
    for (ChapterVersions& versions : ListAllVersions(access.run)) {
        // Folders left with no version files are skipped.
        if (versions.items.empty() || inLibrary.count(versions.folder)) continue;
        sources.push_back({std::move(versions), false});
    }
    source = 0;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].versions.folder == previousFolder) source = i;
    Fill组合框章节();
    Fill列表();
}

// Keeps what follows the last backslash and drops a trailing ".txt": "书\第一章.txt" gives "第一章".
GbkString ChapterName(const ChapterVersions& versions) {
    GbkView path = versions.chapterPath;
    const std::size_t slash = FindLastByteChar(path, '\\');
    if (slash != GbkView::npos) path.remove_prefix(slash + 1);
    if (EndsWithWhole(path, ".txt")) path.remove_suffix(4);
    return GbkString(path);
}

// Adds one entry per source in order, so combo index equals source index. With no sources a
// placeholder fills index 0 to match source = 0, and On组合框章节Changed rejects it because its index
// is not below sources.size().
void VersionsWindow::Fill组合框章节() {
    SendMessageW(组合框章节, CB_RESETCONTENT, 0, 0);
    for (const VersionSource& s : sources) {
        const GbkString name = s.versions.chapterPath.empty() ? Gbk("（名字已丢失）") : ChapterName(s.versions);
        const std::wstring text = Utf8ToWide(s.open ? "本章：" : "已删：") + GbkToWide(name);
        SendMessageW(组合框章节, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (sources.empty()) {
        const std::wstring none = Utf8ToWide("没有打开的章节");
        SendMessageW(组合框章节, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
    }
    SendMessageW(组合框章节, CB_SETCURSEL, source, 0);
}

// Newest first; the change is against the version before it.
void VersionsWindow::Fill列表() {
    // While set, OnNotify ignores the selection changes caused by deleting, inserting and
    // selecting row 0. ShowSelected is then called once at the end.
    filling = true;
    SendMessageW(列表, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(列表);
    const VersionSource* s = Current();
    const std::vector<VersionInfo> none;
    const std::vector<VersionInfo>& items = s ? s->versions.items : none;
    for (std::size_t row = 0; row < items.size(); ++row) {
        const std::size_t i = items.size() - 1 - row;
        const VersionInfo& v = items[i];
        std::wstring cells[3] = {Utf8ToWide(LocalTimeText(v.time)), v.count >= 0 ? std::to_wstring(v.count) : L"?",
                                 L""};
        if (i > 0 && v.count >= 0 && items[i - 1].count >= 0)
            cells[2] = Utf8ToWide(SignedText(v.count - items[i - 1].count));
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        item.pszText = cells[0].data();
        ListView_InsertItem(列表, &item);
        ListView_SetItemText(列表, static_cast<int>(row), 1, cells[1].data());
        ListView_SetItemText(列表, static_cast<int>(row), 2, cells[2].data());
    }
    SendMessageW(列表, WM_SETREDRAW, TRUE, 0);
    EnableWindow(按钮恢复, !items.empty());
    if (items.empty()) {
        filling = false;
        // Outdates any comparison still running for the previous chapter, so its result is dropped
        // when it arrives.
        ++diffRequest;
        SetBody(L"");
        SetNote(s ? "本章还没有版本" : "");
        return;
    }
    // Row 0 is the newest version.
    ListView_SetItemState(列表, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    filling = false;
    ShowSelected();
}

// The inverse of Fill列表's row mapping. It is empty when nothing is selected or when the row lies
// past the current chapter's items.
std::optional<std::size_t> VersionsWindow::SelectedVersion() const {
    const VersionSource* s = Current();
    const int row = ListView_GetNextItem(列表, -1, LVNI_SELECTED);
    if (!s || row < 0 || static_cast<std::size_t>(row) >= s->versions.items.size()) return std::nullopt;
    return s->versions.items.size() - 1 - static_cast<std::size_t>(row);
}

void VersionsWindow::SetBody(const std::wstring& text) {
    SendMessageW(正文, WM_SETREDRAW, FALSE, 0);
    SetWindowTextW(正文, text.c_str());
    // Plain ink: the colours of a comparison shown before must not carry over.
    CHARFORMAT2W plain = {};
    plain.cbSize = sizeof plain;
    plain.dwMask = CFM_COLOR | CFM_BOLD | CFM_UNDERLINE | CFM_BACKCOLOR;
    plain.dwEffects = CFE_AUTOBACKCOLOR;
    plain.crTextColor = RGB(0x22, 0x22, 0x22);
    SendMessageW(正文, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&plain));
    SendMessageW(正文, WM_SETREDRAW, TRUE, 0);
    // The scroll bar too: it was not drawn while the redraw was off.
    RedrawWindow(正文, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// The preview, or the comparison, of the selected version. The comparison of long texts
// can take a moment: it is made on a worker thread and the window goes on answering.
void VersionsWindow::ShowSelected() {
    // Bumped before any early return, so even a preview or an unreadable version cancels a
    // comparison started earlier.
    ++diffRequest;
    const VersionSource* s = Current();
    const std::optional<std::size_t> index = SelectedVersion();
    if (!s || !index) return;
    std::optional<std::string> bytes = ReadVersion(s->versions, s->versions.items[*index]);
    if (!bytes) {
        SetBody(L"");
        SetNote("这个版本读不出来");
        return;
    }
    if (SendMessageW(单选框预览, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        SetBody(GbkToWide(*bytes));
        SetNote(std::to_string(bytes->size()) + " 字节");
        return;
    }
    // The open chapter is compared with its box; a deleted one with its newest version.
    std::string now;
    if (s->open) {
        HWND box = access.box ? access.box() : nullptr;
        if (box) WideToGbkInto(WindowText(box), now);
    } else {
        // A deleted chapter's newest version stands for "now"; if it cannot be read, the
        // comparison is against an empty text.
        now = ReadVersion(s->versions, s->versions.items.back()).value_or(std::string());
    }
    SetNote(s->open ? "正在比较……" : "正在与最新的版本比较……");
    // Only the hwnd and copies of the texts go to the thread, never the window object. The result
    // travels through the posted message, and OnDiffDone takes ownership of it.
    auto result = std::make_unique<DiffResult>();
    result->request = diffRequest;
    std::thread([hwnd = hwnd, result = std::move(result), before = std::move(*bytes),
                 after = std::move(now)]() mutable {
        const LineDiff diff = DiffLines(before, after);
        result->rtf = DiffAsRtf(diff, before, after);
        result->removed = diff.removed;
        result->added = diff.added;
        result->coarse = diff.coarse;
        DiffResult* posted = result.release();
        // If the post fails (the window is already gone), nothing will receive the result, so the
        // thread frees it itself.
        if (!PostMessageW(hwnd, kVersionsDiffDoneMessage, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
    }).detach();
}

void VersionsWindow::OnDiffDone(LPARAM lp) {
    // Owning the result here frees it on every path, including the stale-request return.
    std::unique_ptr<DiffResult> result(reinterpret_cast<DiffResult*>(lp));
    if (result->request != diffRequest) return;
    const VersionSource* s = Current();
    const std::string against = s && s->open ? "现在" : "最新版本";
    if (result->removed == 0 && result->added == 0) {
        SetNote("与" + against + "相同");
    } else {
        SetNote("与" + against + "相比：－" + std::to_string(result->removed) + " 行，＋" +
                std::to_string(result->added) + " 行" + (result->coarse ? "（差别太多，只粗略比较）" : ""));
    }
    // A stack cookie is enough because EM_STREAMIN finishes reading before SendMessageW returns.
    std::pair<const std::string*, std::size_t> cookie{&result->rtf, 0};
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&cookie), 0, StreamRtfIn};
    SendMessageW(正文, WM_SETREDRAW, FALSE, 0);
    SendMessageW(正文, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    // Puts the caret at the start so the comparison opens at its top.
    SendMessageW(正文, EM_SETSEL, 0, 0);
    SendMessageW(正文, WM_SETREDRAW, TRUE, 0);
    // The scroll bar too: it was not drawn while the redraw was off.
    RedrawWindow(正文, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void VersionsWindow::On组合框章节Changed() {
    const LRESULT chosen = SendMessageW(组合框章节, CB_GETCURSEL, 0, 0);
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= sources.size()) return;
    source = static_cast<std::size_t>(chosen);
    // The button names what restoring will do: replace the open chapter, or make a new chapter of
    // a deleted one.
    SetWindowTextW(按钮恢复, Utf8ToWide(sources[source].open ? "恢复" : "恢复为新章节").c_str());
    Fill列表();
}

void VersionsWindow::On列表SelectionChanged() { ShowSelected(); }

void VersionsWindow::On按钮恢复Clicked() {
    const VersionSource* s = Current();
    const std::optional<std::size_t> index = SelectedVersion();
    if (!s || !index) return;
    // Copies, because Reload below rebuilds sources and leaves s pointing at freed storage.
    const VersionInfo version = s->versions.items[*index];
    const std::string when = LocalTimeText(version.time);
    if (s->open) {
        HWND box = access.box ? access.box() : nullptr;
        if (!box) return;
        // A chapter still coming in is only partly in its box.
        if (GetWindowLongW(box, GWL_STYLE) & ES_READONLY) {
            ShowSkinnedMessageBox(hwnd, "本章还在读入，请稍候再试。", MB_OK, "提示", true);
            return;
        }
        const std::string ask =
            "用 " + when + " 的版本替换本章现在的正文？\r\n现在的正文会先存成一个版本，也可以按 Ctrl+Z 撤销。";
        if (ShowSkinnedMessageBox(hwnd, ask, MB_OKCANCEL, "恢复", true) != kAnswerOk) return;
        const std::optional<std::string> bytes = ReadVersion(s->versions, version);
        if (!bytes) {
            ShowSkinnedMessageBox(hwnd, "这个版本读不出来了。", MB_OK, "提示", true);
            return;
        }
        // Keeps the current text as a version before replacing it, as the question above promises.
        // Reload then lists that new version too.
        if (access.keepCurrent) access.keepCurrent();
        if (access.setText) access.setText(GbkToWide(*bytes));
        Reload();
        SetNote("已恢复 " + when + " 的版本，保存后才写入文件");
        return;
    }
    const std::string ask = "把 " + when + " 的版本恢复为一个新章节？\r\n它会加在左边选中的书里。";
    if (ShowSkinnedMessageBox(hwnd, ask, MB_OKCANCEL, "恢复", true) != kAnswerOk) return;
    const std::optional<std::string> bytes = ReadVersion(s->versions, version);
    if (!bytes) {
        ShowSkinnedMessageBox(hwnd, "这个版本读不出来了。", MB_OK, "提示", true);
        return;
    }
    const std::string problem =
        access.restoreAsNewChapter ? access.restoreAsNewChapter(ChapterName(s->versions), *bytes) : "无法恢复。";
    ShowSkinnedMessageBox(hwnd, problem.empty() ? "已恢复为新章节。" : problem, MB_OK, "提示", true);
}

void VersionsWindow::OnCommand(int id, int code) {
    switch (id) {
    case kIdVer章节:
        if (code == CBN_SELCHANGE) On组合框章节Changed();
        return;
    case kIdVer对比:
    case kIdVer预览:
        // Both radio buttons lead here: ShowSelected reads the preview radio's check itself.
        if (code == BN_CLICKED) ShowSelected();
        return;
    case kIdVer恢复:
        if (code == BN_CLICKED) On按钮恢复Clicked();
        return;
    case kIdVer关闭:
        if (code == BN_CLICKED) DestroyWindow(hwnd);
        return;
    // Enter and Esc, as the keyboard routing hands them out.
    case IDOK:
        // Enter restores only when the button is enabled, which is only when the chapter has
        // versions.
        if (IsWindowEnabled(按钮恢复)) On按钮恢复Clicked();
        return;
    case IDCANCEL: DestroyWindow(hwnd); return;
    }
}

LRESULT VersionsWindow::OnNotify(NMHDR* header) {
    // Reacts only to a row becoming selected, not to the old row losing its selection, so one
    // click makes one ShowSelected.
    if (header->hwndFrom == 列表 && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        if (!filling && (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
            !(change->uOldState & LVIS_SELECTED))
            On列表SelectionChanged();
    }
    return 0;
}

LRESULT VersionsWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_CTLCOLORSTATIC: return SkinTransparentLabelColors(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case kVersionsDiffDoneMessage: OnDiffDone(lp); return 0;
    // Records the focused control at deactivation and still falls through to DefWindowProcW.
    case WM_ACTIVATE: NoteFocusAtDeactivate(hwnd, wp, lastFocus); break;
    // Returns focus to the control that had it, or to the list when that control is gone.
    case WM_SETFOCUS: SetFocus(lastFocus && IsWindow(lastFocus) ? lastFocus : 列表); return 0;
    case WM_DESTROY:
        if (g_openWindow == hwnd) g_openWindow = nullptr;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

HWND VersionsWindowHandle() { return g_openWindow; }

bool PreTranslateVersionsKeys(MSG& msg) { return DialogKeys(g_openWindow, msg); }

HWND OpenVersionsWindow(HWND owner, VersionsAccess access) {
    // A second open reuses the window with the new callbacks and rereads the versions instead of
    // creating another.
    if (g_openWindow && IsWindow(g_openWindow)) {
        if (auto* self = WindowObject<VersionsWindow>(g_openWindow)) {
            self->access = std::move(access);
            self->Reload();
        }
        BringToolWindowForward(g_openWindow);
        return g_openWindow;
    }
    // Loads the rich edit library once per process, before any "RichEdit20W" control is created;
    // the handle is never freed.
    static HMODULE richEdit = LoadLibraryW(L"riched20.dll");
    (void)richEdit;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassInfo classInfo;
    classInfo.name = kClassName;
    classInfo.background = GetSysColorBrush(COLOR_BTNFACE);
    if (!RegisterObjectWindowClass<VersionsWindow>(instance, classInfo)) return nullptr;
    // Ownership of the object passes to CreateObjectWindow together with the window.
    auto window = std::make_unique<VersionsWindow>();
    window->access = std::move(access);
    const auto [x, y] = PlaceOverOwner(owner, kWidth, kHeight);
    const std::wstring caption = Utf8ToWide("历史版本");
    HWND hwnd =
        CreateObjectWindow(std::move(window), 0, kClassName, caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                           x, y, kWidth, kHeight, owner, nullptr, instance);
    if (!hwnd) return nullptr;
    // Set only after creation succeeds, so a failed open leaves no stale handle.
    g_openWindow = hwnd;
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

} // namespace moban
