/*
 * Writes a program folder under the run directory: a colour settings file, two tree files holding
 * one book and kChapterCount chapters, and for chapters 1 and 2 a chapter text, an outline and a
 * notes file filled with generated mixed text. The tree files share one layout, so a1.ini lists
 * bare names and a2.ini full paths.
 */
#include <string>

#include "base/codepage.h"
#include "bench_support.h"
#include "support/temp_dir.h"

namespace moban::bench {

namespace {

const char* const kBook = "卷一";

// Chapter numbers are written as they come, so ChapterName(3) is the prefix, "3", then the suffix.
GbkString ChapterName(int chapter) { return Gbk("第") + std::to_string(chapter) + Gbk("章"); }

GbkString BookFolder(const GbkString& run) { return run + Gbk("\\书籍\\") + Gbk(kBook); }

// One side of the tree files: the book at index 0, its chapters below it.
std::string TreeFile(const GbkString& run, bool paths) {
    const GbkString book = paths ? BookFolder(run) : Gbk(kBook);
    // Each entry reads index=item^book^parent: the book sits at index 0 with an empty book field
    // and parent -1, and every chapter names the book and parent 0.
    std::string s = Gbk("[章节]\r\n0=") + book + "^^-1\r\n";
    for (int i = 1; i <= kChapterCount; ++i) {
        const GbkString item = paths ? ChapterFile(run, i) : ChapterName(i);
        s += std::to_string(i) + "=" + item + "^" + book + "^0\r\n";
    }
    // The counter is one more than the entry count: indices run 0 to kChapterCount, so
    // kChapterCount + 1 entries give kChapterCount + 2.
    return s + Gbk("[次数]\r\n次数1=") + std::to_string(kChapterCount + 2) + "\r\n";
}

} // namespace

GbkString ChapterFile(const GbkString& run, int chapter) {
    return BookFolder(run) + "\\" + ChapterName(chapter) + ".txt";
}

GbkString OutlineFile(const GbkString& run, int chapter) {
    return run + Gbk("\\配置\\情节\\") + ChapterName(chapter) + Gbk("情节.txt");
}

GbkString NotesFile(const GbkString& run, int chapter) {
    return run + Gbk("\\配置\\便签\\") + ChapterName(chapter) + Gbk("便签.txt");
}

void PrepareProgramFolder(const GbkString& run) {
    test::PutFile(run + Gbk("\\配置\\color.ini"), Gbk("[第几次]\r\n次数=1\r\n"));
    test::PutFile(run + Gbk("\\配置\\a1.ini"), TreeFile(run, false));
    test::PutFile(run + Gbk("\\配置\\a2.ini"), TreeFile(run, true));
    for (int chapter : {1, 2}) {
        // Only the first argument sets the length, 1 << 20 here against 8 << 10 and 2 << 10 below,
        // and each file gets its own second argument.
        test::PutFile(ChapterFile(run, chapter), WideToGbk(MixedChapter(1 << 20, 100 + chapter)));
        test::PutFile(OutlineFile(run, chapter), WideToGbk(MixedChapter(8 << 10, 200 + chapter)));
        test::PutFile(NotesFile(run, chapter), WideToGbk(MixedChapter(2 << 10, 300 + chapter)));
    }
}

} // namespace moban::bench
