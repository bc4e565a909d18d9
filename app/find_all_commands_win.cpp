/*
 * Connects the main window to the find-all window. FindAllAccessOf packs callbacks that list the
 * chapters to search, give and save the open chapter, show a match, replace in the open chapter,
 * and build a request for replacing in the other files. Each callback holds only the main window's
 * handle and looks the MainWindow up again at every call. Once the main window is gone, the
 * callbacks return empty results, false, nullopt or Missing. ShowMatch opens the matched chapter
 * if needed, converts the GBK byte range to UTF-16 units and scrolls the match low in the box.
 */
#include "app/find_all_commands_win.h"

#include <algorithm>

#include "app/book_commands_win.h"

#include "base/codepage.h"
#include "base/utf16_positions.h"
#include "editor/chapter_editor_win.h"
#include "library/chapter_tree_win.h"
#include "library/library_paths.h"
#include "services/gdi_win.h"
#include "tools/find_replace.h"
#include "versions/local_clock.h"

namespace moban {

namespace {

// A path that matches but lacks a text extension gives kNoItem, so a match is only shown in a
// chapter file.
int ChapterItemOfPath(const LibraryTree& library, GbkView path) {
    for (int i = 0; i < library.Count(); ++i) {
        if (library.Path(i) == path && HasTextExtension(path)) return i;
    }
    return kNoItem;
}

// Climbs parents to the top-level item; an invalid item gives kNoItem.
int TopLevelOf(const LibraryTree& library, int item) {
    if (!library.IsItem(item)) return kNoItem;
    while (library.Parent(item) != kNoItem)
        item = library.Parent(item);
    return item;
}

// The line of `unit` two thirds down the box: the find window, over the upper part, leaves
// the lower part of the chapter box in sight.
void ScrollToLowerPart(HWND box, std::size_t unit) {
    const auto line = static_cast<LONG_PTR>(SendMessageW(box, EM_LINEFROMCHAR, unit, 0));
    const auto first = static_cast<LONG_PTR>(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    RECT r;
    GetClientRect(box, &r);
    TEXTMETRICW metrics{};
    if (WindowDc dc(box); dc) {
        Selection font(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc.Get(), &metrics);
    }
    // Clamped to 1 so zeroed metrics, when no device context was had, cannot divide by zero.
    const LONG lineHeight = std::max<LONG>(1, metrics.tmHeight + metrics.tmExternalLeading);
    const LONG_PTR visible = (r.bottom - r.top) / lineHeight;
    const LONG_PTR wanted = std::max<LONG_PTR>(0, line - visible * 2 / 3);
    // EM_LINESCROLL moves by a relative count, hence the difference from the current first line.
    SendMessageW(box, EM_LINESCROLL, 0, wanted - first);
}

ShowMatchOutcome ShowMatch(MainWindow& m, const GbkString& path, std::size_t offset, std::size_t length) {
    ChapterEditor& e = *m.editor;
    const int item = ChapterItemOfPath(m.library, path);
    if (item == kNoItem) return ShowMatchOutcome::Missing;
    if (e.chapterFilePath != path) {
        // One chapter comes in at a time: the one still coming in finishes first.
        if (e.loadingChapter) return ShowMatchOutcome::Loading;
        OpenChapter(e, item); // saves the open chapter first
        SelectChapterTreeItem(*m.tree, item);
    }
    // Opening may start a load that finishes later; until then the match is not shown and the
    // caller gets Loading.
    if (e.loadingChapter) return ShowMatchOutcome::Loading;
    HWND box = ChapterBox(e);
    const GbkString text = BoxText(box);
    // Offsets are clamped to the text now in the box, so a chapter changed since the search gives
    // a shorter or empty selection rather than a range past the end.
    offset = std::min(offset, text.size());
    // GBK byte offsets become UTF-16 units because the edit control selects by wide characters.
    const TextRange units = ByteRangeToUtf16(text, {offset, std::min(text.size(), offset + length)});
    SetForegroundWindow(m.hwnd);
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, units.start, units.end);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    // EM_SCROLLCARET brings the match into view first; the extra scroll then places it two thirds
    // down.
    ScrollToLowerPart(box, units.start);
    // Stored as the GBK byte offset, not the UTF-16 one.
    e.lastProgramSelStart = offset;
    return ShowMatchOutcome::Shown;
}

// The whole text replaced through the selection, so one Ctrl+Z in the chapter box takes it back.
std::optional<std::size_t> ReplaceInOpenChapter(MainWindow& m, GbkView needle, GbkView replacement, bool ignoreCase) {
    ChapterEditor& e = *m.editor;
    // No open chapter counts as zero replacements; a chapter still loading gives nullopt, meaning
    // no replacement could be made.
    if (e.chapterFilePath.empty()) return 0;
    if (e.loadingChapter) return std::nullopt;
    HWND box = ChapterBox(e);
    const GbkString text = BoxText(box);
    const std::size_t count = CountInText(text, needle, ignoreCase);
    // When nothing is found, no version is kept and the box is left alone.
    if (count == 0) return 0;
    // The text before the replacement is kept as a version first.
    KeepChapterVersion(e);
    const std::wstring changed = GbkToWide(ReplaceAll(text, needle, replacement, ignoreCase));
    const auto firstLine = static_cast<LONG_PTR>(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    e.settingChapterText = true;
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(changed.c_str()));
    e.settingChapterText = false;
    On编辑框文本Changed(e);
    ShowChapterStatus(e);
    SendMessageW(box, EM_SETSEL, 0, 0);
    // The replacement moves the view; scrolling back by the difference restores the first visible
    // line.
    SendMessageW(box, EM_LINESCROLL, 0, firstLine - SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    // Written like the other chapters, so the files and the report agree.
    SaveChapter(e);
    return count;
}

} // namespace

void AddFindAllMenuItems(HMENU mainMenu, HMENU listMenu) {
    AppendMenuW(mainMenu, MF_STRING, kMenu全书查找替换, Utf8ToWide("全书查找替换…").c_str());
    AppendMenuW(listMenu, MF_STRING, kMenu列表全书查找替换, Utf8ToWide("全书查找替换…").c_str());
}

bool OnFindAllMenuCommand(MainWindow& w, int id) {
    switch (id) {
    case kMenu全书查找替换: OpenFindAllForItem(w, OpenChapterItem(w)); return true;
    case kMenu列表全书查找替换: OpenFindAllForItem(w, SelectedChapterTreeItem(*w.tree)); return true;
    }
    return false;
}

FindAllAccess FindAllAccessOf(MainWindow& w, int item) {
    HWND hwnd = w.hwnd;
    // Captures the handle, not w, so each callback finds the window again or gets null.
    auto main = [hwnd] { return MainWindowFromHwnd(hwnd); };
    FindAllAccess a;
    // The book is found again by its folder at each search: items move as the library changes.
    GbkString bookPath;
    const int top = TopLevelOf(w.library, item);
    // A chapter file at the top level is in no book: only the whole library can be searched.
    if (w.library.IsItem(top) && !HasTextExtension(w.library.Path(top))) {
        a.bookName = w.library.Text(top);
        bookPath = w.library.Path(top);
    }
    // The book is matched by both folder path and shown name; if none matches, it is looked up by
    // name alone.
    a.chapters = [main, bookPath, name = a.bookName](bool wholeLibrary) {
        MainWindow* m = main();
        if (!m) return std::vector<SearchChapter>();
        if (wholeLibrary) return ChaptersOfLibrary(m->library);
        for (int i : m->library.Children(kNoItem)) {
            if (m->library.Path(i) == bookPath && m->library.Text(i) == name)
                return ChaptersOfBookOfItem(m->library, i);
        }
        return ChaptersOfBookNamed(m->library, name);
    };
    // Gives an empty path once the main window is gone.
    a.openChapter = [main] { return main() ? main()->editor->chapterFilePath : GbkString(); };
    a.saveOpen = [main] {
        MainWindow* m = main();
        // False when the main window is gone or the save fails.
        return m && SaveChapter(*m->editor);
    };
    a.showMatch = [main](const GbkString& path, std::size_t offset, std::size_t length) {
        MainWindow* m = main();
        return m ? ShowMatch(*m, path, offset, length) : ShowMatchOutcome::Missing;
    };
    a.replaceInOpen = [main](GbkView needle, GbkView replacement, bool ignoreCase) -> std::optional<std::size_t> {
        MainWindow* m = main();
        return m ? ReplaceInOpenChapter(*m, needle, replacement, ignoreCase) : std::nullopt;
    };
    a.replaceRequest = [main, run = w.run] {
        ReplaceRequest request;
        request.run = run;
        // The clock and UTC offset are read at each request, not when the access is built.
        request.now = SecondsNow();
        request.utcOffset = LocalUtcOffset(request.now);
        // Without a main window the version settings keep their defaults.
        if (MainWindow* m = main()) request.versionSettings = m->editor->versionSettings;
        return request;
    };
    return a;
}

void OpenFindAllForItem(MainWindow& w, int item) { OpenFindAllWindow(w.hwnd, FindAllAccessOf(w, item)); }

} // namespace moban
