/*
 * Builds every path below run by plain concatenation and decides which names the files of a book
 * or chapter carry on disk. The outline and notes paths depend on the chapter name alone, so
 * ChapterFilesOf pairs the chapter's stored path with files that other chapters of the same name
 * also use. BookFolderName and ChapterName prefer what the stored path says over the display text
 * wherever the two can differ.
 */
#include "library/library_paths.h"

#include "base/codepage.h"
#include "base/files.h"

namespace moban {

GbkString BookFolderPath(GbkView run, GbkView bookName) {
    return GbkString(run) + Gbk("\\书籍\\") + GbkString(bookName);
}

GbkString ChapterFilePath(GbkView run, GbkView bookName, GbkView chapterName) {
    return BookFolderPath(run, bookName) + "\\" + GbkString(chapterName) + ".txt";
}

GbkString OutlineFolderPath(GbkView run) { return GbkString(run) + Gbk("\\配置\\情节"); }

GbkString NotesFolderPath(GbkView run) { return GbkString(run) + Gbk("\\配置\\便签"); }

GbkString OutlineFilePath(GbkView run, GbkView chapterName) {
    return OutlineFolderPath(run) + "\\" + GbkString(chapterName) + Gbk("情节.txt");
}

GbkString NotesFilePath(GbkView run, GbkView chapterName) {
    return NotesFolderPath(run) + "\\" + GbkString(chapterName) + Gbk("便签.txt");
}

GbkString ImportedBookPath(GbkView folder) { return GbkString(folder) + kImportedBookMarker; }

bool IsImportedBookPath(GbkView path) { return EndsWithChar(path, kImportedBookMarker); }

GbkString ImportedBookFolder(GbkView path) {
    if (!IsImportedBookPath(path)) return {};
    // Drops exactly one byte. That is safe to do here because IsImportedBookPath has already found
    // the single-byte '^' as the last character, so "D:\书\作品^" gives "D:\书\作品".
    return GbkString(path.substr(0, path.size() - 1));
}

bool HasTextExtension(GbkView path) { return AsciiLower(ExtensionOf(path)) == ".txt"; }

bool OpensAsChapter(const LibraryTree& tree, int item) {
    const int level = tree.Level(item);
    return level == 2 || (level == 1 && HasTextExtension(tree.Path(item)));
}

GbkString BookFolderName(const LibraryTree& tree, int book) {
    const GbkString& path = tree.Path(book);
    // A new book keeps the path "" until it is named, so it has no folder name.
    if (IsImportedBookPath(path) || FindByteChar(path, '\\') == GbkView::npos) return {};
    GbkString name = LastComponent(path);
    return FileNameProblem(name).empty() ? name : GbkString();
}

GbkString ChapterName(const LibraryTree& tree, int item) {
    const GbkString& text = tree.Text(item);
    const GbkString& path = tree.Path(item);
    if (!HasTextExtension(path)) return text;
    GbkString stored = LastComponent(path);
    // HasTextExtension ensured a four-byte ".txt" extension in some letter case, which this drops.
    stored.resize(stored.size() - 4);
    return stored != text && TrimNameSpaces(stored) == text ? stored : text;
}

ChapterFiles ChapterFilesOf(const LibraryTree& tree, GbkView run, int item) {
    const GbkString name = ChapterName(tree, item);
    return {tree.Path(item), OutlineFilePath(run, name), NotesFilePath(run, name)};
}

} // namespace moban
