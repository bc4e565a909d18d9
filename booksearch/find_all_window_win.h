#pragma once
// The window "全书查找替换": a find box, a replace box, the case switch, the scope (one book
// or the whole library) and the list of every match with its book, chapter, line and the
// line around it, the match marked. The search runs on a worker thread and its matches
// stream into the list; it can be stopped. A double-click (or Enter) on a match opens its
// chapter and selects it; "全部替换" tells how many matches in how many chapters, asks
// once, and replaces them all, each changed chapter kept as a version first.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "booksearch/book_search.h"

namespace moban {

enum class ShowMatchOutcome {
    Shown,
    Loading, // the chapter is still coming into its box: ask again shortly
    Missing, // the chapter is no longer in the library
};

// What the window needs of the chapter editor and the library.
struct FindAllAccess {
    GbkString bookName; // the book "本书" stands for; "" when there is none
    // The chapters to search, in tree order: of that book, or of the whole library.
    std::function<std::vector<SearchChapter>(bool wholeLibrary)> chapters;
    // The open chapter's file ("" when none is open).
    std::function<GbkString()> openChapter;
    // Saves the open chapter, so its file holds what its box shows; false when it could not.
    std::function<bool()> saveOpen;
    // Opens the chapter (saving the open one first) and selects `length` bytes at `offset`.
    std::function<ShowMatchOutcome(const GbkString& path, std::size_t offset, std::size_t length)> showMatch;
    // Replaces every occurrence in the open chapter's box as one change the author can undo,
    // after keeping it as a version; the number replaced, or nullopt while it is still coming in.
    std::function<std::optional<std::size_t>(GbkView needle, GbkView replacement, bool ignoreCase)> replaceInOpen;
    // Keeps versions for the replacements in the other chapters.
    std::function<ReplaceRequest()> replaceRequest;
};

enum FindAllControl : int {
    kIdFa查找内容 = 101,
    kIdFa替换内容,
    kIdFa忽略大小写,
    kIdFa本书,
    kIdFa全部书籍,
    kIdFa查找,
    kIdFa全部替换,
    kIdFa停止,
    kIdFa结果,
    kIdFa进度,
    kIdFa说明,
};

// Opens the window owned by `owner`, or brings the open one forward with the new access.
HWND OpenFindAllWindow(HWND owner, FindAllAccess access);
HWND FindAllWindowHandle();
// The window's keys before the message loop translates them: Tab, Enter and Esc.
bool PreTranslateFindAllKeys(MSG& msg);

// The search as the window shows it, for tests: the rows listed, and whether the worker is busy.
std::size_t FindAllRowCount();
bool FindAllBusy();

} // namespace moban
