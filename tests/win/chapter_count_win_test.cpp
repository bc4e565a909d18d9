// The count the chapter editor follows from change to change, held against the count of the
// whole text after every step of a session in the real chapter box: typing (four-byte
// characters, U+007F, the euro sign, line ends), Backspace and Delete, pasting, cutting,
// undo and replace-all.
#include <cstring>
#include <random>

#include "editor/chapter_editor_win.h"
#include "editor/word_count_utf16.h"
#include "main_window_fixture.h"
#include "services/window_text_win.h"
#include "skin/skin_engine_win.h"

namespace moban::test {
namespace {

// Joins all six fields into one string, so a failed ASSERT_EQ prints every field of both counts
// side by side.
std::string Show(const WordCounts& c) {
    return "{lower " + std::to_string(c.lowerLetters) + ", upper " + std::to_string(c.upperLetters) + ", digits " +
           std::to_string(c.digits) + ", others " + std::to_string(c.asciiOthers) + ", fullWidth " +
           std::to_string(c.fullWidthSymbols) + ", hanzi " + std::to_string(c.hanzi) + "}";
}

std::wstring BoxWideText(HWND box) {
    // The buffer is one unit longer than the text because GetWindowTextW writes a terminating
    // null. The resize then keeps only the units actually copied.
    std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(GetWindowTextW(box, s.data(), static_cast<int>(s.size()))));
    return s;
}

// Recounts the whole box from scratch, giving the reference the editor's step-by-step count is
// held against.
WordCounts WholeCount(HWND box) { return CountWordsUtf16(std::wstring_view(BoxWideText(box))); }

std::wstring RandomPiece(std::mt19937& rng, std::size_t length) {
    static const wchar_t* const kinds[] = {L"a",    L"Z",          L"7",          L"0",      L" ",     L",",
                                           L"\r\n", L"\u007F",     L"\u20AC",     L"你",     L"，",    L"。",
                                           L"　",   L"\U00020087", L"\U0001F600", L"\u9FB0", L"\uAC00"};
    std::wstring s;
    // Pieces are whole entries, and some take two units (CRLF and the surrogate pairs), so the
    // result can be one unit longer than asked. For example, length 1 with "\r\n" drawn gives 2
    // units.
    while (s.size() < length)
        s += kinds[std::uniform_int_distribution<std::size_t>(0, std::size(kinds) - 1)(rng)];
    return s;
}

class ChapterCountWinTest : public MainWindowTest {
protected:
    // ASSERT_TRUE in a void helper only returns from the helper on failure. The size includes the
    // terminating null that CF_UNICODETEXT text carries, and after SetClipboardData the clipboard
    // holds the memory.
    void PutOnClipboard(const std::wstring& text) {
        ASSERT_TRUE(OpenClipboard(hwnd));
        EmptyClipboard();
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
    }
};

TEST_F(ChapterCountWinTest, FollowsARandomSessionInTheBoxExactly) {
    MainWindow& w = Open();
    ChapterEditor& e = *w.editor;
    HWND box = e.编辑框文本;
    EnableWindow(box, TRUE);
    // A fixed seed makes the 600-step session repeat exactly, so a reported step number can be
    // replayed.
    std::mt19937 rng(4242);
    auto pick = [&](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(rng);
    };
    SetChapterText(e, RandomPiece(rng, 4000));
    int announced = 0;
    for (int step = 0; step < 600; ++step) {
        const std::size_t length = static_cast<std::size_t>(GetWindowTextLengthW(box));
        // The caret may be any position from 0 to the length, including between the two units of a
        // surrogate pair or of a CRLF.
        const std::size_t caret = pick(0, length);
        // One step in four selects up to 30 units, clamped at the text's end; the other steps
        // leave an empty selection at the caret.
        const std::size_t end = pick(0, 3) == 0 ? std::min(length, caret + pick(0, 30)) : caret;
        SendMessageW(box, EM_SETSEL, caret, end);
        const std::size_t what = pick(0, 11);
        const char* kind = "";
        if (what <= 4) {
            kind = "typing";
            // Each UTF-16 unit goes as its own WM_CHAR, so a four-byte character arrives as a high
            // and then a low surrogate.
            for (wchar_t c : RandomPiece(rng, 1))
                SendMessageW(box, WM_CHAR, c, 1);
        } else if (what == 5) {
            kind = "backspace";
            SendMessageW(box, WM_CHAR, VK_BACK, 1);
        } else if (what == 6) {
            kind = "delete";
            // Delete is handled by the edit control on key-down, unlike Backspace, which arrives
            // as a character.
            SendMessageW(box, WM_KEYDOWN, VK_DELETE, 1);
        } else if (what == 7) {
            kind = "paste";
            PutOnClipboard(RandomPiece(rng, pick(1, 300)));
            SendMessageW(box, pick(0, 1) ? WM_PASTE : WM_CHAR, pick(0, 1) ? 0 : 0x16, 1);
        } else if (what == 8) {
            kind = "cut";
            SendMessageW(box, WM_CUT, 0, 0);
        } else if (what == 9) {
            kind = "undo";
            SendMessageW(box, pick(0, 1) ? EM_UNDO : WM_CHAR, pick(0, 1) ? 0 : 0x1A, 1);
        } else if (what == 10) {
            kind = "replacing one";
            // wParam TRUE makes the replacement undoable. The temporary string outlives the
            // synchronous SendMessageW, so its pointer stays valid for the call.
            SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(RandomPiece(rng, pick(0, 20)).c_str()));
        } else {
            kind = "replacing all";
            std::wstring text = BoxWideText(box);
            // Swaps one Hanzi for another, unit for unit, then appends ten more units and sets the
            // whole text through SetChapterText.
            for (wchar_t& c : text)
                if (c == L'你') c = L'他';
            SetChapterText(e, text + RandomPiece(rng, 10), true);
        }
        const WordCounts whole = WholeCount(box);
        // Both the six-field count and the shown number must equal a fresh recount after every
        // step; the step index and kind name the action that broke it.
        ASSERT_EQ(Show(e.chapterCount.Counts()), Show(whole)) << "step " << step << ", " << kind;
        ASSERT_EQ(e.currentWordCount, static_cast<int>(whole.Shown())) << "step " << step << ", " << kind;
        // Kinds 0–8 and 10 add one: ten of twelve equally likely kinds, about 500 of 600 steps.
        announced += what <= 8 || what == 10;
    }
    EXPECT_GT(announced, 300);
}

// The box's text is read where it is: the editor holds the box's own buffer, and a box made
// for another alignment gets its buffer read the same way.
TEST_F(ChapterCountWinTest, ReadsTheBoxsOwnBufferThroughAnAlignmentChange) {
    MainWindow& w = Open();
    ChapterEditor& e = *w.editor;
    // The handle is checked both before and after the alignment change, which gives the editor a
    // new box; that is why the box is read again below.
    EXPECT_NE(e.chapterTextHandle, nullptr);
    EnableWindow(e.编辑框文本, TRUE);
    SetChapterText(e, std::wstring(L"第一章\r\n他说：OK。\r\n"));
    SetChapterTextAlignment(e, ES_CENTER);
    HWND box = e.编辑框文本;
    EXPECT_NE(e.chapterTextHandle, nullptr);
    // Caret right after "第一章", so the typed units land inside the first line.
    SendMessageW(box, EM_SETSEL, 3, 3);
    for (wchar_t c : std::wstring(L"好\U00020087a"))
        SendMessageW(box, WM_CHAR, c, 1);
    EXPECT_EQ(BoxWideText(box), L"第一章好\U00020087a\r\n他说：OK。\r\n");
    EXPECT_EQ(Show(e.chapterCount.Counts()), Show(WholeCount(box)));
    EXPECT_EQ(e.currentWordCount, 10);
}

// A rectangle of what a DC shows, as 32-bit pixels.
std::vector<std::uint32_t> Pixels(HDC from, int x, int y, int width, int height) {
    BackBuffer copy;
    // Returns an empty vector when the DIB cannot be made.
    if (!copy.EnsureDib(width, height)) return {};
    BitBlt(copy.Dc(), 0, 0, width, height, from, x, y, SRCCOPY);
    // GDI may batch the BitBlt; flushing makes sure the copy is finished before the DIB bits are
    // read.
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(copy.Bits());
    return {pixels, pixels + static_cast<std::size_t>(width) * height};
}

std::vector<std::uint32_t> Shown(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    // Reads through the control's own DC, so the pixels are what is on screen in its client area.
    std::vector<std::uint32_t> out = Pixels(dc, 0, 0, client.right, client.bottom);
    ReleaseDC(control, dc);
    return out;
}

// The count label and the distance box are drawn with the count, not in paint cycles of their
// own: nothing of theirs is left to paint, what they show is what their own paint draws, and
// the window's kept image holds it too.
TEST_F(ChapterCountWinTest, StatusTextsAreDrawnAtOnceAsTheirOwnPaintWouldDrawThem) {
    MainWindow& w = Open();
    ChapterEditor& e = *w.editor;
    HWND box = e.编辑框文本;
    EnableWindow(box, TRUE);
    SetWindowTextW(e.编辑框预计字数, L"3000");
    SetChapterText(e, std::wstring(L"第一章"));
    // Processes pending messages first, so leftover paints from setup don't count against the
    // first check.
    Pump();
    for (const wchar_t* typed : {L"好", L"a", L"。"}) {
        // Labels any failure with the code of the typed character.
        SCOPED_TRACE(static_cast<int>(typed[0]));
        SendMessageW(box, EM_SETSEL, 0, 0);
        SendMessageW(box, WM_CHAR, typed[0], 1);
        ShowChapterStatus(e);
        for (HWND status : {e.编辑框已有字数, e.标签当前数字}) {
            RECT pending;
            // GetUpdateRect returns false when the control has no invalid region left.
            EXPECT_FALSE(GetUpdateRect(status, &pending, FALSE)) << "nothing left for a paint of its own";
            const std::vector<std::uint32_t> atOnce = Shown(status);
            // Forces a full erase-and-paint; its pixels must match those captured right after
            // ShowChapterStatus.
            RedrawWindow(status, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            EXPECT_EQ(atOnce, Shown(status));
        }
        const skin::SkinWindow* record = skin::RecordOf(w.hwnd);
        ASSERT_NE(record, nullptr);
        RECT place;
        GetClientRect(e.编辑框已有字数, &place);
        // Passing the RECT as two POINTs maps both corners into the main window's client
        // coordinates, where the composite image is laid out.
        MapWindowPoints(e.编辑框已有字数, w.hwnd, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(
            Pixels(record->composite.Dc(), place.left, place.top, place.right - place.left, place.bottom - place.top),
            Shown(e.编辑框已有字数))
            << "the kept image follows";
    }
    EXPECT_NE(WindowText(e.编辑框已有字数).find(L"2"), std::wstring::npos);
}

} // namespace
} // namespace moban::test
