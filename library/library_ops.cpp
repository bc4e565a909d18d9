#include "library/library_ops.h"

#include <initializer_list>
#include <vector>

#include "base/codepage.h"
#include "library/library_paths.h"

namespace moban {

namespace {

// Only an existing file is left alone: creating over it would empty it. False when the
// file is not there afterwards; made records a file this call created.
bool CreateIfMissing(GbkView path, std::vector<GbkString>& made) {
    if (FileExists(path)) return true;
    if (CreateEmptyFile(path, 0) != 1 || !FileExists(path)) return false;
    made.emplace_back(path);
    return true;
}

std::string FirstPathProblem(std::initializer_list<GbkView> paths) {
    for (GbkView path : paths) {
        if (std::string problem = PathProblem(path); !problem.empty()) return problem;
    }
    return "";
}

NamingResult TakeBack(LibraryTree& tree, int item, NamingOutcome outcome, std::string message) {
    NamingResult result;
    result.outcome = outcome;
    result.removed = tree.Remove(item);
    result.message = std::move(message);
    return result;
}

} // namespace

AddedItem NewBook(LibraryTree& tree) { return tree.AddLastChild(kNoItem, kPlaceholderName, ""); }

AddedItem NewChapter(LibraryTree& tree, int selected) {
    switch (tree.Level(selected)) {
    case 1: return tree.AddLastChild(selected, kPlaceholderName, "");
    case 2: return tree.AddLastChild(tree.Parent(selected), kPlaceholderName, "");
    default: return {};
    }
}

NamingResult FinishNaming(LibraryTree& tree, GbkView run, int item, GbkView typedAsIs) {
    if (!tree.IsItem(item)) return {};
    if (typedAsIs == kPlaceholderName) return TakeBack(tree, item, NamingOutcome::Cancelled, "");
    const GbkString typed = TrimNameSpaces(typedAsIs);
    if (std::string problem = FileNameProblem(typed); !problem.empty()) {
        return TakeBack(tree, item, NamingOutcome::Refused, std::move(problem));
    }
    if (tree.Level(item) == 1) {
        if (std::string problem = PathProblem(BookFolderPath(run, typed)); !problem.empty()) {
            return TakeBack(tree, item, NamingOutcome::Refused, std::move(problem));
        }
        tree.SetText(item, typed);
        tree.SetPath(item, BookFolderPath(run, typed));
        return {NamingOutcome::Named, {}, ""};
    }
    // The chapter goes into its book's own folder in the library; an imported book's
    // chapters go there too, under the book's display name. A book name from a damaged
    // tree file must not lead outside.
    const int parent = tree.Parent(item);
    GbkString book = BookFolderName(tree, parent);
    if (book.empty()) book = tree.Text(parent);
    if (std::string problem = FileNameProblem(book); !problem.empty()) {
        return TakeBack(tree, item, NamingOutcome::Refused, std::move(problem));
    }
    const GbkString chapter = ChapterFilePath(run, book, typed);
    const GbkString outline = OutlineFilePath(run, typed);
    const GbkString notes = NotesFilePath(run, typed);
    if (std::string problem = FirstPathProblem({chapter, outline, notes}); !problem.empty()) {
        return TakeBack(tree, item, NamingOutcome::Refused, std::move(problem));
    }
    std::vector<GbkString> made;
    for (const GbkString* path : {&chapter, &outline, &notes}) {
        if (CreateIfMissing(*path, made)) continue;
        // A chapter without its three files is no chapter: what this call made goes again.
        for (const GbkString& file : made)
            DeleteFileAt(file);
        return TakeBack(tree, item, NamingOutcome::Failed, "无法创建文件：" + GbkToUtf8(*path));
    }
    tree.SetText(item, typed);
    tree.SetPath(item, chapter);
    return {NamingOutcome::Named, {}, ""};
}

AddedItem AddCopyBeside(LibraryTree& tree, GbkView run, int item, const std::string (&texts)[3]) {
    if (tree.Level(item) != 2) return {};
    const GbkString base = ChapterName(tree, item) + Gbk("（外部修改）");
    for (int n = 1; n < 100; ++n) {
        const GbkString name = n == 1 ? base : base + std::to_string(n);
        GbkString book = BookFolderName(tree, tree.Parent(item));
        if (book.empty()) book = tree.Text(tree.Parent(item));
        if (PathExists(ChapterFilePath(run, book, name)) || PathExists(OutlineFilePath(run, name))) continue;
        const AddedItem added = NewChapter(tree, item);
        if (FinishNaming(tree, run, added.index, name).outcome != NamingOutcome::Named) return {};
        const ChapterFiles files = ChapterFilesOf(tree, run, added.index);
        const GbkString* paths[3] = {&files.chapter, &files.outline, &files.notes};
        for (int i = 0; i < 3; ++i)
            WriteFileAtomic(*paths[i], texts[i]);
        return added;
    }
    return {};
}

DeletePolicy LibraryDeletePolicy(const LibraryTree& tree, GbkView run) {
    DeletePolicy policy;
    policy.run = GbkString(run);
    for (int i = 0; i < tree.Count(); ++i) {
        if (IsImportedBookPath(tree.Path(i))) policy.allowedOutside.push_back(ImportedBookFolder(tree.Path(i)));
    }
    return policy;
}

FileDeletion DeleteItemFiles(LibraryTree& tree, GbkView run, int item) {
    FileDeletion deletion;
    if (!tree.IsItem(item)) return deletion;
    const GbkString path = tree.Path(item);
    if (tree.Level(item) == 1 && !HasTextExtension(path)) {
        const DeletePolicy policy = LibraryDeletePolicy(tree, run);
        if (IsImportedBookPath(path)) {
            deletion.kind = DeletedKind::ImportedBook;
            deletion.result = RecycleFolderTree(ImportedBookFolder(path), policy);
        } else {
            deletion.kind = DeletedKind::Book;
            // Only the folder the book's own path names: its display text may differ.
            const GbkString name = BookFolderName(tree, item);
            deletion.result =
                name.empty() ? DeleteResult::Refused : RecycleFolderTree(BookFolderPath(run, name), policy);
        }
    } else {
        deletion.kind = DeletedKind::Chapter;
        if (!FileExists(path)) {
            deletion.result = DeleteResult::Missing;
        } else {
            deletion.result = DeleteFileAt(path) ? DeleteResult::Deleted : DeleteResult::Failed;
        }
        // A name from a damaged tree file could point the shared files' paths elsewhere.
        const GbkString name = ChapterName(tree, item);
        if (FileNameProblem(name + Gbk("情节.txt")).empty()) DeleteFileAt(OutlineFilePath(run, name));
        if (FileNameProblem(name + Gbk("便签.txt")).empty()) DeleteFileAt(NotesFilePath(run, name));
    }
    deletion.removed = tree.Remove(item);
    return deletion;
}

GbkString ExplorerCommandLine(GbkView path) {
    GbkString collapsed;
    collapsed.reserve(path.size());
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t next = NextCharPos(path, at);
        collapsed.append(path.substr(at, next - at));
        // A pair is two single-byte backslashes; a trail byte 0x5C is no backslash.
        if (path[at] == '\\' && next - at == 1 && next < path.size() && path[next] == '\\' &&
            CharLengthAt(path, next) == 1) {
            at = next + 1;
        } else {
            at = next;
        }
    }
    // The path must stay one quoted argument: a quote or a control character (only a
    // damaged tree file can hold one) gives no command, and trailing backslashes go so
    // none can escape the closing quote.
    for (std::size_t at = 0; at < collapsed.size(); at = NextCharPos(collapsed, at)) {
        unsigned char b = static_cast<unsigned char>(collapsed[at]);
        if (CharLengthAt(collapsed, at) == 1 && (b == '"' || b < 0x20)) return "";
    }
    while (!collapsed.empty() && collapsed.back() == '\\' && FindLastByteChar(collapsed, '\\') == collapsed.size() - 1)
        collapsed.pop_back();
    if (collapsed.empty()) return "";
    return "explorer /n,/select,\"" + collapsed + "\"";
}

SearchResult FindByName(const LibraryTree& tree, GbkView text) {
    const int index = tree.FindText(text);
    if (index == kNoItem) return {kNoItem, "没有找到"};
    return {index, ""};
}

} // namespace moban
