// Files of the open chapter changed on disk by something else while it is open: the
// author decides, the outside text is kept as a version whatever the answer, and
// neither a save nor an auto-save overwrites it unasked.
#include "main_window_fixture.h"

#include "editor/chapter_editor_win.h"
#include "versions/version_store.h"

namespace moban::test {
namespace {

class OutsideChangeTest : public MainWindowTest {
protected:
    MainWindow& OpenFirstChapterAndType(const char* mine) {
        PutLibrary();
        MainWindow& w = Open();
        DoubleClick(w, 2);
        SetChapterText(*w.editor, GbkView(G(mine)));
        return w;
    }
    // Something else writes the chapter file (later than the program read it).
    void WriteFromOutside(const char* theirs) {
        Pump(20);
        Put("书籍\\第一卷\\第一章.txt", G(theirs));
    }
    std::vector<std::string> VersionTexts() {
        std::vector<std::string> texts;
        ChapterVersions versions = ListVersions(dir.path(), ChapterPath("第一章"));
        for (const VersionInfo& v : versions.items)
            texts.push_back(GbkToUtf8(ReadVersion(versions, v).value_or("")));
        return texts;
    }
    bool VersionKept(const char* text) {
        for (const std::string& t : VersionTexts())
            if (t == text) return true;
        return false;
    }
    int Questions() const {
        int n = 0;
        for (const ShownBox& b : boxes)
            n += b.text.find("在别处被修改过") != std::string::npos;
        return n;
    }
};

TEST_F(OutsideChangeTest, KeepMineSavesMineAndKeepsTheirsAsAVersion) {
    MainWindow& w = OpenFirstChapterAndType("我的");
    WriteFromOutside("外部的");
    answer = IDYES;
    EXPECT_TRUE(SaveChapter(*w.editor));
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(Read("书籍\\第一卷\\第一章.txt"), G("我的"));
    EXPECT_TRUE(VersionKept("外部的"));
    // Decided once: the next save does not ask again.
    EXPECT_TRUE(SaveChapter(*w.editor));
    EXPECT_EQ(Questions(), 1);
}

TEST_F(OutsideChangeTest, TakeTheirsPutsTheirTextInTheBoxAndKeepsMineAsAVersion) {
    MainWindow& w = OpenFirstChapterAndType("我的");
    WriteFromOutside("外部的");
    answer = IDNO;
    SaveChapter(*w.editor);
    EXPECT_EQ(Text(w.editor->编辑框文本), W("外部的"));
    EXPECT_EQ(Read("书籍\\第一卷\\第一章.txt"), G("外部的"));
    EXPECT_TRUE(VersionKept("我的"));
    EXPECT_TRUE(VersionKept("外部的"));
}

TEST_F(OutsideChangeTest, KeepBothMakesTheirsANewChapterBeside) {
    MainWindow& w = OpenFirstChapterAndType("我的");
    WriteFromOutside("外部的");
    Put("配置\\情节\\第一章情节.txt", G("外部的大纲"));
    answer = IDCANCEL; // Esc too: nothing is lost
    SaveChapter(*w.editor);
    EXPECT_EQ(Read("书籍\\第一卷\\第一章.txt"), G("我的"));
    EXPECT_EQ(Read("书籍\\第一卷\\第一章（外部修改）.txt"), G("外部的"));
    EXPECT_EQ(Read("配置\\情节\\第一章（外部修改）情节.txt"), G("外部的大纲"));
    ASSERT_EQ(w.library.Count(), 4);
    EXPECT_EQ(w.library.Text(3), G("第一章（外部修改）"));
    EXPECT_EQ(TreeView_GetCount(w.tree->树型框1), 4u);
    EXPECT_NE(Read("配置\\a1.ini").find(G("第一章（外部修改）")), std::string::npos);
}

TEST_F(OutsideChangeTest, AutoSaveWaitsForTheAnswerAndNeverOverwritesFirst) {
    MainWindow& w = OpenFirstChapterAndType("我的");
    WriteFromOutside("外部的");
    std::string onDiskWhenAsked;
    SetMessageBoxResponder([&](const std::string&, const std::string& text, UINT) {
        boxes.push_back({"", text});
        onDiskWhenAsked = Read("书籍\\第一卷\\第一章.txt");
        // A tick while the question is open must not save either.
        SaveChapterInBackground(*w.editor);
        Pump(100);
        EXPECT_EQ(Read("书籍\\第一卷\\第一章.txt"), G("外部的"));
        return IDYES;
    });
    SaveChapterInBackground(*w.editor);
    EXPECT_TRUE(PumpUntil([&] { return Read("书籍\\第一卷\\第一章.txt") == G("我的"); }));
    EXPECT_EQ(onDiskWhenAsked, G("外部的"));
    EXPECT_EQ(Questions(), 1);
}

TEST_F(OutsideChangeTest, ATreeFileChangedOutsideIsMergedNotOverwritten) {
    MainWindow& w = OpenFirstChapterAndType("我的");
    // A second copy of the program added a chapter 第二章 and saved its trees.
    const GbkString book = dir.path() + G("\\书籍\\第一卷");
    Pump(20);
    Put("配置\\a1.ini", G("[章节]\r\n0=第一卷^^-1\r\n1=序章^第一卷^0\r\n2=第一章^第一卷^0\r\n3=第二章^第一卷^0\r\n["
                          "次数]\r\n次数1=5\r\n"));
    Put("配置\\a2.ini", G("[章节]\r\n0=") + book + "^^-1\r\n1=" + book + G("\\序章.txt^") + book + "^0\r\n2=" + book +
                            G("\\第一章.txt^") + book + "^0\r\n3=" + book + G("\\第二章.txt^") + book +
                            G("^0\r\n[次数]\r\n次数1=5\r\n"));
    // Meanwhile this copy made a chapter of its own.
    const int mine = w.library.AddLastChild(0, G("新章"), book + G("\\新章.txt")).index;
    InsertChapterTreeItem(*w.tree, mine);
    SaveChapter(*w.editor);
    EXPECT_EQ(w.library.Count(), 5);
    const std::string a1 = Read("配置\\a1.ini");
    EXPECT_NE(a1.find(G("第二章")), std::string::npos);
    EXPECT_NE(a1.find(G("新章")), std::string::npos);
    EXPECT_EQ(TreeView_GetCount(w.tree->树型框1), 5u);
}

} // namespace
} // namespace moban::test
