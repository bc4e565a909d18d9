/*
 * Adds the 检查 menu command and builds the WordCheckAccess callbacks that the check window uses to
 * read and change the editor and the library. Each callback looks the main window up again from
 * its handle when it is called. If the window is gone by then, the callback returns empty, false
 * or nothing. Chapters are matched to library items by comparing file paths exactly.
 */
#include "app/word_check_commands_win.h"

#include "base/codepage.h"
#include "editor/chapter_editor_win.h"
#include "export/book_export.h"
#include "library/chapter_tree_win.h"

namespace moban {

namespace {

// A linear search for the item whose path equals path; -1 when there is none, which callers treat
// as not in the library.
int ItemOfPath(const MainWindow& w, GbkView path) {
    for (int i = 0; i < w.library.Count(); ++i)
        if (w.library.Path(i) == path) return i;
    return -1;
}

} // namespace

void AddWordCheckMenuItems(HMENU mainMenu) { AppendMenuW(mainMenu, MF_STRING, kMenu检查, Utf8ToWide("检查").c_str()); }

bool OnWordCheckMenuCommand(MainWindow& w, int id) {
    if (id != kMenu检查) return false;
    OpenWordCheckWindow(w.hwnd, WordCheckAccessOf(w));
    return true;
}

WordCheckAccess WordCheckAccessOf(MainWindow& w) {
    HWND hwnd = w.hwnd;
    auto main = [hwnd] { return MainWindowFromHwnd(hwnd); };
    WordCheckAccess a;
    a.run = w.run;
    a.box = [main]() -> HWND { return main() ? ChapterBox(*main()->editor) : nullptr; };
    a.openChapter = [main] {
        MainWindow* m = main();
        if (!m || m->editor->chapterFilePath.empty()) return WordCheckChapter{};
        const int item = ItemOfPath(*m, m->editor->chapterFilePath);
        // A chapter open from outside the library still gives a result, with an empty name.
        return WordCheckChapter{item >= 0 ? m->library.Text(item) : GbkString(), m->editor->chapterFilePath};
    };
    a.bookChapters = [main] {
        std::vector<WordCheckChapter> chapters;
        MainWindow* m = main();
        if (!m || m->editor->chapterFilePath.empty()) return chapters;
        // The item passed here may be -1 when the open chapter is not in the library; an empty
        // optional leaves the list empty, and the names and paths are moved out of the book copy.
        if (std::optional<BookToExport> book = BookOfItem(m->library, ItemOfPath(*m, m->editor->chapterFilePath)))
            for (ExportChapter& c : book->chapters)
                chapters.push_back({std::move(c.name), std::move(c.path)});
        return chapters;
    };
    a.openChapterAt = [main](GbkView path) {
        MainWindow* m = main();
        const int item = m ? ItemOfPath(*m, path) : -1;
        if (item < 0) return false;
        SelectChapterTreeItem(*m->tree, item);
        OpenChapter(*m->editor, item);
        // The hits are found in the whole text: a long chapter comes in at once here.
        while (m->editor->loadingChapter)
            OnChapterLoadPiece(*m->editor);
        // Success is judged by the path the editor ended on, not by the calls above.
        return m->editor->chapterFilePath == path;
    };
    a.fixInBox = [main](TextRange units, std::wstring_view replacement) {
        MainWindow* m = main();
        if (!m || m->editor->loadingChapter) return;
        ChapterEditor& e = *m->editor;
        KeepChapterVersion(e);
        HWND box = ChapterBox(e);
        const std::wstring text(replacement);
        const auto firstLine = static_cast<LONG_PTR>(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
        // Through the selection rather than as a new window text, so one Ctrl+Z takes it back.
        e.settingChapterText = true;
        SendMessageW(box, EM_SETSEL, units.start, units.end);
        SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        e.settingChapterText = false;
        On编辑框文本Changed(e);
        ShowChapterStatus(e);
        // Selects the replacement (start plus its UTF-16 length), then scrolls by the difference
        // in first visible line so the view returns to where it was.
        SendMessageW(box, EM_SETSEL, units.start, units.start + text.size());
        SendMessageW(box, EM_LINESCROLL, 0, firstLine - SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    };
    return a;
}

} // namespace moban
