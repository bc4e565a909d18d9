#include "app/book_commands_win.h"

#include <commdlg.h>

#include "base/codepage.h"
#include "base/files.h"
#include "base/settings_paths.h"
#include "editor/chapter_editor_win.h"
#include "editor/typeset.h"
#include "editor/typeset_settings.h"
#include "export/export_settings.h"
#include "library/chapter_tree_win.h"
#include "services/message_box_win.h"
#include "services/window_text_win.h"

namespace moban {

namespace {

ExportSaveBoxResponder& SaveBoxResponder() {
    static ExportSaveBoxResponder responder;
    return responder;
}

void Tell(HWND owner, const std::string& text) { ShowSkinnedMessageBox(owner, text, MB_OK, "提示", true); }

// The save box's list of types, in ExportChoice's terms.
struct SaveType {
    const char* label;
    const wchar_t* pattern;
    ExportFormat format;
    bool typeset;
};
constexpr SaveType kSaveTypes[] = {
    {"TXT 文本 GBK (*.txt)", L"*.txt", ExportFormat::TxtGbk, false},
    {"TXT 文本 UTF-8 (*.txt)", L"*.txt", ExportFormat::TxtUtf8, false},
    {"TXT 文本 GBK，一键排版 (*.txt)", L"*.txt", ExportFormat::TxtGbk, true},
    {"TXT 文本 UTF-8，一键排版 (*.txt)", L"*.txt", ExportFormat::TxtUtf8, true},
    {"EPUB 电子书 (*.epub)", L"*.epub", ExportFormat::Epub, false},
    {"EPUB 电子书，一键排版 (*.epub)", L"*.epub", ExportFormat::Epub, true},
};

bool EndsWithIgnoringCase(GbkView text, GbkView end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char a = text[text.size() - end.size() + i];
        if ((a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) != end[i]) return false;
    }
    return true;
}

// The chosen name with the format's extension: the suggested "书名.txt" left as it was
// for an EPUB becomes "书名.epub".
GbkString PathForFormat(const GbkString& path, ExportFormat format) {
    if (format != ExportFormat::Epub || EndsWithIgnoringCase(path, ".epub")) return path;
    if (EndsWithIgnoringCase(path, ".txt")) return path.substr(0, path.size() - 4) + ".epub";
    return path + ".epub";
}

std::optional<ExportChoice> AskWhereToExport(HWND owner, const GbkString& suggestedName) {
    if (SaveBoxResponder()) return SaveBoxResponder()(suggestedName);
    std::wstring filter;
    for (const SaveType& t : kSaveTypes) {
        filter += Utf8ToWide(t.label);
        filter += L'\0';
        filter += t.pattern;
        filter += L'\0';
    }
    filter += L'\0';
    std::wstring file = GbkToWide(suggestedName);
    file.resize(32768, L'\0');
    const std::wstring title = Utf8ToWide("导出本书");
    OPENFILENAMEW ofn = {sizeof ofn};
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetSaveFileNameW(&ofn)) return std::nullopt;
    file.resize(wcslen(file.c_str()));
    const std::size_t type =
        ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= std::size(kSaveTypes) ? ofn.nFilterIndex - 1 : 0;
    return ExportChoice{WideToGbk(file), kSaveTypes[type].format, kSaveTypes[type].typeset};
}

// The UTF-16 range [from, to) of the lines a selection touches, their last line end left out;
// the whole text when nothing is selected.
std::pair<std::size_t, std::size_t> LinesToTypeset(const std::wstring& text, std::size_t start, std::size_t end) {
    if (start == end) return {0, text.size()};
    // A selection that ends right after a line end does not take in the line after it.
    if (end > start && text[end - 1] == L'\n') --end;
    const std::size_t before = start == 0 ? std::wstring::npos : text.rfind(L'\n', start - 1);
    const std::size_t from = before == std::wstring::npos ? 0 : before + 1;
    std::size_t to = text.find(L'\n', end);
    if (to == std::wstring::npos) to = text.size();
    if (to > from && text[to - 1] == L'\r') --to;
    return {from, std::max(from, to)};
}

} // namespace

// The tree item of the open chapter, else the tree's selection.
int OpenChapterItem(MainWindow& w) {
    const GbkString& open = w.editor->chapterFilePath;
    if (!open.empty()) {
        for (int i = 0; i < w.library.Count(); ++i) {
            if (w.library.Path(i) == open) return i;
        }
    }
    return SelectedChapterTreeItem(*w.tree);
}

void AddBookMenuItems(HMENU mainMenu, HMENU listMenu) {
    AppendMenuW(mainMenu, MF_STRING, kMenu一键排版, Utf8ToWide("一键排版").c_str());
    AppendMenuW(mainMenu, MF_STRING, kMenu导出本书, Utf8ToWide("导出本书…").c_str());
    AppendMenuW(listMenu, MF_STRING, kMenu列表导出本书, Utf8ToWide("导出本书…").c_str());
}

bool OnBookMenuCommand(MainWindow& w, int id) {
    switch (id) {
    case kMenu一键排版: TypesetOpenChapter(w); return true;
    case kMenu导出本书: ExportBookOfItem(w, OpenChapterItem(w)); return true;
    case kMenu列表导出本书: ExportBookOfItem(w, SelectedChapterTreeItem(*w.tree)); return true;
    }
    return false;
}

void TypesetOpenChapter(MainWindow& w) {
    ChapterEditor& e = *w.editor;
    if (e.chapterFilePath.empty()) return Tell(w.hwnd, "请先打开一个章节。");
    // A chapter still coming in is only partly in its box.
    if (e.loadingChapter) return Tell(w.hwnd, "章节还在载入，请稍后再排版。");
    HWND box = ChapterBox(e);
    const std::wstring text = WindowText(box);
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const auto [from, to] =
        LinesToTypeset(text, std::min<std::size_t>(selStart, text.size()), std::min<std::size_t>(selEnd, text.size()));
    const GbkString lines = WideToGbk(std::wstring_view(text).substr(from, to - from));
    const GbkString typeset = Typeset(lines, LoadTypesetSettings(ColorIniPath(w.run)).blankLineBetween);
    if (typeset == lines) return;
    KeepChapterVersion(e);
    const std::wstring replacement = GbkToWide(typeset);
    const auto firstLine = static_cast<LONG_PTR>(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    // Through the selection rather than as a new window text, so one Ctrl+Z takes it back.
    e.settingChapterText = true;
    SendMessageW(box, EM_SETSEL, from, to);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replacement.c_str()));
    e.settingChapterText = false;
    On编辑框文本Changed(e);
    ShowChapterStatus(e);
    if (selStart != selEnd) SendMessageW(box, EM_SETSEL, from, from + replacement.size());
    else SendMessageW(box, EM_SETSEL, 0, 0);
    SendMessageW(box, EM_LINESCROLL, 0, firstLine - SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
}

void ExportBookOfItem(MainWindow& w, int item) {
    std::optional<BookToExport> book = BookOfItem(w.library, item);
    if (!book) return Tell(w.hwnd, "请先选中一本书或书中的章节。");
    // What the author sees is what is exported: the open chapter is saved first, so the
    // file, the program and the command line all read the same chapter files.
    if (!w.editor->chapterFilePath.empty() && !SaveChapter(*w.editor)) return;
    std::optional<ExportChoice> choice = AskWhereToExport(w.hwnd, book->name + ".txt");
    if (!choice || choice->path.empty()) return;
    const GbkString path = PathForFormat(choice->path, choice->format);
    // The save box asked about its own name only.
    if (path != choice->path && PathExists(path) &&
        ShowSkinnedMessageBox(w.hwnd, "“" + GbkToUtf8(LastComponent(path)) + "”已经存在。\r\n要替换它吗？", MB_YESNO,
                              "导出本书", true) != kAnswerYes)
        return;
    ExportRequest request;
    request.book = std::move(*book);
    request.outPath = path;
    request.format = choice->format;
    if (request.format == ExportFormat::Epub) request.author = LoadExportSettings(ColorIniPath(w.run)).author;
    request.options.typeset = choice->typeset;
    request.options.blankLineBetween = LoadTypesetSettings(ColorIniPath(w.run)).blankLineBetween;
    HWND hwnd = w.hwnd;
    const ExportReport report = RunExport(hwnd, request);
    // The program may have been told to end while the export ran.
    if (!IsWindow(hwnd)) return;
    Tell(hwnd, ExportReportText(request, report));
}

void SetExportSaveBoxResponder(ExportSaveBoxResponder responder) { SaveBoxResponder() = std::move(responder); }

} // namespace moban
