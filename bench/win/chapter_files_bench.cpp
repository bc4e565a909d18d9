// OpenChapter and SaveChapter of a 1 MB chapter in a library of 10,000 items, beside the
// least the same work can cost: plain writes of the same bytes, plain reads and setting
// the boxes. The parts show where the time goes.
#include <string>
#include <utility>
#include <vector>

#include "base/settings_paths.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/ini.h"
#include "bench_support.h"
#include "editor/chapter_editor_win.h"
#include "editor/save_queue.h"
#include "library/tree_file.h"

namespace moban::bench {

namespace {

// Each Measure in BenchSave runs this many times; BenchOpen uses kOpenRuns instead.
constexpr int kRuns = 10;

// A path paired with the exact bytes a save leaves there, so the floor rows can write the same
// bytes to the same files.
struct FileBytes {
    GbkString path;
    std::string bytes;
};

// CREATE_ALWAYS truncates any old file, and sharing is 0. FlushFileBuffers is included so the
// floor pays the same trip to disk a durable save pays. If the file cannot be opened, nothing is
// written and nothing is reported.
void PlainWrite(const FileBytes& f) {
    HANDLE h = CreateFileW(GbkToWide(f.path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, f.bytes.data(), static_cast<DWORD>(f.bytes.size()), &written, nullptr);
    FlushFileBuffers(h);
    CloseHandle(h);
}

// Returns an empty string when the file cannot be opened or its size cannot be read. Otherwise the
// buffer is cut back to the count ReadFile reports, so a short read gives only the bytes actually
// read.
std::string PlainRead(const GbkString& path) {
    HANDLE h = CreateFileW(GbkToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    LARGE_INTEGER size;
    std::string bytes;
    if (GetFileSizeEx(h, &size)) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        bytes.resize(got);
    }
    CloseHandle(h);
    return bytes;
}

// Code page 936 is GBK. The first call, with no buffer, returns how many UTF-16 units the text
// needs; the second call fills a string of exactly that size. c_str() adds the terminator
// SetWindowTextW needs.
void PlainSetText(HWND box, const std::string& gbk) {
    const int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
    SetWindowTextW(box, wide.c_str());
}

// The order is fixed: BenchSave prints entries 0 to 4 as chapter, outline, notes, a1.ini and
// a2.ini, and writes entries 0 to 2 and 3 to 4 as separate groups. The tree files are read from
// disk, so the bytes are whatever the last save left there; an unreadable file becomes an empty
// write.
std::vector<FileBytes> SavedFiles(MainWindow& w) {
    return {{w.editor->chapterFilePath, BoxText(w.editor->编辑框文本)},
            {w.editor->plotFilePath, BoxText(w.editor->编辑框单张大纲)},
            {w.editor->noteFilePath, BoxText(w.editor->编辑框便签)},
            {ChapterTreeFile(w.run), ReadFileBytes(ChapterTreeFile(w.run)).value_or("")},
            {PathTreeFile(w.run), ReadFileBytes(PathTreeFile(w.run)).value_or("")}};
}

// Starts from the file as it is on disk, sets this side's entries from the tree, and serialises
// the result. This is the tree-file work a save does, without the write.
std::string TreeBytes(const GbkString& file, const LibraryTree& tree, TreeSide side) {
    IniFile ini;
    ini.Load(file);
    WriteTreeEntries(ini, tree, side);
    return ini.ToBytes();
}

// Returns SaveChapter's timing so BenchOpen can take the save out of each open.
Timing BenchSave(MainWindow& w) {
    PrintHeading("SaveChapter: 1 MB chapter, its outline and notes, both tree files of 10,000 items");
    const Timing save = Measure(kRuns, [&] { SaveChapter(*w.editor); });
    // Taken after the timed saves, so the floor writes the bytes those saves produced.
    const std::vector<FileBytes> files = SavedFiles(w);
    const Timing plain = Measure(kRuns, [&] {
        for (const FileBytes& f : files)
            PlainWrite(f);
    });
    std::printf("  (bytes: chapter %zu, outline %zu, notes %zu, a1.ini %zu, a2.ini %zu)\n", files[0].bytes.size(),
                files[1].bytes.size(), files[2].bytes.size(), files[3].bytes.size(), files[4].bytes.size());
    PrintRow("SaveChapter", save);
    PrintRow("floor: the five files' bytes, plain write + FlushFileBuffers", plain);

    // SaveChapter's two halves: the snapshot taken on the GUI thread and its writing.
    SaveSnapshot snapshot;
    // Each run passes the previous snapshot to KeepSnapshotBuffers before taking a new one, as a
    // run of saves would.
    PrintRow("  part: a snapshot as SaveChapter takes it", Measure(kRuns, [&] {
                 KeepSnapshotBuffers(*w.editor, snapshot);
                 snapshot = TakeSaveSnapshot(*w.editor);
             }));
    PrintRow("  part: SaveQueue::Write of that snapshot", Measure(kRuns, [&] {
                 // Each write gets its own generation from the queue; the snapshot object itself
                 // is reused.
                 snapshot.generation = w.editor->saves->NextGeneration();
                 (void)w.editor->saves->Write(snapshot);
             }));
    // Versions: a save of changed text, with versions off, on but not due (the steady state:
    // one is due every ten minutes), and due at every save (the worst case).
    int edit = 0;
    // The first chapter byte is set to a letter that cycles through 26, so every write carries
    // changed text. For example, edit 1 gives 'b', 25 gives 'z' and 26 gives 'a'. The chapter's
    // bytes must not be empty.
    const auto writeChanged = [&](std::optional<VersionPolicy> versions) {
        snapshot.files[0].bytes[0] = static_cast<char>('a' + (++edit % 26));
        snapshot.generation = w.editor->saves->NextGeneration();
        // std::nullopt here turns versions off for that write.
        snapshot.versions = std::move(versions);
        (void)w.editor->saves->Write(snapshot);
    };
    const Timing versionsOff = Measure(kRuns, [&] { writeChanged(std::nullopt); });
    const Timing versionsOn = Measure(kRuns, [&] { writeChanged(VersionPolicyNow(*w.editor)); });
    // An interval of 0, with the clock moved on by one at each run, puts a version due at every
    // save.
    VersionPolicy everySave = VersionPolicyNow(*w.editor);
    everySave.settings.interval = 0;
    const Timing versionsDue = Measure(kRuns, [&] {
        ++everySave.now;
        writeChanged(everySave);
    });
    PrintRow("  versions: SaveQueue::Write of changed text, versions off", versionsOff);
    PrintRow("  versions: the same, versions on (none due)", versionsOn);
    PrintRow("  versions: the same, a version due at every save", versionsDue);
    PrintRatio("save with versions on / off", versionsOn, versionsOff, 1.2);
    KeepSnapshotBuffers(*w.editor, snapshot);
    std::string a1, a2;
    PrintRow("  part: the three boxes' texts as GBK (GetWindowTextW, WideToGbk)", Measure(kRuns, [&] {
                 for (HWND box : {w.editor->编辑框文本, w.editor->编辑框单张大纲, w.editor->编辑框便签})
                     (void)BoxText(box);
             }));
    // Only the copy of the 10,000-item tree is timed; the (void) keeps the copy from going unused.
    PrintRow("  part: copy of the 10,000-item tree for the snapshot", Measure(kRuns, [&] {
                 LibraryTree copy = w.library;
                 (void)copy;
             }));
    // a1 and a2 are kept so the atomic-write row below writes exactly these bytes.
    PrintRow("  part: the tree files' bytes (load the old file, set entries, serialise)", Measure(kRuns, [&] {
                 a1 = TreeBytes(ChapterTreeFile(w.run), w.library, TreeSide::Texts);
                 a2 = TreeBytes(PathTreeFile(w.run), w.library, TreeSide::Paths);
             }));
    // One IniFile serves all three rows. It is loaded, filled and serialised in that order, which
    // splits TreeBytes for the paths file alone.
    IniFile ini;
    PrintRow("    of which: IniFile::Load of a2.ini", Measure(kRuns, [&] { ini.Load(PathTreeFile(w.run)); }));
    PrintRow("    of which: WriteTreeEntries into it (paths)",
             Measure(kRuns, [&] { WriteTreeEntries(ini, w.library, TreeSide::Paths); }));
    PrintRow("    of which: IniFile::ToBytes", Measure(kRuns, [&] { (void)ini.ToBytes(); }));
    // Entries 0 to 2 are the three boxes' files.
    PrintRow("  part: WriteFileAtomic of the three boxes' files", Measure(kRuns, [&] {
                 for (int i = 0; i < 3; ++i)
                     WriteFileAtomic(files[static_cast<std::size_t>(i)].path, files[static_cast<std::size_t>(i)].bytes);
             }));
    PrintRow("  part: WriteFileAtomic of the two tree files", Measure(kRuns, [&] {
                 WriteFileAtomic(ChapterTreeFile(w.run), a1);
                 WriteFileAtomic(PathTreeFile(w.run), a2);
             }));
    // A plain write of the same two tree files, set beside the WriteFileAtomic row above.
    PrintRow("  part: plain write + flush of the two tree files alone", Measure(kRuns, [&] {
                 PlainWrite(files[3]);
                 PlainWrite(files[4]);
             }));
    PrintRatio("SaveChapter / plain writes", save, plain, 1.5);
    return save;
}

// Fewer runs than the saves, since each open waits until the chapter is fully in its box.
constexpr int kOpenRuns = 5;

void BenchOpen(MainWindow& w, const Timing& save) {
    PrintHeading("OpenChapter: switching between two 1 MB chapters (each open saves the one before)");
    struct Chapter {
        GbkString text, outline, notes;
        int units; // UTF-16 units the box holds once the chapter is in
    };
    // Items 0, 1 and 2 are all loaded so vector indexes match item numbers. Only items 1 and 2 are
    // ever opened.
    std::vector<Chapter> chapters; // tree item i is chapter i; item 0 is the book
    for (int item : {0, 1, 2})
        chapters.push_back({ChapterFile(w.run, item), OutlineFile(w.run, item), NotesFile(w.run, item),
                            static_cast<int>(GbkToWide(ReadTextFile(ChapterFile(w.run, item))).size())});
    // Open until the whole chapter is in its box and the box takes typing again.
    const auto fullyIn = [&](int item) {
        // units is copied into the predicate and w is held by reference. The open counts as done
        // once the box's length equals the UTF-16 count of the converted file and ES_READONLY is
        // cleared.
        return [&w, units = chapters[item].units] {
            return GetWindowTextLengthW(w.editor->编辑框文本) == units &&
                   (GetWindowLongW(w.editor->编辑框文本, GWL_STYLE) & ES_READONLY) == 0;
        };
    };
    int next = 1;
    bool allIn = true;
    const Timing open = Measure(kOpenRuns, [&] {
        OpenChapter(*w.editor, next);
        // PumpUntil comes first in the expression, so it runs every time. allIn stays false once
        // any run times out after 120000 ms.
        allIn = PumpUntil(fullyIn(next), 120000) && allIn;
        // 3 - next switches between chapters 1 and 2: 1 becomes 2, and 2 becomes 1.
        next = 3 - next;
    });
    if (!allIn) std::printf("  a chapter did not come in whole within two minutes\n");
    int which = 1;
    // The floor also alternates chapters, so each set replaces a different text. The chapter box
    // is set last, as the open fills it.
    const Timing floor = Measure(kOpenRuns, [&] {
        const Chapter& c = chapters[which];
        which = 3 - which;
        PlainSetText(w.editor->编辑框单张大纲, PlainRead(c.outline));
        PlainSetText(w.editor->编辑框便签, PlainRead(c.notes));
        PlainSetText(w.editor->编辑框文本, PlainRead(c.text));
    });
    // Lets the paints and notifications the floor's sets queued run before the rows are printed.
    Pump();
    PrintRow("OpenChapter until the chapter is in its box", open);
    PrintRow("floor: read the three files, MultiByteToWideChar, set the boxes", floor);
    PrintRow("  part: its leading SaveChapter (measured above)", save);
    // Medians and minima of two separate measurements are subtracted, so this is an estimate, not
    // a timing of its own. It can come out below zero when the save varied.
    const Timing load = {open.medianMs - save.medianMs, open.minMs - save.minMs};
    PrintRow("  part: OpenChapter less its leading save", load);

    GbkString text;
    std::wstring wide;
    // Chapter 2's text is kept for the conversion row, and that result is kept for the set row.
    PrintRow("  part: ReadTextFile of the three files", Measure(kOpenRuns, [&] {
                 text = ReadTextFile(chapters[2].text);
                 (void)ReadTextFile(chapters[2].outline);
                 (void)ReadTextFile(chapters[2].notes);
             }));
    PrintRow("  part: GbkToWide of the 1 MB chapter", Measure(kOpenRuns, [&] { wide = GbkToWide(text); }));
    // The box already holds a 1 MB chapter, so each set replaces one large text with another.
    PrintRow("  part: SetWindowTextW of the 1 MB chapter over another",
             Measure(kOpenRuns, [&] { SetWindowTextW(w.editor->编辑框文本, wide.c_str()); }));
    PrintRow("  part: the change handler over the 1 MB chapter",
             Measure(kOpenRuns, [&] { On编辑框文本Changed(*w.editor); }));
    PrintRatio("OpenChapter / read + set", open, floor, 2.0);
    PrintRatio("OpenChapter less its leading save / read + set", load, floor, 2.0);
}

} // namespace

// Chapter 1 is opened first, so the saves work on a loaded 1 MB chapter. Each Pump clears queued
// messages between phases.
void BenchChapterFiles(MainWindow& w) {
    OpenChapter(*w.editor, 1);
    Pump();
    const Timing save = BenchSave(w);
    Pump();
    BenchOpen(w, save);
}

} // namespace moban::bench
